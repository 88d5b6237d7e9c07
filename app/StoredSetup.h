#pragma once

#include "module/Setup.h"
#include "module/SgPart.h"

#include <optional>

class TSettingsStore;

// The set-up as the start-up takes it from the open store, value by value, so that the window
// and the send without a window read a damaged store alike: what the window's controls cannot
// show is brought into their ranges, and what names nothing the window has gets its default.
namespace StoredSetup {

// The slot's stored part value when it is exactly one block long; as stored, not yet brought
// into range.
std::optional<TSgPart::TBlock> PartBlock(TSettingsStore &store, int slot);
bool MultiMode(TSettingsStore &store);
// The multi part selected, 0..15.
int ActivePart(TSettingsStore &store);
// An index of the reverb type list, or TSetup::NoReverbType for one the list does not have.
int ReverbType(TSettingsStore &store);
bool ReverbOn(TSettingsStore &store);
// Within the master knob's range.
int MasterVolume(TSettingsStore &store);

// The whole set-up as the window holds it after its start-up: every slot from its stored
// value brought into range, or its defaults.
TSetup Read(TSettingsStore &store);

} // namespace StoredSetup
