#pragma once

#include <cstdint>
#include <span>

// Which way a message seen by the MIDI monitor went: sent by the editor, received on the
// input, or passed from the input through to the output.
enum class TMidiDirection : std::uint8_t { Out, In, Thru };

// Where the port components hand a copy of every message that really goes out or comes in
// while a monitor is attached, as it goes out or comes in (not as it is queued). Called on the
// GUI thread.
class TMidiMonitorTap {
public:
    virtual ~TMidiMonitorTap() = default;
    virtual void MessageSeen(TMidiDirection direction, std::span<const std::uint8_t> bytes) = 0;
    // The output keeps quiet for this long on purpose.
    virtual void PauseSeen(std::uint32_t ms) = 0;
};
