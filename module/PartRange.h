#pragma once

#include "module/SgPart.h"

// The catalogue's ranges of a part's fields, which are those of the window's controls. A record
// from the store or from an editing step may hold anything; brought into these ranges, it is
// what the window shows and sends, with or without a window.
namespace PartRange {

inline constexpr int PortaSwitchOff = 0;
inline constexpr int PortaSwitchOn = 64;

// Every field that is shown and sent is set to the nearest value of its range, a
// toggle to one of its two values; an index or a block that names no slot or no module
// address gets the slot's default. A melodic part's drum note and the entries of a kit not in
// use are left as they are.
void BringIntoRange(TSgPart &part, int slot);
// One entry of the drum kit, into the drum fields' ranges.
void ClampDrumEntry(TSgPart &part, int kit, int note);

} // namespace PartRange
