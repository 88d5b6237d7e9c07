/*
 * Turns the form's edits into undoable steps and plays those steps back. An edit is classed by its
 * handler's pointer, given its gesture and earlier value in StepOrigin, and run by RunEdit, after
 * which RecordStep compares the state before and after and pushes a step only if they differ. Each
 * step is given the form as its player, and PlayPart, PlayModuleSetting and PlaySetup put a state
 * back and run the routines that send it. m_inStep is held during a recorded edit and during undo
 * and redo, so that edits run inside them make no steps of their own. The reverb type's earlier
 * value has to be caught by eventFilter before the combo box changes.
 */
#include "editor/FrmMain.h"

#include "app/StartUpAndShutdown.h"
#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
#include "editor/EditHistory.h"
#include "module/AkaiData.h"
#include "module/CatalogueMessages.h"
#include "platform/EventPump.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using CatalogueMessage::DrumNrpns;
namespace Name = CatalogueMessage::Name;

// The single-mode part has no cell on the part strip.
constexpr char SinglePartLabel[] = "Single part";
constexpr char MuteName[] = "mute";
constexpr char DrumModeName[] = "drum mode";
constexpr char MultiModeOnName[] = "Multi mode on";
constexpr char MultiModeOffName[] = "Multi mode off";
constexpr char ResetAllName[] = "Reset all";
constexpr char OpenSetupName[] = "Open set-up";

constexpr char UndoCaption[] = "&Undo";
constexpr char RedoCaption[] = "&Redo";

// Pairs a member function pointer with its step kind. It is a template because the plain handlers
// and the mouse button handlers have different pointer types and so need separate tables.
template <class THandlerType> struct TStepOfHandler {
    THandlerType Handler;
    TStepKind Kind;
};

// The handlers of the edits that are steps, apart from the sound parameters'.
const std::array<TStepOfHandler<TFrmAkai::THandler>, 18> StepsOfHandlers{{
    {&TFrmAkai::seChannelChange, TStepKind::Channel},
    {&TFrmAkai::seBankChange, TStepKind::Bank},
    {&TFrmAkai::seProgNrChange, TStepKind::Program},
    {&TFrmAkai::knLevelValueChange, TStepKind::Level},
    {&TFrmAkai::knReverbValueChange, TStepKind::ReverbSend},
    {&TFrmAkai::cbDrumModeClick, TStepKind::DrumMode},
    {&TFrmAkai::seDrNoteChange, TStepKind::DrumNote},
    {&TFrmAkai::knDrumValueChange, TStepKind::DrumEntry},
    {&TFrmAkai::paMuteClick, TStepKind::MuteCell},
    {&TFrmAkai::SetPrgByMenu, TStepKind::ProgramChoice},
    {&TFrmAkai::buResetPartClick, TStepKind::ResetPart},
    {&TFrmAkai::knMasterValueChange, TStepKind::MasterVolume},
    {&TFrmAkai::buReverbClick, TStepKind::ReverbSwitch},
    {&TFrmAkai::cbRevTypeChange, TStepKind::ReverbType},
    {&TFrmAkai::buMultiClick, TStepKind::MultiMode},
    {&TFrmAkai::buResetAllClick, TStepKind::ResetAll},
    {&TFrmAkai::mnOpenSetupClick, TStepKind::OpenSetup},
    {&TFrmAkai::mnRecentSetupClick, TStepKind::OpenSetup},
}};

const std::array<TStepOfHandler<TFrmAkai::TButtonHandler>, 2> StepsOfButtonHandlers{{
    {&TFrmAkai::paChannelMouseDown, TStepKind::ChannelCell},
    {&TFrmAkai::paLevelMouseDown, TStepKind::LevelCell},
}};

// A value set by program or to its default belongs to no longer movement, so both causes fall out
// of the switch to Single.
TStepGesture::TMotion MotionOf(TKnob::TChangeCause cause) {
    switch (cause) {
    case TKnob::TChangeCause::Drag:
        return TStepGesture::TMotion::Drag;
    case TKnob::TChangeCause::Wheel:
        return TStepGesture::TMotion::Wheel;
    case TKnob::TChangeCause::Typed:
        return TStepGesture::TMotion::Typing;
    case TKnob::TChangeCause::Program:
    case TKnob::TChangeCause::Default:
        break;
    }
    return TStepGesture::TMotion::Single;
}

// The steps of these edits change what the active part's controls show.
bool ShownOnActivePart(TStepKind kind) {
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

// The value is the one after the edit and matters only for the two switches, whose text names the
// state reached: MultiMode with 0 reads "Multi mode off". Undoing that step therefore turns the
// mode on, though the text says off.
QString ModuleSettingStepText(TStepKind kind, int value) {
    switch (kind) {
    case TStepKind::MasterVolume:
        return QLatin1String(Name::MasterVolume);
    case TStepKind::ReverbSwitch:
        return QLatin1String(value != 0 ? Name::ReverbOn : Name::ReverbOff);
    case TStepKind::ReverbType:
        return QLatin1String(Name::ReverbType);
    case TStepKind::MultiMode:
        return QLatin1String(value != 0 ? MultiModeOnName : MultiModeOffName);
    default:
        throw std::invalid_argument("The step is no module-wide setting");
    }
}

// These are the events that can start a change of the combo box; eventFilter sees them before the
// box handles them.
bool IsUserAction(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::Wheel;
}

} // namespace

// The fixed table is searched first, then the sound controls, which all share the one kind
// SoundParameter; PartStepText and PlayPart find the exact parameter again from the control. An
// empty result means that the handler's edit is no step, and RunEdit then just runs it.
std::optional<TStepKind> TFrmAkai::StepKindOf(THandler handler) const {
    for (const auto &step : StepsOfHandlers)
        if (step.Handler == handler)
            return step.Kind;
    for (const TSoundControl &control : m_soundControls)
        if (control.Handler == handler)
            return TStepKind::SoundParameter;
    return std::nullopt;
}

std::optional<TStepKind> TFrmAkai::StepKindOf(TButtonHandler handler) {
    for (const auto &step : StepsOfButtonHandlers)
        if (step.Handler == handler)
            return step.Kind;
    return std::nullopt;
}

// Collects what can be known only at the moment of the report: who sent it, when, by what motion
// and from which value. An origin without a kind makes RunEdit run the handler unrecorded.
TFrmAkai::TStepOrigin TFrmAkai::StepOrigin(std::optional<TStepKind> kind, QObject *sender) const {
    TStepOrigin origin;
    // A report while a handler runs and no send waits comes from a control that the handler
    // set itself.
    if (!kind || (m_handlers.Running() && !m_encoder.IsWaiting()))
        return origin;
    origin.Kind = kind;
    origin.Gesture.Control = sender;
    origin.Gesture.TimeMs = m_pump.NowMs();
    // The knob keeps the cause, the gesture number and the earlier value of its latest change, so
    // nothing has to be remembered here.
    if (const auto *knob = qobject_cast<const TKnob *>(sender)) {
        origin.Gesture.Motion = MotionOf(knob->Change().Cause);
        origin.Gesture.Number = knob->Change().Gesture;
        origin.SettingBefore = knob->Change().ValueBefore;
    } else if (const auto *spin = qobject_cast<const TSpinEdit *>(sender)) {
        // Stepping keeps the gesture's default motion and number; only typed input carries the
        // number of its entry. SettingBefore is left alone, since the steps of the spin edits are
        // found by comparing part records.
        if (!spin->Stepping()) {
            origin.Gesture.Motion = TStepGesture::TMotion::Typing;
            origin.Gesture.Number = spin->Entry();
        }
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(sender);
               button != nullptr && button->isCheckable()) {
        // A click has toggled it.
        origin.SettingBefore = button->isChecked() ? 0 : 1;
    } else if (sender == cbRevType) {
        // By now the box holds the new index, so the earlier one comes from eventFilter.
        origin.SettingBefore = m_reverbTypeBefore;
    }
    return origin;
}

// Runs the handler and records what it changed. With m_inStep already set the handler runs
// plainly, and what it does to the part records or the set-up falls into the comparison made by
// the outer edit.
void TFrmAkai::RunEdit(const TStepOrigin &origin, const std::function<void()> &handler) {
    if (!origin.Kind || m_inStep) {
        handler();
        return;
    }
    // The rollback restores the flag on a throw too; otherwise one failed send would stop all
    // later edits from being recorded.
    const QScopedValueRollback inStep(m_inStep, true);
    // The snapshot has to be taken before the handler runs, as the handler writes straight into
    // the part records.
    const TSetup before = m_startUp->CurrentSetup();
    // A send that fails ends the edit, whose values stay: the step is kept all the same.
    try {
        handler();
    } catch (...) {
        RecordStep(origin, before);
        throw;
    }
    RecordStep(origin, before);
}

// Needs an origin with a kind, which RunEdit has checked. The scope decides what is compared: the
// part records, one control's value or the whole set-up. An edit that ends where it began leaves
// the history untouched.
void TFrmAkai::RecordStep(const TStepOrigin &origin, const TSetup &before) {
    const TStepKind kind = *origin.Kind;
    TStepPlayer &player = *this;
    switch (ScopeOf(kind)) {
    case TStepScope::Part: {
        std::vector<TSlotChange> changes;
        // All slots are compared, not just the active part's, because one edit may change several
        // records. Each change keeps the whole block before and after.
        for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot) {
            const TSgPart::TBlock &was = before.Parts[static_cast<std::size_t>(slot)];
            if (was != m_parts.Slot(slot).Data())
                changes.push_back({slot, was, m_parts.Slot(slot).Data()});
        }
        if (changes.empty())
            return;
        // The text is made ahead of the push because the list is moved away there. If several
        // slots changed, the lowest one gives the step its name.
        const QString text = PartStepText(kind, changes.front().Slot, origin.Gesture.Control);
        m_history->Push(
            std::make_unique<TPartStep>(player, kind, text, origin.Gesture, std::move(changes)));
        return;
    }
    case TStepScope::ModuleSetting: {
        // The value after the edit is read from the control itself. For example, a reverb button
        // switched on gives 1 here against a SettingBefore of 0, so a step is pushed; equal values
        // push none.
        const int after = ModuleSetting(kind);
        if (after != origin.SettingBefore)
            m_history->Push(std::make_unique<TModuleSettingStep>(
                player, kind, ModuleSettingStepText(kind, after), origin.Gesture,
                origin.SettingBefore, after));
        return;
    }
    case TStepScope::Setup: {
        // Opening a set-up equal to the current one returns before the history is cleared, so the
        // older steps stay usable.
        const TSetup after = m_startUp->CurrentSetup();
        if (after == before)
            return;
        // The set-up opened replaces the one that the older steps were made on.
        if (kind == TStepKind::OpenSetup)
            m_history->Clear();
        // After an opening this is the oldest step left: undoing it brings back the set-up from
        // before, and nothing earlier can be undone.
        m_history->Push(std::make_unique<TSetupStep>(
            player, kind,
            QLatin1String(kind == TStepKind::OpenSetup ? OpenSetupName : ResetAllName), before,
            after));
        return;
    }
    }
}

// Switches are reduced to 0 and 1, the same values that StepOrigin gives for the state before a
// click, so that the two can be compared.
int TFrmAkai::ModuleSetting(TStepKind kind) const {
    switch (kind) {
    case TStepKind::MasterVolume:
        return knMaster->Value();
    case TStepKind::ReverbSwitch:
        return buReverb->isChecked() ? 1 : 0;
    case TStepKind::ReverbType:
        return cbRevType->currentIndex();
    case TStepKind::MultiMode:
        return buMulti->isChecked() ? 1 : 0;
    default:
        throw std::invalid_argument("The step is no module-wide setting");
    }
}

// Slots from PartCount upwards have no cell in paPart, and indexing it with them would run past
// its end.
QString TFrmAkai::PartLabel(int slot) const {
    if (slot < TPartSlotTable::PartCount)
        return paPart[static_cast<std::size_t>(slot)]->Caption();
    return QLatin1String(SinglePartLabel);
}

// Most texts are the part's label, a space and the setting, as in "Single part drum mode"; the
// reset puts its word first. The control matters only for sound parameters and drum entries, where
// one kind covers several controls.
QString TFrmAkai::PartStepText(TStepKind kind, int slot, const QObject *control) const {
    const QString part = PartLabel(slot);
    const auto named = [&part](const QString &what) { return part + QLatin1Char(' ') + what; };
    switch (kind) {
    case TStepKind::SoundParameter:
        return named(QLatin1String(SoundControlOf(control).Parameter->Name));
    case TStepKind::Channel:
    case TStepKind::ChannelCell:
        return named(QLatin1String(Name::Channel));
    case TStepKind::MuteCell:
        return named(QLatin1String(MuteName));
    case TStepKind::Level:
    case TStepKind::LevelCell:
        return named(QLatin1String(Name::Level));
    case TStepKind::ReverbSend:
        return named(QLatin1String(Name::ReverbSend));
    case TStepKind::Bank:
        return named(QLatin1String(Name::Bank));
    case TStepKind::Program:
    case TStepKind::ProgramChoice:
        return named(QLatin1String(Name::Program));
    case TStepKind::DrumMode:
        return named(QLatin1String(DrumModeName));
    case TStepKind::DrumNote:
        return named(QLatin1String(Name::DrumNote));
    case TStepKind::DrumEntry: {
        // The note is read from the record as it stands after the edit, so the text tells which
        // drum was changed.
        QString what = QStringLiteral("%1 %2").arg(
            QLatin1String(Name::DrumNote),
            AkaiData::NoteWord(m_parts.Slot(slot).Get(PartField::DrumNote)));
        // The knob leads to its field and the field to the name. A control that is none of the
        // drum knobs adds nothing, and the text ends with the note.
        for (const auto &[field, knob] : DrumKnobs())
            if (knob == control)
                for (const CatalogueMessage::TDrumNrpn &nrpn : DrumNrpns)
                    if (nrpn.Field == field)
                        what += QLatin1Char(' ') + QLatin1String(nrpn.Name);
        return named(what);
    }
    case TStepKind::ResetPart:
        return QLatin1String(Name::Reset) + QLatin1Char(' ') + part;
    default:
        throw std::invalid_argument("The step changes no part record");
    }
}

// Returns true only if it really switched parts. Nothing happens if the slot is already active,
// has no cell on the strip or multi mode is off; PlayPart uses the result to tell whether a reset
// part has already been sent by the selection.
bool TFrmAkai::MakeActive(int slot) {
    if (&ActivePart() == &m_parts.Slot(slot) || slot >= TPartSlotTable::PartCount || !MultiMode())
        return false;
    paPartChange(paPart[static_cast<std::size_t>(slot)]);
    return true;
}

// Each kind is played back through the routine that its hand edit runs, so that the same
// messages go out in the same order, with the same pauses.
void TFrmAkai::PlayPart(TStepKind kind, const QObject *control, int slot,
                        const TSgPart::TBlock &record) {
    TSgPart &part = m_parts.Slot(slot);
    // A reset writes the record before selecting the part, so that the selection sends the
    // restored values. The other kinds below select first and write afterwards, leaving the change
    // itself to the kind's own routine.
    if (kind == TStepKind::ResetPart) {
        part.Data() = record;
        // Selecting the part sends it whole; a part that the mode does not show goes out as the
        // reset sends it, and then the active part.
        if (!MakeActive(slot)) {
            ShowPart(part);
            if (&part != &ActivePart())
                ShowActivePart();
        }
        return;
    }
    // Cell edits and program choices can be played back without leaving the part that is now
    // active.
    if (ShownOnActivePart(kind))
        MakeActive(slot);
    part.Data() = record;
    switch (kind) {
    case TStepKind::SoundParameter: {
        const TSoundControl &sound = SoundControlOf(control);
        {
            // The flag covers only the setting of the control and is back to its former value when
            // the handler is called, so the handler runs once, by the direct call, as for a hand
            // edit.
            const QScopedValueRollback updating(m_updating, true);
            ShowSoundValue(sound, part.Get(sound.Parameter->Field));
        }
        (this->*sound.Handler)(sound.Control);
        break;
    }
    case TStepKind::Channel:
    case TStepKind::MuteCell:
    case TStepKind::ChannelCell:
        ShowChannel(part);
        break;
    case TStepKind::Level:
    case TStepKind::LevelCell:
        ShowLevel(part);
        break;
    case TStepKind::ReverbSend:
        ShowReverb(part);
        break;
    case TStepKind::Bank:
    case TStepKind::Program:
    case TStepKind::ProgramChoice:
        ShowProgram(part);
        break;
    case TStepKind::DrumMode:
        ShowDrumModeChange(part);
        break;
    case TStepKind::DrumNote: {
        {
            // The note control is brought to the record's note before its handler runs, because
            // the handler is given only the control.
            const QScopedValueRollback updating(m_updating, true);
            seDrNote->SetValue(part.Get(PartField::DrumNote));
        }
        seDrNoteChange(seDrNote);
        break;
    }
    case TStepKind::DrumEntry:
        DrumEntry(part, part.Get(PartField::DrumNote), false);
        break;
    default:
        throw std::invalid_argument("The step changes no part record");
    }
}

// The handlers take no value, so each control is set first and its handler then called with it.
// setChecked does not emit clicked, which is why the button handlers are called here directly.
void TFrmAkai::PlayModuleSetting(TStepKind kind, int value) {
    switch (kind) {
    case TStepKind::MasterVolume: {
        {
            const QScopedValueRollback updating(m_updating, true);
            knMaster->SetValue(value);
        }
        knMasterValueChange(knMaster);
        break;
    }
    case TStepKind::ReverbSwitch:
        buReverb->setChecked(value != 0);
        buReverbClick(buReverb);
        break;
    case TStepKind::ReverbType:
        cbRevType->setCurrentIndex(value);
        cbRevTypeChange(cbRevType);
        break;
    case TStepKind::MultiMode:
        buMulti->setChecked(value != 0);
        buMultiClick(buMulti);
        break;
    default:
        throw std::invalid_argument("The step is no module-wide setting");
    }
}

// A reset played forward is carried out anew. Undoing it, and an opened set-up in either
// direction, recalls the stored set-up instead.
void TFrmAkai::PlaySetup(TStepKind kind, const TSetup &setup, bool forward) {
    if (kind == TStepKind::ResetAll && forward)
        buResetAllClick(buResetAll);
    else
        m_startUp->RecallSetup(setup);
}

// Playback calls the same handlers as hand edits; with the flag set, RunEdit does not push their
// changes as new steps while the history is moving.
void TFrmAkai::mnUndoClick(QObject *) {
    const QScopedValueRollback inStep(m_inStep, true);
    m_history->Undo();
}

void TFrmAkai::mnRedoClick(QObject *) {
    const QScopedValueRollback inStep(m_inStep, true);
    m_history->Redo();
}

const QUndoStack &TFrmAkai::EditSteps() const {
    return m_history->Steps();
}

// Adds the next step's text to each menu entry, so a step called "Multi mode on" gives "&Undo
// Multi mode on". With no step to take, the entry shows the bare caption and is disabled.
void TFrmAkai::ShowEditSteps() {
    const QUndoStack &steps = m_history->Steps();
    const auto show = [](QAction *entry, const char *caption, bool can, const QString &step) {
        entry->setText(can ? QStringLiteral("%1 %2").arg(QLatin1String(caption), step)
                           : QLatin1String(caption));
        entry->setEnabled(can);
    };
    show(mnUndo, UndoCaption, steps.canUndo(), steps.undoText());
    show(mnRedo, RedoCaption, steps.canRedo(), steps.redoText());
}

// An event filter runs before the watched object gets the event. An arrow key that moves the
// reverb type from 2 to 3 therefore leaves 2 in m_reverbTypeBefore, which StepOrigin reads once
// the change is reported.
bool TFrmAkai::eventFilter(QObject *watched, QEvent *event) {
    if (watched == cbRevType && IsUserAction(event->type()))
        m_reverbTypeBefore = cbRevType->currentIndex();
    // Qt first offers a shortcut's keys to the focused widget, and an edit field may claim them
    // for its own text undo. Returning true keeps the offer from the widget, so the keys stay with
    // the menu's undo and redo, even while the entry is disabled.
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const QAction *entry : {mnUndo, mnRedo})
            if (entry->shortcuts().contains(pressed))
                return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
