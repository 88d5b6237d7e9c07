#include "model/SetupModel.h"

#include "module/SetupStream.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// The fields that tie a record to its slot: they stay with the slot whatever is taken onto it.
constexpr std::array<TPartField, 3> SlotFields{PartField::Index, PartField::Block,
                                               PartField::Channel};

TSgPart::TBlock TakenOnto(const TSgPart::TBlock &source, const TSgPart::TBlock &target) {
    TSgPart taken;
    taken.Data() = source;
    TSgPart kept;
    kept.Data() = target;
    for (const TPartField field : SlotFields)
        taken.Set(field, kept.Get(field));
    return taken.Data();
}

} // namespace

void TSetupModel::PastePart(int slot, const TSgPart::TBlock &source) {
    TSgPart &part = m_parts.Slot(slot);
    part.Data() = TakenOnto(source, part.Data());
    Notify({slot, TPartChange::Whole});
}

void TSetupModel::SwapParts(int first, int second) {
    TSgPart &one = m_parts.Slot(first);
    TSgPart &other = m_parts.Slot(second);
    if (first == second)
        return;
    const TSgPart::TBlock oneBefore = one.Data();
    one.Data() = TakenOnto(other.Data(), oneBefore);
    other.Data() = TakenOnto(oneBefore, other.Data());
    Notify({first, TPartChange::Whole});
    Notify({second, TPartChange::Whole});
}

void TSetupModel::InitialisePart(int slot) {
    m_parts.Default(slot);
    Notify({slot, TPartChange::Whole});
}

void TSetupModel::BeginCompare() {
    if (m_comparing)
        return;
    m_edited = Setup();
    m_comparing = true;
    SwitchTo(m_saved);
}

void TSetupModel::EndCompare() {
    if (!m_comparing)
        return;
    m_comparing = false;
    SwitchTo(m_edited);
}

void TSetupModel::EndCompareQuietly() {
    if (!m_comparing)
        return;
    m_comparing = false;
    TSetup edited = m_edited;
    edited.ActivePart = m_activePartIndex;
    ReplaceSetup(edited);
}

void TSetupModel::SwitchTo(TSetup target) {
    target.ActivePart = m_activePartIndex;
    if (target.MultiMode != m_multiMode) {
        // The switch of the mode sends the parts of the new mode whole, and the module-wide
        // values after them.
        const bool multiMode = target.MultiMode;
        target.MultiMode = m_multiMode;
        ReplaceSetup(target);
        SetSetting(TModuleValue::MultiMode, multiMode ? 1 : 0);
        return;
    }
    // A slot of the other mode shares its module address or channel with a part of this one:
    // it is kept, and goes out with the next switch of the mode.
    const std::vector<int> sent = SetupStream::ModeSwitchSlotOrder(m_multiMode);
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot) {
        const TSgPart::TBlock &record = target.Parts[static_cast<std::size_t>(slot)];
        if (m_parts.Slot(slot).Data() == record)
            continue;
        m_parts.Slot(slot).Data() = record;
        if (std::ranges::find(sent, slot) != sent.end())
            Notify({slot, TPartChange::Whole});
    }
    for (const auto &[setting, value] :
         {std::pair{TModuleValue::ReverbType, target.ReverbType},
          std::pair{TModuleValue::ReverbOn, target.ReverbOn ? 1 : 0},
          std::pair{TModuleValue::MasterVolume, target.MasterVolume}})
        if (Setting(setting) != value)
            SetSetting(setting, value);
}
