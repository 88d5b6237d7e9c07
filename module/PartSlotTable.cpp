/*
 * Owns the part records and fills them either from stored bytes or with defaults. Slot checks the
 * number and throws when it is out of range; Default, Load and StoredValue reach the record
 * through it. The records are created once and then overwritten in place, so a reference from Slot
 * stays valid as long as the table.
 */
#include "module/PartSlotTable.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {
constexpr int DefaultLevel = 100;
constexpr int DefaultReverbSend = 40;
constexpr int DefaultPitchSens = 2;

// GS block order: the tenth part lives in block 0.
int DefaultBlock(int slot) {
    // Slots 0 to 8 give blocks 1 to 9, slot 9 gives 0, and from slot 10 on the number is kept.
    if (slot < TPartSlotTable::DrumSlot)
        return slot + 1;
    if (slot == TPartSlotTable::DrumSlot)
        return 0;
    return slot;
}
} // namespace

TPartSlotTable::TPartSlotTable() {
    for (auto &slot : m_slots)
        slot = std::make_unique<TSgPart>();
}

void TPartSlotTable::CheckSlot(int slot) {
    if (slot < 0 || slot >= SlotCount)
        throw std::out_of_range("Part slot " + std::to_string(slot) + " does not exist");
}

TSgPart &TPartSlotTable::Slot(int slot) {
    CheckSlot(slot);
    return *m_slots[static_cast<std::size_t>(slot)];
}

const TSgPart &TPartSlotTable::Slot(int slot) const {
    CheckSlot(slot);
    return *m_slots[static_cast<std::size_t>(slot)];
}

QString TPartSlotTable::Key(int slot) {
    return QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0'));
}

void TPartSlotTable::Default(int slot) {
    TSgPart &part = Slot(slot);
    // Cleared first, so that fields not set below are zero and nothing of the old part remains.
    part.Data().fill(0);
    const bool multiPart = slot != SingleModeSlot;
    part.Set(PartField::Index, slot);
    part.Set(PartField::Block, DefaultBlock(slot));
    // Slot 16 lies beyond the last channel index, 15, so it starts on channel 0.
    part.Set(PartField::Channel, multiPart ? slot : 0);
    part.Set(PartField::Program, multiPart ? slot : 0);
    part.Set(PartField::Level, DefaultLevel);
    part.Set(PartField::ReverbSend, DefaultReverbSend);
    part.Set(PartField::DrumMode, slot == DrumSlot ? 1 : 0);
    part.Set(PartField::PitchSens, DefaultPitchSens);
    part.Set(PartField::DrumNote, TSgPart::FirstDrumNote);
}

bool TPartSlotTable::Load(int slot, const QByteArray &stored) {
    if (stored.size() != static_cast<qsizetype>(TSgPart::BlockSize)) {
        Default(slot);
        return false;
    }
    TSgPart &part = Slot(slot);
    std::copy(stored.cbegin(), stored.cend(), part.Data().begin());
    return true;
}

QByteArray TPartSlotTable::StoredValue(int slot) const {
    const auto &data = Slot(slot).Data();
    // This constructor copies the bytes, so later edits of the part do not change the result.
    return QByteArray(reinterpret_cast<const char *>(data.data()),
                      static_cast<qsizetype>(data.size()));
}
