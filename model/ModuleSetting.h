#pragma once

#include <cstdint>

// The module-wide values of a set-up, beside its part records.
enum class TModuleSetting : std::uint8_t { MultiMode, ReverbType, ReverbOn, MasterVolume };
