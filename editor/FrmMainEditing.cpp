/*
 * Joins the main window's controls to the part model in both directions. Click and change handlers
 * read a control, convert what it shows into the held value and write it to m_model. In the other
 * direction, PartChanged, ActivePartChanged, ModuleSettingChanged and SetupReplaced pick the Show
 * methods that redraw the strip, the active part, the sound or drum group and the module panel.
 * While controls are being filled, m_updating is held true, which lets a handler tell a redraw
 * from a user's click. The strip can show several parts, but the other part panels follow the
 * active slot alone.
 */
#include "editor/FrmMain.h"

#include "about/AkaiAbout.h"
#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
#include "editor/ActivePartPanel.h"
#include "editor/DrumEditorPanel.h"
#include "editor/ModulePanel.h"
#include "editor/PartStripPanel.h"
#include "editor/SoundOffsetsPanel.h"
#include "module/AkaiData.h"
#include "module/PartRange.h"
#include "module/PartSteps.h"
#include "platform/MidiBytes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Space kept below and right of the last visible group.
constexpr int ClientMargin = 10;
// Where the program pop-up opens, from the left of the program cell.
constexpr int PopUpLeft = 8;

// DrumEntry's note that stands for the part's own DrumNote.
constexpr int CurrentDrumNote = -1;

// Channel and program are shown one higher than they are held.
constexpr int ShownOffset = 1;

// Holds a flag set for a scope and gives it back its former state however the scope is left.
class TFlagHold {
public:
    // Keeping the former state makes holds nest. ShowPart finds false and sets true; ShowChannel
    // inside it finds true and puts true back, so the flag falls only when ShowPart itself ends.
    explicit TFlagHold(bool &flag) : m_flag(flag), m_former(flag) { m_flag = true; }
    ~TFlagHold() { m_flag = m_former; }
    // A copy would restore the flag a second time, at the end of its own life, so copying is ruled
    // out.
    TFlagHold(const TFlagHold &) = delete;
    TFlagHold &operator=(const TFlagHold &) = delete;

private:
    // A reference, so the flag must outlive the hold.
    bool &m_flag;
    bool m_former;
};

int Truncated(double value) {
    // The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(std::trunc(value));
}

// A spin edit reports every text change, so a number typed on the way to another one is
// reported too. Only a number within the field's range is a value; leaving the field brings
// any other back into the range and reports that.
std::optional<int> RangeValue(const TSpinEdit &spin) {
    // In a field running from 20 to 200, typing 150 reports 1, 15 and 150, and only 150 gets
    // through. Empty text is tested separately, so it gives no value whatever number the field
    // reports.
    if (spin.Text().isEmpty() || spin.Value() < spin.Minimum() || spin.Value() > spin.Maximum())
        return std::nullopt;
    return Truncated(spin.Value());
}

int Wrapped(int value, int minimum, int maximum) {
    // This jumps to the opposite end instead of carrying the excess over, which suits steps of
    // one: within 0 to 15, 16 gives 0 and -1 gives 15, but 18 would also give 0.
    if (value > maximum)
        return minimum;
    if (value < minimum)
        return maximum;
    return value;
}

// The left button lowers a strip value, the right one raises it; any other leaves it.
int StepOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return -1;
    case Qt::RightButton:
        return 1;
    default:
        return 0;
    }
}

} // namespace

std::optional<int> TFrmAkai::StripRowOf(QObject *sender) const {
    // No sender, or the window itself, means that no strip row is concerned. paPartChange relies
    // on this to recognise a call made by the window.
    if (sender == nullptr || sender == this)
        return std::nullopt;
    return m_strip->RowOf(sender);
}

void TFrmAkai::UpdateGroups() {
    const bool drums = ActivePart().Get(PartField::DrumMode) != 0;
    const bool multi = MultiMode();

    m_drums->setVisible(drums);
    m_sound->SetVisible(!drums);
    m_activePanel->EnableForDrums(drums);

    // The window's height follows whichever group is in use, the drum panel or the envelope group,
    // and its width follows the strip in multi mode or the module panel otherwise. A strip at x
    // 600 and 180 wide gives 600 + 180 + 10 = 790.
    const QRect lowest =
        (drums ? static_cast<QWidget *>(m_drums) : m_sound->gbEnvelope)->geometry();
    const QRect rightmost = (multi ? static_cast<QWidget *>(m_strip) : m_module)->geometry();
    const QSize client(rightmost.x() + rightmost.width() + ClientMargin,
                       lowest.y() + lowest.height() + ClientMargin);
    SetClientSize(client.width(), client.height());
    m_strip->setVisible(multi);
    // The logo group shows only where it fits whole: its title or frame cut off at the
    // window's edge looks like a fault.
    gbWhat->setVisible(QRect(QPoint(0, 0), client).contains(gbWhat->geometry()));
}

void TFrmAkai::ShowPart(const TSgPart &part) {
    // Held over the whole redraw, because the control writes further down, such as the drum
    // note's, have no hold of their own.
    const TFlagHold updating(m_updating);
    ShowChannel(part);
    ShowProgram(part);
    ShowLevel(part);
    ShowReverb(part);
    ShowDrumMode(part);
    m_sound->ShowPart(part);
    // The drum entry is shown only for a drum part. A melodic part gets just the name of its
    // stored note, and the note field is left alone.
    if (part.Get(PartField::DrumMode) != 0) {
        m_drums->seDrNote->SetValue(part.Get(PartField::DrumNote));
        ShowDrumEntry(part, CurrentDrumNote);
    } else {
        m_drums->ShowNoteName(part.Get(PartField::DrumNote));
    }
}

void TFrmAkai::ShowActivePart() {
    UpdateGroups();
    ShowPart(ActivePart());
}

void TFrmAkai::ShowStripRow(int row) {
    // A strip row's number is also the slot number of its part.
    m_strip->ShowRow(m_model.Part(row));
}

void TFrmAkai::ShowChannel(const TSgPart &part) {
    // The strip is given the part that changed, while the active panel is always filled from
    // ActivePart(). A change to another part therefore cannot put that part's channel into the
    // active panel. ShowLevel and ShowProgram work the same way.
    m_strip->ShowMute(part);
    m_strip->ShowChannel(part);
    PassThroughChannelChanged();
    const TFlagHold updating(m_updating);
    m_activePanel->ShowChannel(ActivePart());
}

void TFrmAkai::ShowLevel(const TSgPart &part) {
    m_strip->ShowLevel(part);
    const TFlagHold updating(m_updating);
    m_activePanel->ShowLevel(ActivePart());
}

void TFrmAkai::ShowReverb(const TSgPart &part) {
    // Parts are told apart by address, so the caller must pass the model's own object; an equal
    // copy would count as another part and nothing would be shown. The strip is not involved here.
    if (&part != &ActivePart())
        return;
    const TFlagHold updating(m_updating);
    m_activePanel->ShowReverb(part);
}

void TFrmAkai::ShowProgram(const TSgPart &part) {
    m_strip->ShowProgram(part);
    const TFlagHold updating(m_updating);
    m_activePanel->ShowProgram(ActivePart());
}

void TFrmAkai::ShowDrumMode(const TSgPart &part) {
    const TFlagHold updating(m_updating);
    m_activePanel->ShowDrumMode(part);
}

void TFrmAkai::ShowDrumEntry(const TSgPart &part, int note) {
    const TFlagHold updating(m_updating);
    // With a DrumNote of 36, CurrentDrumNote shows the entry for 36, while a note of 40 passes
    // through unchanged.
    m_drums->ShowEntry(part, note == CurrentDrumNote ? part.Get(PartField::DrumNote) : note);
}

void TFrmAkai::ShowDrumNote(const TSgPart &part) {
    const TFlagHold updating(m_updating);
    m_drums->ShowNote(part);
}

void TFrmAkai::PartChanged(const TPartNotice &notice) {
    // The notice carries only a slot and what changed; the values are read from the model here, so
    // it must already hold the new ones.
    const TSgPart &part = m_model.Part(notice.Slot);
    const bool active = notice.Slot == m_model.ActiveSlot();
    switch (notice.Change) {
    case TPartChange::Channel:
        ShowChannel(part);
        return;
    case TPartChange::Level:
        ShowLevel(part);
        return;
    case TPartChange::ReverbSend:
        ShowReverb(part);
        return;
    case TPartChange::Program:
        ShowProgram(part);
        return;
    case TPartChange::DrumMode:
        // UpdateGroups looks at the active part, so a mode change in another slot refreshes that
        // part's strip row without swapping the drum and sound groups.
        ShowProgram(part);
        UpdateGroups();
        if (active)
            ShowDrumEntry(part, CurrentDrumNote);
        return;
    case TPartChange::SoundParameter:
        if (active) {
            // Only the control belonging to the changed field is rewritten; the rest of the sound
            // panel stays untouched.
            const TFlagHold updating(m_updating);
            const TSoundParameter &parameter = TParameterCatalogue::SoundParameterOf(notice.Field);
            m_sound->ShowValue(m_sound->ControlOf(parameter), part.Get(parameter.Field));
        }
        return;
    case TPartChange::DrumNote:
        if (active)
            ShowDrumNote(part);
        return;
    case TPartChange::DrumEntry:
        // The drum panel shows one note at a time. A change to the entry for note 40 while the
        // part's DrumNote is 36 redraws nothing.
        if (active && notice.DrumNote == part.Get(PartField::DrumNote))
            ShowDrumEntry(part, notice.DrumNote);
        return;
    case TPartChange::Whole:
        // Slots from PartCount upward have no strip row. Whether the slot is active is tested
        // separately, so such a slot can still refresh the active panels.
        if (notice.Slot < TPartSlotTable::PartCount)
            ShowStripRow(notice.Slot);
        if (active)
            ShowActivePart();
        return;
    }
}

void TFrmAkai::ActivePartChanged() {
    // The strip marks the part index, whereas ShowActivePart goes by the active slot; the model
    // keeps the two apart.
    m_strip->ShowSelected(m_model.ActivePartIndex());
    ShowActivePart();
    PassThroughChannelChanged();
}

// Which setting changed is ignored: all of them are shown again, and the layout is redone because
// multi mode decides the window's width and whether the strip is visible.
void TFrmAkai::ModuleSettingChanged(TModuleValue) {
    ShowModuleSettings();
    UpdateGroups();
}

void TFrmAkai::ShowModuleSettings() {
    const TFlagHold updating(m_updating);
    m_module->Show(m_model);
}

void TFrmAkai::SetupReplaced() {
    ShowModuleSettings();
    // Every row is redrawn, since ActivePartChanged refreshes the selection and the active part
    // but not the other rows.
    for (int row = 0; row < TPartSlotTable::PartCount; ++row)
        ShowStripRow(row);
    ActivePartChanged();
}

int TFrmAkai::ShownSoundValue(TPartField field) const {
    const QWidget *control =
        m_sound->ControlOf(TParameterCatalogue::SoundParameterOf(field)).Control;
    // The kind of control decides how it is read: a knob gives its integer, a spin edit loses its
    // fraction, and a button gives 1 or 0. A control of any other kind reads as 0.
    if (const auto *knob = qobject_cast<const TKnob *>(control))
        return knob->Value();
    if (const auto *spin = qobject_cast<const TSpinEdit *>(control))
        return Truncated(spin->Value());
    const auto *button = qobject_cast<const QAbstractButton *>(control);
    return button != nullptr && button->isChecked() ? 1 : 0;
}

const TSpinEdit &TFrmAkai::SoundSpinEdit(TPartField field) const {
    // The cast is dereferenced unchecked, so the field must be one whose catalogue control is a
    // TSpinEdit.
    return *qobject_cast<const TSpinEdit *>(
        m_sound->ControlOf(TParameterCatalogue::SoundParameterOf(field)).Control);
}

void TFrmAkai::StoreAndSend(TPartField field, int value) {
    // The edit always lands in the active slot, so handlers for the active panel and the sound
    // controls need not name a part.
    m_model.SetPartValue(m_model.ActiveSlot(), field, value);
}

void TFrmAkai::paPartChange(QObject *sender) {
    const std::optional<int> row = StripRowOf(sender);
    if (!row) {
        // From the window itself: the strip shows the selected part, which is the edited one
        // once the window is ready; nothing is sent.
        if (m_windowReady)
            m_model.SetActiveSlot(m_model.ActivePartIndex());
        else
            ActivePartChanged();
        return;
    }
    // Once the window is ready, the model's SelectPart handles the whole choice. Before that, the
    // index is set on its own and the active part is sent explicitly.
    if (m_windowReady) {
        m_model.SelectPart(*row);
    } else {
        m_model.SetActivePartIndex(*row);
        m_sender->SendActivePart();
    }
}

void TFrmAkai::paMuteClick(QObject *sender) {
    const std::optional<int> row = StripRowOf(sender);
    if (!row)
        return;
    const TSgPart &part = m_model.Part(*row);
    // Any nonzero state counts as muted and becomes 0; zero becomes 1.
    m_model.SetPartValue(*row, PartField::Muted, part.Get(PartField::Muted) != 0 ? 0 : 1);
}

void TFrmAkai::paChannelMouseDown(QObject *sender, Qt::MouseButton button) {
    const std::optional<int> row = StripRowOf(sender);
    if (!row)
        return;
    const TSgPart &part = m_model.Part(*row);
    // The limits come from the channel field, which shows values one higher than they are held, so
    // one is taken off each. If the field runs from 1 to 16, the held range is 0 to 15, and a
    // right click at 15 wraps to 0.
    m_model.SetPartValue(*row, PartField::Channel,
                         Wrapped(part.Get(PartField::Channel) + StepOf(button),
                                 Truncated(m_activePanel->seChannel->Minimum()) - ShownOffset,
                                 Truncated(m_activePanel->seChannel->Maximum()) - ShownOffset));
}

void TFrmAkai::paLevelMouseDown(QObject *sender, Qt::MouseButton button) {
    const std::optional<int> row = StripRowOf(sender);
    if (!row)
        return;
    const TSgPart &part = m_model.Part(*row);
    // Level is shown as it is held, so the knob's limits serve without an offset.
    m_model.SetPartValue(*row, PartField::Level,
                         Wrapped(part.Get(PartField::Level) + StepOf(button),
                                 m_activePanel->knLevel->Minimum(),
                                 m_activePanel->knLevel->Maximum()));
}

void TFrmAkai::paProgClick(QObject *sender) {
    const std::optional<int> row = StripRowOf(sender);
    if (!row)
        return;
    // The slot must be noted before the menu opens: popup() returns at once, and the later choice
    // reaches SetPrgByMenu with the menu entry as sender, which does not tell the row.
    m_popUpSlot = *row;
    const TPanel &cell = m_strip->ProgramCell(*row);
    pmProgram->popup(cell.mapToGlobal(QPoint(PopUpLeft, cell.height() / 2)));
}

void TFrmAkai::SetPrgByMenu(QObject *sender) {
    // A negative slot means that no opening of the menu is waiting for a choice.
    if (m_popUpSlot < 0)
        return;
    const auto *item = qobject_cast<const QAction *>(sender);
    // A sender that is not a menu action counts as having no tag. Returning for that, or for a tag
    // that cannot be decoded, leaves the slot remembered, so a proper choice can still follow.
    const int tag = item != nullptr ? item->data().toInt() : AkaiData::NoTag;
    if (tag <= AkaiData::NoTag)
        return;
    if (!AkaiData::DecodeTag(tag))
        return;
    // Forgotten before anything is sent, so that no later choice reaches it without a new opening.
    m_model.ApplyProgramTag(std::exchange(m_popUpSlot, -1), tag);
}

void TFrmAkai::buMultiClick(QObject *) {
    m_model.SetSetting(TModuleValue::MultiMode, m_module->buMulti->isChecked() ? 1 : 0);
}

void TFrmAkai::ApplyMultiMode() {
    // The model works out which slot belongs to the current mode; the slot is switched first, so
    // that what is then sent is the newly active part.
    m_model.SetActiveSlot(m_model.ModeSlot());
    m_sender->SendActivePart();
}

void TFrmAkai::cbDrumModeClick(QObject *sender) {
    // Without this, filling the boxes during a redraw could be stored as if the user had chosen a
    // mode.
    if (m_updating)
        return;
    int mode = 0;
    // The other box is unchecked without reporting it, so its handler does not run for it.
    QCheckBox *drum1 = m_activePanel->cbDrum1;
    QCheckBox *drum2 = m_activePanel->cbDrum2;
    if (sender == drum1) {
        const QSignalBlocker detached(drum2);
        drum2->setChecked(false);
        // The first box stands for mode 1, the second for mode 2, and neither for 0. Checking the
        // first while the second is checked gives 1; unchecking it again gives 0.
        mode = drum1->isChecked() ? 1 : 0;
    } else if (sender == drum2) {
        const QSignalBlocker detached(drum1);
        drum1->setChecked(false);
        mode = drum2->isChecked() ? 2 : 0;
    } else {
        return;
    }
    // A melodic part keeps its stored drum note as it is; once a drum part, it is shown.
    m_model.SetPartValue(m_model.ActiveSlot(), PartField::DrumMode, mode);
}

void TFrmAkai::seDrNoteChange(QObject *) {
    // For a melodic part the number in the field is not stored; the name shown goes back to the
    // note the part holds.
    if (ActivePart().Get(PartField::DrumMode) != 0)
        m_model.SetPartValue(m_model.ActiveSlot(), PartField::DrumNote,
                             Truncated(m_drums->seDrNote->Value()));
    else
        m_drums->ShowNoteName(ActivePart().Get(PartField::DrumNote));
}

void TFrmAkai::knDrumValueChange(QObject *) {
    // All four knobs are written as one entry under the part's current DrumNote, so turning one
    // also stores what the other three show. They must therefore already show that note's entry.
    if (ActivePart().Get(PartField::DrumMode) != 0)
        m_model.SetDrumEntry(m_model.ActiveSlot(), ActivePart().Get(PartField::DrumNote),
                             {m_drums->knDrPitch->Value(), m_drums->knDrVol->Value(),
                              m_drums->knDrPan->Value(), m_drums->knDrRev->Value()});
}

void TFrmAkai::seChannelChange(QObject *) {
    // A shown channel of 10 is stored as 9; text that is not yet a valid number stores nothing.
    if (const std::optional<int> shown = RangeValue(*m_activePanel->seChannel))
        StoreAndSend(PartField::Channel, *shown - ShownOffset);
}

void TFrmAkai::seBankChange(QObject *) {
    // The bank is stored as shown, without the offset that channel and program need.
    if (const std::optional<int> bank = RangeValue(*m_activePanel->seBank))
        StoreAndSend(PartField::Bank, *bank);
}

void TFrmAkai::seProgNrChange(QObject *) {
    if (const std::optional<int> shown = RangeValue(*m_activePanel->seProgNr))
        StoreAndSend(PartField::Program, *shown - ShownOffset);
}

void TFrmAkai::knLevelValueChange(QObject *) {
    // A knob has no half-typed state, so its value is stored without the range test the spin edits
    // get.
    StoreAndSend(PartField::Level, m_activePanel->knLevel->Value());
}

void TFrmAkai::knReverbValueChange(QObject *) {
    StoreAndSend(PartField::ReverbSend, m_activePanel->knReverb->Value());
}

void TFrmAkai::knShapeValueChange(QObject *) {
    // Reading through ShownSoundValue leaves the choice of control to the catalogue, so this
    // handler does not depend on which kind of control shows the field.
    StoreAndSend(PartField::Shape, ShownSoundValue(PartField::Shape));
}

void TFrmAkai::knToneValueChange(QObject *) {
    StoreAndSend(PartField::Tone, ShownSoundValue(PartField::Tone));
}

void TFrmAkai::knSpecialValueChange(QObject *) {
    StoreAndSend(PartField::Special, ShownSoundValue(PartField::Special));
}

void TFrmAkai::sePortaChange(QObject *) {
    if (const std::optional<int> time = RangeValue(*m_sound->sePorta))
        StoreAndSend(PartField::PortaTime, *time);
}

void TFrmAkai::buPortaClick(QObject *) {
    const bool on = m_sound->buPorta->isChecked();
    // The time field is usable only while the switch is on; its stored time is not touched here.
    m_sound->sePorta->setEnabled(on);
    StoreAndSend(PartField::PortaSwitch, on ? PartRange::PortaSwitchOn : PartRange::PortaSwitchOff);
}

void TFrmAkai::sePitchSensChange(QObject *) {
    // The spin edit is read directly, not through ShownSoundValue, because RangeValue has to see
    // its text and limits to reject an unfinished number.
    if (const std::optional<int> range = RangeValue(SoundSpinEdit(PartField::PitchSens)))
        StoreAndSend(PartField::PitchSens, *range);
}

void TFrmAkai::knFineValueChange(QObject *) {
    StoreAndSend(PartField::Fine, ShownSoundValue(PartField::Fine));
}

void TFrmAkai::knCoarseValueChange(QObject *) {
    StoreAndSend(PartField::Coarse, ShownSoundValue(PartField::Coarse));
}

void TFrmAkai::knAttackValueChange(QObject *) {
    StoreAndSend(PartField::Attack, ShownSoundValue(PartField::Attack));
}

void TFrmAkai::knDecayValueChange(QObject *) {
    StoreAndSend(PartField::Decay, ShownSoundValue(PartField::Decay));
}

void TFrmAkai::knReleaseValueChange(QObject *) {
    StoreAndSend(PartField::Release, ShownSoundValue(PartField::Release));
}

void TFrmAkai::knRateValueChange(QObject *) {
    StoreAndSend(PartField::Rate, ShownSoundValue(PartField::Rate));
}

void TFrmAkai::knDepthValueChange(QObject *) {
    StoreAndSend(PartField::Depth, ShownSoundValue(PartField::Depth));
}

void TFrmAkai::knDelayValueChange(QObject *) {
    StoreAndSend(PartField::Delay, ShownSoundValue(PartField::Delay));
}

void TFrmAkai::knCutOffValueChange(QObject *) {
    StoreAndSend(PartField::CutOff, ShownSoundValue(PartField::CutOff));
}

void TFrmAkai::knResoValueChange(QObject *) {
    StoreAndSend(PartField::Resonance, ShownSoundValue(PartField::Resonance));
}

void TFrmAkai::knMasterValueChange(QObject *) {
    // Module settings belong to no part, so they go through SetSetting without a slot.
    m_model.SetSetting(TModuleValue::MasterVolume, m_module->knMaster->Value());
}

void TFrmAkai::buReverbClick(QObject *) {
    m_model.SetSetting(TModuleValue::ReverbOn, m_module->buReverb->isChecked() ? 1 : 0);
}

void TFrmAkai::cbRevTypeChange(QObject *) {
    // The position in the list is itself the stored value, so reordering the entries would change
    // what each one selects.
    m_model.SetSetting(TModuleValue::ReverbType, m_module->cbRevType->currentIndex());
}

void TFrmAkai::mnQuitClick(QObject *) {
    QApplication::quit();
}

// The about window comes with its own unit; until then the entry shows nothing.
void TFrmAkai::mnAboutClick(QObject *) {
    if (m_aboutWindow != nullptr)
        m_aboutWindow->ShowModal();
}
