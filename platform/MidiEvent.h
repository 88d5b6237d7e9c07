#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One MIDI event. An event with exclusive data goes out as one long message, any other as
// one short message. The event owns its exclusive data.
struct TMyMidiEvent {
    std::uint8_t StatusByte = 0;
    std::uint8_t FirstData = 0;
    std::uint8_t SecondData = 0;
    std::int32_t TimeStamp = 0;
    // The whole system-exclusive message from F0 to F7; empty for a short event.
    std::vector<std::uint8_t> ExclusiveData;
    // Set on input that the MIDI system has already passed on to the output itself.
    bool PassedOn = false;
    // The channel (0-15) on which the MIDI system passed a channel message on.
    std::uint8_t PassedOnChannel = 0;

    std::size_t ExclusiveLength() const { return ExclusiveData.size(); }
    bool HasExclusiveData() const { return !ExclusiveData.empty(); }
};
