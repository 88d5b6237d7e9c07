/*
 * Turns one step of the edit history into calls on the set-up model. Part steps take one of three
 * ways through PlayPart: a reset, an operation on a whole record, or a single change whose notice
 * NoticeOf works out from the kind. Module-wide steps are mapped to a value by ModuleValueOf, and
 * steps of a whole set-up go to the two callbacks given at construction. A kind that reaches a
 * mapping with no place for it throws std::invalid_argument rather than being skipped.
 */
#include "editor/ModelStepPlayer.h"

#include "editor/ControlBindings.h"
#include "model/SetupModel.h"
#include "model/SetupSender.h"

#include <QObject>

#include <stdexcept>
#include <utility>

namespace {

// The steps of these edits change what the active part's controls show.
bool ShownOnActivePart(TStepKind kind) {
    // The kinds listed belong to cells of the strip, which edit a part without selecting it. A
    // kind missing here counts as shown, so its step selects the part first.
    switch (kind) {
    case TStepKind::MuteCell:
    case TStepKind::ChannelCell:
    case TStepKind::LevelCell:
    case TStepKind::ProgramChoice:
        return false;
    default:
        return true;
    }
}

// The part operations send each record that they changed whole, on whichever part is active.
bool IsPartOperation(TStepKind kind) {
    // A kind missing here falls through to NoticeOf, which throws for a kind it does not know.
    switch (kind) {
    case TStepKind::PastePart:
    case TStepKind::SwapParts:
    case TStepKind::InitialisePart:
    case TStepKind::ImportPart:
        return true;
    default:
        return false;
    }
}

} // namespace

TModelStepPlayer::TModelStepPlayer(TSetupModel &model, TSetupSender &sender,
                                   std::function<void(const TSetup &setup)> recall,
                                   std::function<void()> resetAll)
    : m_model(model), m_sender(sender), m_recall(std::move(recall)),
      m_resetAll(std::move(resetAll)) {}

std::optional<TModuleValue> TModelStepPlayer::ModuleValueOf(TStepKind kind) {
    switch (kind) {
    case TStepKind::MasterVolume:
        return TModuleValue::MasterVolume;
    case TStepKind::ReverbSwitch:
        return TModuleValue::ReverbOn;
    case TStepKind::ReverbType:
        return TModuleValue::ReverbType;
    case TStepKind::MultiMode:
        return TModuleValue::MultiMode;
    default:
        return std::nullopt;
    }
}

TPartNotice TModelStepPlayer::NoticeOf(TStepKind kind, const QObject *control, int slot,
                                       const TSgPart::TBlock &record) {
    switch (kind) {
    case TStepKind::SoundParameter: {
        // The parameter is found by the control's object name, so a renamed control no longer
        // matches its steps. A null control takes the same path as an unknown name.
        const TSoundParameter *parameter =
            control != nullptr
                ? ControlBindings::SoundParameterOf(control->objectName().toStdString())
                : nullptr;
        if (parameter == nullptr)
            throw std::invalid_argument("The step's control edits no sound parameter");
        return {slot, TPartChange::SoundParameter, parameter->Field};
    }
    case TStepKind::Channel:
    case TStepKind::MuteCell:
    case TStepKind::ChannelCell:
        return {slot, TPartChange::Channel};
    case TStepKind::Level:
    case TStepKind::LevelCell:
        return {slot, TPartChange::Level};
    case TStepKind::ReverbSend:
        return {slot, TPartChange::ReverbSend};
    case TStepKind::Bank:
    case TStepKind::Program:
    case TStepKind::ProgramChoice:
        return {slot, TPartChange::Program};
    case TStepKind::DrumMode:
        return {slot, TPartChange::DrumMode};
    case TStepKind::DrumNote:
        return {slot, TPartChange::DrumNote};
    case TStepKind::DrumEntry: {
        // The raw block is copied into a temporary part only to read its drum note, which tells
        // the notice which drum entry changed.
        TSgPart part;
        part.Data() = record;
        return {slot, TPartChange::DrumEntry, {}, part.Get(PartField::DrumNote)};
    }
    default:
        throw std::invalid_argument("The step changes no part record");
    }
}

bool TModelStepPlayer::MakeActive(int slot) {
    if (slot == m_model.ActiveSlot() || slot >= TPartSlotTable::PartCount || !m_model.MultiMode())
        return false;
    m_model.SelectPart(slot);
    return true;
}

void TModelStepPlayer::PlayPart(TStepKind kind, const QObject *control, int slot,
                                const TSgPart::TBlock &record) {
    if (kind == TStepKind::ResetPart) {
        // Selecting the part sends it whole; a part that the mode does not show goes out as the
        // reset sends it, and then the active part.
        if (slot != m_model.ActiveSlot() && slot < TPartSlotTable::PartCount &&
            m_model.MultiMode()) {
            // The record goes in before the selection, because the selection is what sends it.
            // MakeActive repeats the tests made above.
            m_model.LoadPart(slot, record);
            MakeActive(slot);
            return;
        }
        // Reached for the active part, for a slot beyond the strip and for every slot outside
        // multi mode.
        m_model.RestorePart({slot, TPartChange::Whole}, record);
        if (slot != m_model.ActiveSlot())
            m_sender.SendActivePart();
        return;
    }
    if (IsPartOperation(kind)) {
        m_model.RestorePart({slot, TPartChange::Whole}, record);
        return;
    }
    // Selecting comes before restoring, so that the change is made to a part that is already
    // active.
    if (ShownOnActivePart(kind))
        MakeActive(slot);
    m_model.RestorePart(NoticeOf(kind, control, slot, record), record);
}

void TModelStepPlayer::PlayModuleSetting(TStepKind kind, int value) {
    const std::optional<TModuleValue> setting = ModuleValueOf(kind);
    if (!setting)
        throw std::invalid_argument("The step is no module-wide setting");
    m_model.SetSetting(*setting, value);
}

void TModelStepPlayer::PlaySetup(TStepKind kind, const TSetup &setup, bool forward) {
    // Only a reset played forward runs the reset again and leaves the set-up unused; undoing it,
    // like every other kind in either direction, recalls the set-up given.
    if (kind == TStepKind::ResetAll && forward)
        m_resetAll();
    else
        m_recall(setup);
}
