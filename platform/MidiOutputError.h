#pragma once

#include <stdexcept>
#include <string>

// An error of the MIDI output port while sending.
class EmidioutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // The error with the port system's text for the code.
    static EmidioutputError FromCode(int code);
};

// The port system's text for an error code, "Specified error number is out of range" for a
// code it does not know.
std::string MidiOutputErrorText(int code);
