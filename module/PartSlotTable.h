#pragma once

#include "module/SgPart.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>

// The seventeen part records: slots 0..15 for the module's parts, slot 16 for the part that
// is edited while multi mode is off.
class TPartSlotTable {
public:
    // The module's parts, one on each MIDI channel.
    static constexpr int PartCount = 16;
    static constexpr int SingleModeSlot = PartCount;
    static constexpr int SlotCount = PartCount + 1;
    static constexpr int DrumSlot = 9;

    // Seventeen zero-filled records.
    TPartSlotTable();

    TSgPart &Slot(int slot);
    const TSgPart &Slot(int slot) const;

    // The slot number as two digits, "00" to "16".
    static QString Key(int slot);

    // Overwrites the whole block of the slot with its defaults.
    void Default(int slot);
    // Copies a stored value of exactly the block's size unchanged; any other length defaults
    // the slot. Returns whether the stored value was used.
    bool Load(int slot, const QByteArray &stored);
    QByteArray StoredValue(int slot) const;

private:
    static void CheckSlot(int slot);

    std::array<std::unique_ptr<TSgPart>, SlotCount> m_slots;
};
