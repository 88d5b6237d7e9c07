/*
 * Builds the part blocks that tests expect by laying the fields of one table row, and a few fixed
 * values, over zero bytes.
 */
#include "harness/DefaultParts.h"

namespace Harness {

// The row number is the slot number. Slots 0 to 8 have blocks 1 to 9, slot 9 has block 0 and is
// the only one with DrumMode 1, and from slot 10 on both numbers agree.
const std::array<TSlotDefaults, 17> SlotDefaults{{
    {0, 1, 0, 0, 0},
    {1, 2, 1, 1, 0},
    {2, 3, 2, 2, 0},
    {3, 4, 3, 3, 0},
    {4, 5, 4, 4, 0},
    {5, 6, 5, 5, 0},
    {6, 7, 6, 6, 0},
    {7, 8, 7, 7, 0},
    {8, 9, 8, 8, 0},
    {9, 0, 9, 9, 1},
    {10, 10, 10, 10, 0},
    {11, 11, 11, 11, 0},
    {12, 12, 12, 12, 0},
    {13, 13, 13, 13, 0},
    {14, 14, 14, 14, 0},
    {15, 15, 15, 15, 0},
    {16, 16, 0, 0, 0},
}};

// at() throws std::out_of_range for a slot outside 0 to 16.
QByteArray DefaultBlock(int slot) {
    const TSlotDefaults &d = SlotDefaults.at(static_cast<std::size_t>(slot));
    QByteArray block(578, '\0');
    block[0] = char(d.Index);
    block[1] = char(d.Block);
    block[3] = char(d.Channel);
    block[4] = char(d.Program);
    block[6] = char(100);
    block[7] = char(40);
    block[8] = char(d.DrumMode);
    block[16] = char(2);
    block[25] = char(27);
    return block;
}

QByteArray BlockBytes(const TSgPart::TBlock &block) {
    return QByteArray(reinterpret_cast<const char *>(block.data()),
                      static_cast<qsizetype>(block.size()));
}

} // namespace Harness
