#pragma once

#include <stdexcept>

// The MIDI system itself has failed or stopped.
class EMidiSystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
