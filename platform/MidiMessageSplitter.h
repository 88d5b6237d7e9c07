#pragma once

#include "platform/MidiDriver.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct TMidiSplitCounts {
    // Complete messages handed to the sink.
    std::size_t Messages = 0;
    // Pieces dropped: a message missing data bytes, data bytes with no status in front, a lone
    // end of system exclusive, a system exclusive cut off by another status or by the end of the
    // bytes, an undefined status.
    std::size_t Malformed = 0;
};

// Splits the bytes of one received event into complete messages and hands each to the sink, in
// order. Running status is expanded into whole messages; real-time bytes between or inside short
// messages are handed over on their own; a system exclusive goes over whole, from F0 to F7, as it
// came. Nothing is completed with bytes that were not received. Neither allocates nor throws, so
// it may run on a real-time thread.
TMidiSplitCounts SplitMidiMessages(std::span<const std::uint8_t> bytes,
                                   TMidiInputSink &sink) noexcept;
