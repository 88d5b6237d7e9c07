/*
 * Reads and writes single bytes of a part's block, with one offset formula serving both kits.
 */
#include "module/SgPart.h"

#include <stdexcept>
#include <string>

namespace {
// The byte 0xF6 reads as -10 when signed and as 246 otherwise.
int ReadByte(std::uint8_t byte, bool isSigned) {
    return isSigned ? static_cast<int>(static_cast<std::int8_t>(byte)) : static_cast<int>(byte);
}

// Going through unsigned gives negatives their two's complement byte: -10 becomes 0xF6.
std::uint8_t LowByte(int value) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}
} // namespace

int TSgPart::Get(TPartField field) const {
    // at() throws for an offset beyond the block.
    return ReadByte(m_data.at(field.Offset), field.Signed);
}

void TSgPart::Set(TPartField field, int value) {
    m_data.at(field.Offset) = LowByte(value);
}

std::size_t TSgPart::DrumEntryOffset(int kit, int note) {
    if (kit < 1 || kit > DrumKitCount)
        throw std::out_of_range("Drum kit " + std::to_string(kit) + " does not exist");
    if (note < FirstDrumNote || note > LastDrumNote)
        throw std::out_of_range("Drum note " + std::to_string(note) + " is outside 27..95");
    // Kit 2, note 28 gives 26 + 276 + 4 = 306.
    return DrumKitOffset + DrumKitSize * static_cast<std::size_t>(kit - 1) +
           DrumEntrySize * static_cast<std::size_t>(note - FirstDrumNote);
}

int TSgPart::GetDrum(int kit, int note, TDrumField field) const {
    return ReadByte(m_data[DrumEntryOffset(kit, note) + static_cast<std::size_t>(field)], true);
}

void TSgPart::SetDrum(int kit, int note, TDrumField field, int value) {
    m_data[DrumEntryOffset(kit, note) + static_cast<std::size_t>(field)] = LowByte(value);
}

// A view into this part's own bytes: writing through it changes the part, and it must not outlive
// it.
std::span<std::uint8_t, TSgPart::DrumEntrySize> TSgPart::DrumEntry(int kit, int note) {
    return std::span<std::uint8_t, DrumEntrySize>(m_data.data() + DrumEntryOffset(kit, note),
                                                  DrumEntrySize);
}
