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
// order. Running status is expanded into whole messages; real-time bytes between or inside
// messages are handed over on their own, as they come; a system exclusive goes over whole, from
// F0 to F7, without the real-time bytes that came inside it. Such a system exclusive is put
// together in scratch; one that does not fit there is dropped as malformed. Nothing is completed
// with bytes that were not received. Neither allocates nor throws, so it may run on a real-time
// thread.
TMidiSplitCounts SplitMidiMessages(std::span<const std::uint8_t> bytes, TMidiInputSink &sink,
                                   std::span<std::uint8_t> scratch = {}) noexcept;
