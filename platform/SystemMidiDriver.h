#pragma once

#include "platform/MidiDriver.h"
#include "platform/MidiSystem.h"

#include <memory>
#include <string>

// The MIDI system of this machine. Automatic: the ALSA sequencer when it opens, otherwise a
// JACK server (which may also start later). Alsa and Jack: that system, or null when it is
// not available (the sequencer does not open, no JACK server runs). The program's client takes
// the given name in either system.
std::unique_ptr<TMidiDriver>
CreateSystemMidiDriver(TMidiSystem system = TMidiSystem::Automatic,
                       const std::string &clientName = MidiDevices::DefaultClientName);
