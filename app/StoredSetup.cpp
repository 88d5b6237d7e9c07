/*
 * Reads the set-up's values from the settings store and replaces those that are out of bounds. The
 * single readers are used one by one by the window's start-up, while Read joins them into a
 * complete set-up for the send without a window. None of them opens a session, so the caller must
 * hold one, and exceptions from the store pass through to it.
 */
#include "app/StoredSetup.h"

#include "module/AkaiData.h"
#include "module/Catalogue.h"
#include "module/PartRange.h"
#include "module/PartSlotTable.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <algorithm>

namespace StoredSetup {

std::optional<TSgPart::TBlock> PartBlock(TSettingsStore &store, int slot) {
    TSgPart::TBlock block{};
    // A shorter or longer value is discarded whole, never used in part. The start-up treats this
    // empty result as a slot to default and store again, unlike an exception, which leaves the
    // stored value untouched.
    if (store.ReadBlock(TSettingsStore::PartValueName(slot), block) != TSgPart::BlockSize)
        return std::nullopt;
    return block;
}

bool MultiMode(TSettingsStore &store) {
    return store.ReadBool(SettingsKey::Global, SettingsKey::Multi, SettingsDefault::Multi);
}

int ActivePart(TSettingsStore &store) {
    const int part =
        store.ReadInteger(SettingsKey::Global, SettingsKey::PartNr, SettingsDefault::PartNr);
    // The strip only ever stores 0..15; anything else is damage.
    if (part < 0 || part >= TPartSlotTable::PartCount)
        return SettingsDefault::PartNr;
    return part;
}

int ReverbType(TSettingsStore &store) {
    const int type =
        store.ReadInteger(SettingsKey::Global, SettingsKey::RevNum, SettingsDefault::RevNum);
    // The list is left with none selected, and no reverb type goes out.
    if (type < 0 || type >= AkaiData::ReverbTypeCount)
        return TSetup::NoReverbType;
    return type;
}

bool ReverbOn(TSettingsStore &store) {
    return store.ReadBool(SettingsKey::Global, SettingsKey::Reverb, SettingsDefault::Reverb);
}

int MasterVolume(TSettingsStore &store) {
    const TValueRange range = TParameterCatalogue::RangeOf(TModuleValue::MasterVolume);
    // Clamped to the nearest limit instead of replaced by the default, unlike the part and reverb
    // type.
    return std::clamp(
        store.ReadInteger(SettingsKey::Global, SettingsKey::Master, SettingsDefault::Master),
        range.Minimum, range.Maximum);
}

TSetup Read(TSettingsStore &store) {
    TSetup setup;
    TPartSlotTable parts;
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot) {
        TSgPart &part = parts.Slot(slot);
        if (const std::optional<TSgPart::TBlock> stored = PartBlock(store, slot))
            part.Data() = *stored;
        else
            parts.Default(slot);
        // Must come before the copy into the set-up, because PartBlock checks only the length and
        // not the bytes.
        PartRange::BringIntoRange(part, slot);
        setup.Parts[static_cast<std::size_t>(slot)] = part.Data();
    }
    setup.MultiMode = MultiMode(store);
    setup.ReverbType = ReverbType(store);
    setup.ReverbOn = ReverbOn(store);
    setup.MasterVolume = MasterVolume(store);
    setup.ActivePart = ActivePart(store);
    return setup;
}

} // namespace StoredSetup
