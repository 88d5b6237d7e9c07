#pragma once

#include "module/SgPart.h"
#include "module/ValueRange.h"

#include <cstdint>

// The message that carries a sound parameter: a control change, or a registered or
// non-registered parameter number with its pause.
enum class TSoundMessageKind : std::uint8_t { Controller, Rpn, Nrpn };

// One sound parameter of a melodic part: the record field that holds it with its range and
// default, and its message. A signed field is an offset and goes out as value + 64; an unsigned
// one goes out as it is.
struct TSoundParameter {
    TPartField Field;
    TSoundMessageKind Kind;
    // The controller number, or the parameter number's MSB.
    std::uint8_t Number;
    // The parameter number's LSB; a controller has none.
    std::uint8_t Lsb;
    TValueRange Range;
    // What the parameter is called where a message is shown.
    const char *Name;
};
