/*
 * Turns the main window's edits into steps that can be undone. A handler's kind of step is looked
 * up in the tables, StepOrigin notes the control, the motion and the old value, and RunEdit runs
 * the handler and has RecordStep compare the model with its state before. A step is pushed only
 * where something differs. The flag m_inStep is set while an edit, an undo or a redo runs, so that
 * edits started from within it record no step of their own. Opening a set-up also keeps the file
 * and the modified mark in line with the history.
 */
#include "editor/FrmMain.h"

#include "editor/DrumEditorPanel.h"
#include "editor/ModulePanel.h"
#include "editor/PartStripPanel.h"
#include "editor/SoundOffsetsPanel.h"

#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
#include "editor/EditHistory.h"
#include "editor/ModelStepPlayer.h"
#include "editor/SessionCommands.h"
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

// A template because the tables hold two kinds of member pointer: plain handlers, and those that
// also take the mouse button.
template <class THandlerType> struct TStepOfHandler {
    THandlerType Handler;
    TStepKind Kind;
};

// The handlers of the edits that are steps, apart from the sound parameters'.
const std::array<TStepOfHandler<TFrmAkai::THandler>, 23> StepsOfHandlers{{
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
    {&TFrmAkai::mnPastePartClick, TStepKind::PastePart},
    {&TFrmAkai::mnImportPartClick, TStepKind::ImportPart},
    {&TFrmAkai::mnNextSetupClick, TStepKind::OpenSetup},
    {&TFrmAkai::mnPreviousSetupClick, TStepKind::OpenSetup},
    {&TFrmAkai::SetListRecallClick, TStepKind::OpenSetup},
}};

const std::array<TStepOfHandler<TFrmAkai::TButtonHandler>, 2> StepsOfButtonHandlers{{
    {&TFrmAkai::paChannelMouseDown, TStepKind::ChannelCell},
    {&TFrmAkai::paLevelMouseDown, TStepKind::LevelCell},
}};

// Program and Default changes leave the switch and count as Single, like a plain click.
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

// The value is the one after the step, so a switch is named by the state it was put into: a change
// from 0 to 1 takes the "on" name. A kind that is no module-wide setting throws.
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

// These are the events after which the reverb type list may change its entry, so the old entry has
// to be noted when they arrive.
bool IsUserAction(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::Wheel;
}

} // namespace

// An empty result means that the handler is no step: RunEdit then runs it without recording.
std::optional<TStepKind> TFrmAkai::StepKindOf(THandler handler) const {
    for (const auto &step : StepsOfHandlers)
        if (step.Handler == handler)
            return step.Kind;
    // The sound parameters share one kind; PartStepText tells them apart later by the control that
    // sent the change.
    if (IsSoundHandler(handler))
        return TStepKind::SoundParameter;
    return std::nullopt;
}

std::optional<TStepKind> TFrmAkai::StepKindOf(TButtonHandler handler) {
    for (const auto &step : StepsOfButtonHandlers)
        if (step.Handler == handler)
            return step.Kind;
    return std::nullopt;
}

// Gathers what the model alone can't tell after the edit. An origin without a kind makes RunEdit
// run the handler plainly.
TFrmAkai::TStepOrigin TFrmAkai::StepOrigin(std::optional<TStepKind> kind, QObject *sender) const {
    TStepOrigin origin;
    // A report while a handler runs comes from a control that the handler set itself.
    if (!kind || m_handlers.Running())
        return origin;
    origin.Kind = kind;
    origin.Gesture.Control = sender;
    origin.Gesture.TimeMs = m_pump.NowMs();
    // The knob already shows its new value here, so the old one is taken from its record of the
    // change.
    if (const auto *knob = qobject_cast<const TKnob *>(sender)) {
        origin.Gesture.Motion = MotionOf(knob->Change().Cause);
        origin.Gesture.Number = knob->Change().Gesture;
        origin.SettingBefore = knob->Change().ValueBefore;
    } else if (const auto *spin = qobject_cast<const TSpinEdit *>(sender)) {
        // A spin edit that is stepping keeps the default motion. A typed value carries the number
        // of its entry instead.
        if (!spin->Stepping()) {
            origin.Gesture.Motion = TStepGesture::TMotion::Typing;
            origin.Gesture.Number = spin->Entry();
        }
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(sender);
               button != nullptr && button->isCheckable()) {
        // A click has toggled it.
        origin.SettingBefore = button->isChecked() ? 0 : 1;
    } else if (sender == m_module->cbRevType) {
        // The list has already moved to the new entry; eventFilter noted the old index before the
        // list handled the user's action.
        origin.SettingBefore = m_reverbTypeBefore;
    }
    return origin;
}

// Runs the handler as one step. Within a step already running, the handler just runs and its
// changes belong to the outer step, which compares the whole state at its end.
void TFrmAkai::RunEdit(const TStepOrigin &origin, const std::function<void()> &handler) {
    if (!origin.Kind || m_inStep) {
        handler();
        return;
    }
    // Declared first, so it is reset last, also when an exception leaves: the flag still holds
    // while the step is recorded and the open edit ends.
    const QScopedValueRollback inStep(m_inStep, true);
    const TSetup before = m_model.Setup();
    const bool opening = *origin.Kind == TStepKind::OpenSetup;
    if (opening)
        BeginOpenEdit();
    // A send that fails ends the edit, whose values stay: the step is kept all the same.
    try {
        handler();
    } catch (...) {
        // The step has to be recorded before the exception goes on to the caller, as the values
        // already changed could not be undone otherwise.
        RecordStep(origin, before);
        if (opening)
            EndOpenEdit();
        throw;
    }
    // The push has to come before EndOpenEdit, which compares the push count with the one
    // BeginOpenEdit noted and does nothing if they are equal.
    RecordStep(origin, before);
    if (opening)
        EndOpenEdit();
}

// Pushes at most one step, and none if the edit changed nothing. The origin must have a kind.
void TFrmAkai::RecordStep(const TStepOrigin &origin, const TSetup &before) {
    const TStepKind kind = *origin.Kind;
    TStepPlayer &player = *m_stepPlayer;
    switch (ScopeOf(kind)) {
    case TStepScope::Part: {
        // All slots are compared, not just the active one, since an operation may change several.
        // Swapping slots 2 and 5 gives two changes in rising order, so the front one is slot 2.
        std::vector<TSlotChange> changes;
        for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot) {
            const TSgPart::TBlock &was = before.Parts[static_cast<std::size_t>(slot)];
            if (was != m_model.Part(slot).Data())
                changes.push_back({slot, was, m_model.Part(slot).Data()});
        }
        if (changes.empty())
            return;
        // The range test relies on the order of the enumeration: the part operations lie together
        // from PastePart to ImportPart. A kind added between them needs a case in
        // PartOperationText, which throws otherwise.
        const QString text = kind >= TStepKind::PastePart && kind <= TStepKind::ImportPart
                                 ? PartOperationText(kind, changes)
                                 : PartStepText(kind, changes.front().Slot, origin.Gesture.Control);
        // The text is finished by now, as the changes are moved away here.
        m_history->Push(
            std::make_unique<TPartStep>(player, kind, text, origin.Gesture, std::move(changes)));
        return;
    }
    case TStepScope::ModuleSetting: {
        // The old value comes from the origin and the new one from the model. With 0 before and 1
        // now a step is pushed; with 1 and 1 there is none.
        const int after = ModuleSetting(kind);
        if (after != origin.SettingBefore)
            m_history->Push(
                std::make_unique<TModuleValueStep>(player, kind, ModuleSettingStepText(kind, after),
                                                   origin.Gesture, origin.SettingBefore, after));
        return;
    }
    case TStepScope::Setup: {
        const TSetup after = m_model.Setup();
        // This return comes before the history is cleared: opening a set-up equal to the current
        // one keeps the older steps and pushes nothing.
        if (after == before)
            return;
        // The set-up opened replaces the one that the older steps were made on.
        if (kind == TStepKind::OpenSetup)
            m_history->Clear();
        // After the clear, an open step lands at index 0 of the stack, the only place where
        // IsOpenStep looks for it.
        m_history->Push(std::make_unique<TSetupStep>(
            player, kind,
            QLatin1String(kind == TStepKind::OpenSetup ? OpenSetupName : ResetAllName), before,
            after));
        return;
    }
    }
}

// Only kinds that ModuleValueOf maps to a model value are allowed; others throw.
int TFrmAkai::ModuleSetting(TStepKind kind) const {
    const std::optional<TModuleValue> setting = TModelStepPlayer::ModuleValueOf(kind);
    if (!setting)
        throw std::invalid_argument("The step is no module-wide setting");
    return m_model.Setting(*setting);
}

// Slots below PartCount have a caption on the strip; a slot from PartCount on gets the fixed
// label.
QString TFrmAkai::PartLabel(int slot) const {
    if (slot < TPartSlotTable::PartCount)
        return m_strip->PartCaption(slot);
    return QLatin1String(SinglePartLabel);
}

// The control matters only for sound parameters and drum entries, where one kind covers many
// controls. The slot is that of the first changed record.
QString TFrmAkai::PartStepText(TStepKind kind, int slot, const QObject *control) const {
    const QString part = PartLabel(slot);
    const auto named = [&part](const QString &what) { return part + QLatin1Char(' ') + what; };
    switch (kind) {
    case TStepKind::SoundParameter:
        return named(QLatin1String(m_sound->ControlOf(control).Parameter->Name));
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
        // The note is read from the model after the edit. It is followed by the name of the drum
        // NRPN whose field belongs to the knob; if the control is none of the drum knobs, the text
        // ends with the note.
        QString what = QStringLiteral("%1 %2").arg(
            QLatin1String(Name::DrumNote),
            AkaiData::NoteWord(m_model.Part(slot).Get(PartField::DrumNote)));
        for (const auto &[field, knob] : m_drums->DrumKnobs())
            if (knob == control)
                for (const CatalogueMessage::TDrumNrpn &nrpn : DrumNrpns)
                    if (nrpn.Field == field)
                        what += QLatin1Char(' ') + QLatin1String(nrpn.Name);
        return named(what);
    }
    // Here the action comes before the part, unlike in the texts above.
    case TStepKind::ResetPart:
        return QLatin1String(Name::Reset) + QLatin1Char(' ') + part;
    default:
        throw std::invalid_argument("The step changes no part record");
    }
}

void TFrmAkai::mnUndoClick(QObject *) {
    const QScopedValueRollback inStep(m_inStep, true);
    // The stack's index counts the steps done, so at 1 the next undo takes back command 0. This
    // must be read before Undo moves the index.
    const bool open = m_history->Steps().index() == 1 && IsOpenStep(0);
    try {
        m_history->Undo();
    } catch (...) {
        // The file and title follow the open step even if playing it fails, just as a failed edit
        // keeps its step.
        if (open)
            OpenStepPlayed(false);
        throw;
    }
    if (open)
        OpenStepPlayed(false);
}

void TFrmAkai::mnRedoClick(QObject *) {
    const QScopedValueRollback inStep(m_inStep, true);
    // At index 0 the next redo plays command 0, so the test differs from the one for undo.
    const bool open = m_history->Steps().index() == 0 && IsOpenStep(0);
    try {
        m_history->Redo();
    } catch (...) {
        if (open)
            OpenStepPlayed(true);
        throw;
    }
    if (open)
        OpenStepPlayed(true);
}

const QUndoStack &TFrmAkai::EditSteps() const {
    return m_history->Steps();
}

// A step text "Single part mute" gives the entry "&Undo Single part mute"; with no step the bare
// caption stays and the entry is off.
void TFrmAkai::ShowEditSteps() {
    const QUndoStack &steps = m_history->Steps();
    const auto show = [](QAction *entry, const char *caption, bool can, const QString &step) {
        // Both arguments are filled in one pass, so a step text that itself holds "%1" or "%2"
        // comes through unchanged.
        entry->setText(can ? QStringLiteral("%1 %2").arg(QLatin1String(caption), step)
                           : QLatin1String(caption));
        entry->setEnabled(can);
    };
    show(mnUndo, UndoCaption, steps.canUndo(), steps.undoText());
    show(mnRedo, RedoCaption, steps.canRedo(), steps.redoText());
}

bool TFrmAkai::eventFilter(QObject *watched, QEvent *event) {
    // The filter sees the event before the list does, so currentIndex is still the value before
    // the change.
    if (watched == m_module->cbRevType && IsUserAction(event->type()))
        m_reverbTypeBefore = m_module->cbRevType->currentIndex();
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        // Returning true without accepting keeps the field with the focus from claiming the key,
        // for example for its own text undo, so the menu entry's shortcut fires.
        for (const QAction *entry : {mnUndo, mnRedo, mnCopyPart, mnPastePart, mnCompare})
            if (entry->shortcuts().contains(pressed))
                return true;
        // A field with the focus steps its value with the page keys; elsewhere they step
        // through the set list.
        if (watched != m_module->cbRevType &&
            (pressed == mnNextSetup->shortcut() || pressed == mnPreviousSetup->shortcut())) {
            // Accepting the override has the opposite effect: the key is no shortcut and goes to
            // the field as a normal key press.
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
