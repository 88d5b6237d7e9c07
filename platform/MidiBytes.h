#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace MidiBytes {

inline constexpr std::uint8_t SysExStart = 0xF0;
inline constexpr std::uint8_t SysExEnd = 0xF7;
inline constexpr std::uint8_t DataMax = 0x7F;

// How many data bytes follow a status byte in a short message.
int DataByteCount(std::uint8_t status);

// The bytes as upper-case hexadecimal pairs separated by spaces, "B2 06 45".
QString Hex(std::span<const std::uint8_t> bytes);

} // namespace MidiBytes
