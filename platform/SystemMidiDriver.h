#pragma once

#include "platform/MidiDriver.h"

#include <memory>

// The MIDI system of this machine: the ALSA sequencer when it opens, otherwise a JACK server
// (which may also start later).
std::unique_ptr<TMidiDriver> CreateSystemMidiDriver();
