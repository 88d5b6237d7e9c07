#pragma once

#include "platform/MidiDriver.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace Harness {

// The driver error that the action raises; none when it raises nothing.
inline std::optional<EMidiDriverError> DriverErrorOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const EMidiDriverError &error) {
        return error;
    }
    return std::nullopt;
}

// An input's sink that drops what arrives, for tests that only open inputs.
class TIgnoringSink : public TMidiInputSink {
public:
    void MidiReceived(std::span<const std::uint8_t>) noexcept override {}
};

} // namespace Harness
