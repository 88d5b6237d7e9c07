#pragma once

#include "module/SgPart.h"

#include <QByteArray>

#include <array>

namespace Harness {

// The fields of a defaulted slot that differ from slot to slot.
struct TSlotDefaults {
    int Index, Block, Channel, Program, DrumMode;
};

// Written out from the part record's table of defaults, slots 0 to 16.
extern const std::array<TSlotDefaults, 17> SlotDefaults;

// The 578 bytes of a defaulted slot: the fields above, Level 100, ReverbSend 40, PitchSens 2,
// DrumNote 27 and zero everywhere else.
QByteArray DefaultBlock(int slot);

// A part record's bytes, to compare with the blocks above.
QByteArray BlockBytes(const TSgPart::TBlock &block);

} // namespace Harness
