#pragma once

#include "platform/MidiErrorCode.h"

#include <stdexcept>
#include <string>

// An error of the MIDI output port while sending.
class EmidioutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // The error with the port system's text for the code.
    static EmidioutputError FromCode(TMidiErrorCode code);
};

// The port system's text for an error code, "Specified error number is out of range" for a
// code it has no text for.
std::string MidiOutputErrorText(TMidiErrorCode code);
