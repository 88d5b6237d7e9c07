#pragma once

#include <stdexcept>

// An error of the MIDI input port.
class EMidiInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
