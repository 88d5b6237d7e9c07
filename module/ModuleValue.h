#pragma once

#include <cstdint>

// The module-wide values, which belong to no part.
enum class TModuleValue : std::uint8_t { MasterVolume, ReverbOn, ReverbType, MultiMode };
