/*
 * Holds the set-up being edited and calls the observers once a change is stored. Edits end in
 * PartChanged, ModuleSettingChanged or PartSelected, on which TSetupSender sends messages; loads
 * end in SetupReplaced, which it does not handle, so they send nothing. Observers run inside the
 * method that made the change, so a throw from one reaches that method's caller with the change
 * kept. SelectPart, a stored mode and a replaced set-up derive the active slot through ModeSlot,
 * while SetActiveSlot sets it directly.
 */
#include "model/SetupModel.h"

#include "module/AkaiData.h"
#include "module/Catalogue.h"
#include "module/PartRange.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// SetPartValue calls this before it writes, so a field that fits no kind throws while the record
// is still untouched.
TPartChange ChangeOf(TPartField field) {
    if (field == PartField::Channel || field == PartField::Muted)
        return TPartChange::Channel;
    if (field == PartField::Level)
        return TPartChange::Level;
    if (field == PartField::ReverbSend)
        return TPartChange::ReverbSend;
    if (field == PartField::Bank || field == PartField::Program)
        return TPartChange::Program;
    if (field == PartField::DrumMode)
        return TPartChange::DrumMode;
    if (field == PartField::DrumNote)
        return TPartChange::DrumNote;
    // Throws for a field that is no sound parameter.
    TParameterCatalogue::SoundParameterOf(field);
    return TPartChange::SoundParameter;
}

} // namespace

TSetupModel::TSetupModel()
    : m_masterVolume(TParameterCatalogue::RangeOf(TModuleValue::MasterVolume).Default) {
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        m_parts.Default(slot);
}

// Keeps a bare pointer, so the observer has to be removed before it is destroyed. Notices walk
// this list: adding or removing from inside one would invalidate the walk.
void TSetupModel::AddObserver(TSetupObserver &observer) {
    m_observers.push_back(&observer);
}

void TSetupModel::RemoveObserver(TSetupObserver &observer) {
    std::erase(m_observers, &observer);
}

// Compares addresses, not contents: a copy of a record throws even if its bytes are equal.
int TSetupModel::SlotOf(const TSgPart &part) const {
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        if (&m_parts.Slot(slot) == &part)
            return slot;
    throw std::invalid_argument("The part is not a record of the set-up");
}

void TSetupModel::SetActivePartIndex(int index) {
    if (index < 0 || index >= TPartSlotTable::PartCount)
        throw std::out_of_range("Part index " + std::to_string(index) + " is not one of 0..15");
    m_activePartIndex = index;
    NotifyActivePart();
}

void TSetupModel::SetActiveSlot(int slot) {
    // Throws for a slot that the table does not have, before anything changes.
    static_cast<void>(m_parts.Slot(slot));
    m_activeSlot = slot;
    NotifyActivePart();
}

// Reads the stored mode and index, so callers store those first. Index 4 gives slot 4 in multi
// mode and SingleModeSlot otherwise.
int TSetupModel::ModeSlot() const {
    return m_multiMode ? m_activePartIndex : TPartSlotTable::SingleModeSlot;
}

void TSetupModel::SelectPart(int index) {
    if (index < 0 || index >= TPartSlotTable::PartCount)
        throw std::out_of_range("Part index " + std::to_string(index) + " is not one of 0..15");
    m_activePartIndex = index;
    m_activeSlot = ModeSlot();
    NotifyActivePart();
    // A second pass, so that all observers have heard of the new active part before the sender
    // starts on its record, which may throw.
    for (TSetupObserver *observer : m_observers)
        observer->PartSelected(m_activeSlot);
}

int TSetupModel::Setting(TModuleValue setting) const {
    switch (setting) {
    case TModuleValue::MultiMode:
        return m_multiMode ? 1 : 0;
    case TModuleValue::ReverbType:
        return m_reverbType;
    case TModuleValue::ReverbOn:
        return m_reverbOn ? 1 : 0;
    case TModuleValue::MasterVolume:
        return m_masterVolume;
    }
    throw std::invalid_argument("No such module-wide setting");
}

void TSetupModel::StoreSetting(TModuleValue setting, int value) {
    switch (setting) {
    case TModuleValue::MultiMode:
        m_multiMode = value != 0;
        // Must follow the new mode, which ModeSlot reads.
        m_activeSlot = ModeSlot();
        return;
    case TModuleValue::ReverbType:
        m_reverbType = value;
        return;
    case TModuleValue::ReverbOn:
        m_reverbOn = value != 0;
        return;
    case TModuleValue::MasterVolume:
        m_masterVolume = value;
        return;
    }
}

void TSetupModel::SetSetting(TModuleValue setting, int value) {
    StoreSetting(setting, value);
    // The mode also moves the active slot. This is told first, because the setting's own notice
    // makes the sender run the whole mode switch. An unchanged value is told as well and sends
    // again.
    if (setting == TModuleValue::MultiMode)
        NotifyActivePart();
    for (TSetupObserver *observer : m_observers)
        observer->ModuleSettingChanged(setting);
}

void TSetupModel::LoadSetting(TModuleValue setting, int value) {
    StoreSetting(setting, value);
    NotifySetupReplaced();
}

// Takes the whole block, slot-bound fields included, where PastePart keeps the slot's own index,
// address and channel.
void TSetupModel::LoadPart(int slot, const TSgPart::TBlock &record) {
    m_parts.Slot(slot).Data() = record;
    NotifySetupReplaced();
}

void TSetupModel::DefaultPart(int slot) {
    m_parts.Default(slot);
    NotifySetupReplaced();
}

void TSetupModel::SetPartValue(int slot, TPartField field, int value) {
    const TPartChange change = ChangeOf(field);
    TSgPart &part = m_parts.Slot(slot);
    part.Set(field, value);
    const int kit = part.Get(PartField::DrumMode);
    // The kit was read after the write, so it is the new one. A note below FirstDrumNote becomes
    // FirstDrumNote, and the entry clamped further down is that of the corrected note.
    if (change == TPartChange::DrumMode && kit != 0)
        part.Set(PartField::DrumNote, std::clamp(part.Get(PartField::DrumNote),
                                                 TSgPart::FirstDrumNote, TSgPart::LastDrumNote));
    // The drum editor's knobs hold an entry only within their ranges.
    const int note = part.Get(PartField::DrumNote);
    if ((change == TPartChange::DrumMode || change == TPartChange::DrumNote) &&
        TParameterCatalogue::HasDrumNrpns(part, note))
        PartRange::ClampDrumEntry(part, kit, note);
    // One notice covers the clamped values too: for a DrumMode change the sender sends the program
    // and then the drum note's entry.
    TPartNotice notice{slot, change};
    if (change == TPartChange::SoundParameter)
        notice.Field = field;
    Notify(notice);
}

void TSetupModel::SetDrumEntry(int slot, int note, const std::array<int, 4> &values) {
    TSgPart &part = m_parts.Slot(slot);
    const int kit = part.Get(PartField::DrumMode);
    if (!TParameterCatalogue::HasDrumNrpns(part, note))
        return;
    part.SetDrum(kit, note, TDrumField::Pitch, values[0]);
    part.SetDrum(kit, note, TDrumField::Volume, values[1]);
    part.SetDrum(kit, note, TDrumField::Pan, values[2]);
    part.SetDrum(kit, note, TDrumField::ReverbSend, values[3]);
    // The notice names the note, since it need not be the one in the part's DrumNote field.
    TPartNotice notice{slot, TPartChange::DrumEntry};
    notice.DrumNote = note;
    Notify(notice);
}

bool TSetupModel::ApplyProgramTag(int slot, int tag) {
    if (!AkaiData::ApplyTag(tag, m_parts.Slot(slot)))
        return false;
    // A drum kit is told as Program too, so the sender sends no drum note entry with it. Tag 1006
    // is bank 1 program 5; tag 2001 is kit 1.
    Notify({slot, TPartChange::Program});
    return true;
}

// The notice alone decides what is sent: with a Level notice, other differences in the record stay
// unsent. It has to cover all that the record changes.
void TSetupModel::RestorePart(const TPartNotice &notice, const TSgPart::TBlock &record) {
    m_parts.Slot(notice.Slot).Data() = record;
    Notify(notice);
}

void TSetupModel::ReplaceSetup(const TSetup &setup) {
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        m_parts.Slot(slot).Data() = setup.Parts[static_cast<std::size_t>(slot)];
    m_multiMode = setup.MultiMode;
    m_reverbType = setup.ReverbType;
    m_reverbOn = setup.ReverbOn;
    m_masterVolume = setup.MasterVolume;
    m_activePartIndex = setup.ActivePart;
    m_activeSlot = ModeSlot();
    NotifySetupReplaced();
}

// The active slot is not part of the copy; ReplaceSetup derives it again from the mode and the
// selected part.
TSetup TSetupModel::Setup() const {
    TSetup setup;
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        setup.Parts[static_cast<std::size_t>(slot)] = m_parts.Slot(slot).Data();
    setup.MultiMode = m_multiMode;
    setup.ReverbType = m_reverbType;
    setup.ReverbOn = m_reverbOn;
    setup.MasterVolume = m_masterVolume;
    setup.ActivePart = m_activePartIndex;
    return setup;
}

void TSetupModel::Notify(const TPartNotice &notice) {
    for (TSetupObserver *observer : m_observers)
        observer->PartChanged(notice);
}

void TSetupModel::NotifyActivePart() {
    for (TSetupObserver *observer : m_observers)
        observer->ActivePartChanged();
}

// Callers store everything first, so observers see a complete set-up. It stands in for
// NotifyActivePart as well, as a load can move the active slot.
void TSetupModel::NotifySetupReplaced() {
    for (TSetupObserver *observer : m_observers)
        observer->SetupReplaced();
}
