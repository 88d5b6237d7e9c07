#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace Harness {

// The bytes of a message written as hexadecimal pairs, "B2 06 45" or "B20645".
std::vector<std::uint8_t> HexBytes(const QString &hex);

} // namespace Harness
