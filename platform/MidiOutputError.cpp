/*
 * Turns an error number of the MIDI port library into its text, or into an exception carrying that
 * text, by a lookup in one fixed table.
 */
#include "platform/MidiOutputError.h"

#include <array>

namespace {
// Indexed by the error types of the MIDI port library (warning first, thread error last).
constexpr std::array<const char *, 11> kErrorTexts{
    "MIDI port warning",
    "MIDI port debug warning",
    "Unspecified MIDI port error",
    "No MIDI devices found",
    "Invalid MIDI device",
    "Not enough memory for the MIDI port",
    "Invalid parameter for the MIDI port",
    "Invalid use of the MIDI port",
    "MIDI driver error",
    "MIDI system error",
    "MIDI thread error",
};
} // namespace

std::string MidiOutputErrorText(int code) {
    // A negative code would turn into a huge index in the cast below, so both ends are checked: 0
    // to 10 find a text, -1 and 11 do not.
    if (code < 0 || code >= static_cast<int>(kErrorTexts.size()))
        return "Specified error number is out of range";
    return kErrorTexts[static_cast<std::size_t>(code)];
}

EmidioutputError EmidioutputError::FromCode(int code) {
    return EmidioutputError(MidiOutputErrorText(code));
}
