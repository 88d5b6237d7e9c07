#pragma once

#include "model/SetupObserver.h"
#include "module/ModuleValue.h"
#include "module/PartSlotTable.h"
#include "module/Setup.h"
#include "module/SgPart.h"

#include <array>
#include <vector>

// The editor's own copy of the module: the seventeen part records, which part is active, and
// the module-wide values. Every change is told to the observers, in the order they were added;
// the windows show it and the sender sends it.
class TSetupModel {
public:
    // Each slot with its defaults; part 1 active; multi mode off.
    TSetupModel();
    TSetupModel(const TSetupModel &) = delete;
    TSetupModel &operator=(const TSetupModel &) = delete;

    void AddObserver(TSetupObserver &observer);
    void RemoveObserver(TSetupObserver &observer);

    TPartSlotTable &PartSlots() { return m_parts; }
    const TPartSlotTable &PartSlots() const { return m_parts; }
    TSgPart &Part(int slot) { return m_parts.Slot(slot); }
    const TSgPart &Part(int slot) const { return m_parts.Slot(slot); }
    // The slot of a record of this model's table; any other throws std::invalid_argument.
    int SlotOf(const TSgPart &part) const;

    // The part selected on the part strip, 0..15.
    int ActivePartIndex() const { return m_activePartIndex; }
    // Any index but 0..15 throws std::out_of_range. The edited record stays as it is.
    void SetActivePartIndex(int index);
    // The slot of the record that is edited: the selected part in multi mode, the single-mode
    // part otherwise.
    int ActiveSlot() const { return m_activeSlot; }
    TSgPart &ActivePart() { return m_parts.Slot(m_activeSlot); }
    const TSgPart &ActivePart() const { return m_parts.Slot(m_activeSlot); }
    void SetActiveSlot(int slot);
    // The slot that the mode and the selected part make the edited one.
    int ModeSlot() const;
    // The user selects a part: it becomes the active one and goes out whole.
    void SelectPart(int index);

    bool MultiMode() const { return m_multiMode; }
    // The index in the reverb type list, or TSetup::NoReverbType.
    int ReverbType() const { return m_reverbType; }
    bool ReverbOn() const { return m_reverbOn; }
    int MasterVolume() const { return m_masterVolume; }
    int Setting(TModuleValue setting) const;

    // The user's edits, each told to the observers as the change that it is.
    void SetSetting(TModuleValue setting, int value);
    // The kind of change follows from the field: the channel and the mute, the level, the
    // reverb send, bank and program, the drum mode, a sound parameter or the drum note. A drum
    // mode other than 0 brings the drum note and its entry into their ranges.
    void SetPartValue(int slot, TPartField field, int value);
    // The entry of the note in the part's kit: pitch, volume, pan and reverb send.
    void SetDrumEntry(int slot, int note, const std::array<int, 4> &values);
    // A program or drum kit chosen from the program menu; false, and nothing changed, for a
    // tag that stands for neither.
    bool ApplyProgramTag(int slot, int tag);
    // Puts a record back as it was, told as the change given (an undo, a redo, a reset).
    void RestorePart(const TPartNotice &notice, const TSgPart::TBlock &record);

    // Loads: the values are taken as they are and told as a replaced set-up, which sends
    // nothing by itself.
    void LoadSetting(TModuleValue setting, int value);
    void LoadPart(int slot, const TSgPart::TBlock &record);
    // The slot's defaults.
    void DefaultPart(int slot);
    void ReplaceSetup(const TSetup &setup);
    // The set-up as it is now.
    TSetup Setup() const;

    // Part operations: each changed slot is told as a whole record, so that it goes out whole.
    // A part taken onto a slot keeps that slot's index, module address and MIDI channel.
    void PastePart(int slot, const TSgPart::TBlock &source);
    void SwapParts(int first, int second);
    // The slot's defaults, told as a whole record.
    void InitialisePart(int slot);

    // Compare: the set-up as it was last opened, saved or started, which the session keeps
    // here, and the switch to it and back. Each switch tells only what differs: the parts of
    // the mode as whole records and the module-wide values. The part selected stays.
    void KeepAsSaved(const TSetup &setup) { m_saved = setup; }
    const TSetup &SavedSetup() const { return m_saved; }
    bool Comparing() const { return m_comparing; }
    void BeginCompare();
    // Switches back to the set-up that was edited, exactly as it was.
    void EndCompare();
    // The same, told as a replaced set-up, which sends nothing.
    void EndCompareQuietly();

private:
    void SwitchTo(TSetup target);

    void StoreSetting(TModuleValue setting, int value);
    void Notify(const TPartNotice &notice);
    void NotifyActivePart();
    void NotifySetupReplaced();

    TPartSlotTable m_parts;
    int m_activePartIndex = 0;
    int m_activeSlot = 0;
    bool m_multiMode = false;
    int m_reverbType = 0;
    bool m_reverbOn = false;
    int m_masterVolume = 0;
    std::vector<TSetupObserver *> m_observers;
    TSetup m_saved;
    TSetup m_edited;
    bool m_comparing = false;
};
