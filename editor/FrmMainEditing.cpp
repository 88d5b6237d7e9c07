#include "editor/FrmMain.h"

#include "about/AkaiAbout.h"
#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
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

constexpr QRgb UnselectedPartColour = qRgb(128, 128, 128);
constexpr QRgb SelectedPartColour = qRgb(128, 0, 0);
constexpr QRgb SoundingMuteColour = qRgb(0, 255, 255);
constexpr QRgb MutedMuteColour = qRgb(255, 0, 0);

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
    explicit TFlagHold(bool &flag) : m_flag(flag), m_former(flag) { m_flag = true; }
    ~TFlagHold() { m_flag = m_former; }
    TFlagHold(const TFlagHold &) = delete;
    TFlagHold &operator=(const TFlagHold &) = delete;

private:
    bool &m_flag;
    bool m_former;
};

int Truncated(double value) {
    return static_cast<int>(std::trunc(value));
}

// A spin edit reports every text change, so a number typed on the way to another one is
// reported too. Only a number within the field's range is a value; leaving the field brings
// any other back into the range and reports that.
std::optional<int> RangeValue(const TSpinEdit &spin) {
    if (spin.Text().isEmpty() || spin.Value() < spin.Minimum() || spin.Value() > spin.Maximum())
        return std::nullopt;
    return Truncated(spin.Value());
}

int Wrapped(int value, int minimum, int maximum) {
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
    if (sender == nullptr || sender == this)
        return std::nullopt;
    const auto *cell = qobject_cast<const TPanel *>(sender);
    if (cell == nullptr || cell->Tag() < 0 || cell->Tag() >= TPartSlotTable::PartCount)
        return std::nullopt;
    return cell->Tag();
}

TPanel *TFrmAkai::StripCell(const std::array<TPanel *, TPartSlotTable::PartCount> &cells,
                            const TSgPart &part) {
    const int row = part.Get(PartField::Index);
    if (row < 0 || row >= TPartSlotTable::PartCount)
        return nullptr;
    return cells[static_cast<std::size_t>(row)];
}

std::array<std::pair<TDrumField, TKnob *>, 4> TFrmAkai::DrumKnobs() const {
    return {{
        {TDrumField::Pitch, knDrPitch},
        {TDrumField::Volume, knDrVol},
        {TDrumField::Pan, knDrPan},
        {TDrumField::ReverbSend, knDrRev},
    }};
}

void TFrmAkai::UpdateGroups() {
    const bool drums = ActivePart().Get(PartField::DrumMode) != 0;
    const bool multi = MultiMode();

    gbDrums->setVisible(drums);
    for (QGroupBox *group : {gbController, gbTuning, gbLFO, gbEnvelope, gbFilter})
        group->setVisible(!drums);
    for (QWidget *control : std::initializer_list<QWidget *>{knReverb, meReverb, seProgNr, seBank})
        control->setEnabled(!drums);

    const QRect lowest = (drums ? gbDrums : gbEnvelope)->geometry();
    const QRect rightmost = (multi ? gbAllParts : gbModule)->geometry();
    const QSize client(rightmost.x() + rightmost.width() + ClientMargin,
                       lowest.y() + lowest.height() + ClientMargin);
    SetClientSize(client.width(), client.height());
    gbAllParts->setVisible(multi);
    // The logo group shows only where it fits whole: its title or frame cut off at the
    // window's edge looks like a fault.
    gbWhat->setVisible(QRect(QPoint(0, 0), client).contains(gbWhat->geometry()));
}

// A toggle button is down for any value but 0.
void TFrmAkai::ShowSoundValue(const TSoundControl &control, int value) {
    const TFlagHold updating(m_updating);
    if (auto *knob = qobject_cast<TKnob *>(control.Control))
        knob->SetValue(value);
    else if (auto *spin = qobject_cast<TSpinEdit *>(control.Control))
        spin->SetValue(value);
    else if (auto *button = qobject_cast<QAbstractButton *>(control.Control))
        button->setChecked(value != 0);
    if (control.Control == buPorta)
        sePorta->setEnabled(buPorta->isChecked());
}

void TFrmAkai::ShowPart(const TSgPart &part) {
    const TFlagHold updating(m_updating);
    ShowChannel(part);
    ShowProgram(part);
    ShowLevel(part);
    ShowReverb(part);
    ShowDrumMode(part);
    for (const TSoundControl &control : m_soundControls)
        ShowSoundValue(control, part.Get(control.Parameter->Field));
    if (part.Get(PartField::DrumMode) != 0) {
        seDrNote->SetValue(part.Get(PartField::DrumNote));
        ShowDrumEntry(part, CurrentDrumNote);
    } else {
        laNote->setText(AkaiData::NoteLabel(part.Get(PartField::DrumNote)));
    }
}

void TFrmAkai::ShowActivePart() {
    UpdateGroups();
    ShowPart(ActivePart());
}

void TFrmAkai::ShowStripRow(int row) {
    const TSgPart &part = m_model.Part(row);
    const bool muted = part.Get(PartField::Muted) != 0;
    if (TPanel *mute = StripCell(paMute, part))
        mute->SetFontColor(muted ? MutedMuteColour : SoundingMuteColour);
    if (TPanel *channel = StripCell(paChan, part))
        channel->SetCaption(QString::number(part.Get(PartField::Channel) + ShownOffset));
    if (TPanel *level = StripCell(paLevel, part))
        level->SetCaption(QString::number(part.Get(PartField::Level)));
    if (TPanel *program = StripCell(paProg, part))
        program->SetCaption(AkaiData::ProgramCellCaption(part));
}

void TFrmAkai::ShowChannel(const TSgPart &part) {
    const bool muted = part.Get(PartField::Muted) != 0;
    if (TPanel *mute = StripCell(paMute, part))
        mute->SetFontColor(muted ? MutedMuteColour : SoundingMuteColour);
    if (TPanel *channel = StripCell(paChan, part))
        channel->SetCaption(QString::number(part.Get(PartField::Channel) + ShownOffset));
    PassThroughChannelChanged();

    TFlagHold updating(m_updating);
    seChannel->SetValue(ActivePart().Get(PartField::Channel) + ShownOffset);
}

void TFrmAkai::ShowLevel(const TSgPart &part) {
    if (TPanel *level = StripCell(paLevel, part))
        level->SetCaption(QString::number(part.Get(PartField::Level)));

    TFlagHold updating(m_updating);
    knLevel->SetValue(ActivePart().Get(PartField::Level));
}

void TFrmAkai::ShowReverb(const TSgPart &part) {
    if (&part != &ActivePart())
        return;
    TFlagHold updating(m_updating);
    knReverb->SetValue(part.Get(PartField::ReverbSend));
}

void TFrmAkai::ShowProgram(const TSgPart &part) {
    if (TPanel *program = StripCell(paProg, part))
        program->SetCaption(AkaiData::ProgramCellCaption(part));

    if (part.Get(PartField::DrumMode) == 0) {
        TFlagHold updating(m_updating);
        seBank->SetValue(ActivePart().Get(PartField::Bank));
        seProgNr->SetValue(ActivePart().Get(PartField::Program) + ShownOffset);
    }
    ShowDrumMode(ActivePart());
}

void TFrmAkai::ShowDrumMode(const TSgPart &part) {
    TFlagHold updating(m_updating);
    cbDrum1->setChecked(part.Get(PartField::DrumMode) == 1);
    cbDrum2->setChecked(part.Get(PartField::DrumMode) == 2);
}

void TFrmAkai::ShowDrumEntry(const TSgPart &part, int note) {
    if (note == CurrentDrumNote)
        note = part.Get(PartField::DrumNote);
    if (TParameterCatalogue::HasDrumNrpns(part, note)) {
        const TFlagHold updating(m_updating);
        const int kit = part.Get(PartField::DrumMode);
        for (const auto &[field, knob] : DrumKnobs())
            knob->SetValue(part.GetDrum(kit, note, field));
    }
    laNote->setText(AkaiData::NoteLabel(note));
}

void TFrmAkai::ShowDrumNote(const TSgPart &part) {
    const int kit = part.Get(PartField::DrumMode);
    const int note = part.Get(PartField::DrumNote);
    if (kit != 0) {
        const TFlagHold updating(m_updating);
        // A note typed on the way to another one stays as it is typed.
        if (seDrNote->Value() != note)
            seDrNote->SetValue(note);
        if (note >= TSgPart::FirstDrumNote && note <= TSgPart::LastDrumNote)
            for (const auto &[field, knob] : DrumKnobs())
                knob->SetValue(part.GetDrum(kit, note, field));
    }
    laNote->setText(AkaiData::NoteLabel(note));
}

void TFrmAkai::PartChanged(const TPartNotice &notice) {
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
        ShowProgram(part);
        UpdateGroups();
        if (active)
            ShowDrumEntry(part, CurrentDrumNote);
        return;
    case TPartChange::SoundParameter:
        if (active) {
            const TSoundParameter &parameter = TParameterCatalogue::SoundParameterOf(notice.Field);
            ShowSoundValue(SoundControlOf(parameter), part.Get(parameter.Field));
        }
        return;
    case TPartChange::DrumNote:
        if (active)
            ShowDrumNote(part);
        return;
    case TPartChange::DrumEntry:
        if (active && notice.DrumNote == part.Get(PartField::DrumNote))
            ShowDrumEntry(part, notice.DrumNote);
        return;
    case TPartChange::Whole:
        if (notice.Slot < TPartSlotTable::PartCount)
            ShowStripRow(notice.Slot);
        if (active)
            ShowActivePart();
        return;
    }
}

void TFrmAkai::ActivePartChanged() {
    for (TPanel *cell : paPart)
        cell->SetColor(UnselectedPartColour);
    paPart[static_cast<std::size_t>(m_model.ActivePartIndex())]->SetColor(SelectedPartColour);
    ShowActivePart();
    PassThroughChannelChanged();
}

void TFrmAkai::ModuleSettingChanged(TModuleValue) {
    ShowModuleSettings();
    UpdateGroups();
}

void TFrmAkai::ShowModuleSettings() {
    const TFlagHold updating(m_updating);
    buMulti->setChecked(m_model.MultiMode());
    cbRevType->setCurrentIndex(m_model.ReverbType());
    buReverb->setChecked(m_model.ReverbOn());
    knMaster->SetValue(m_model.MasterVolume());
}

void TFrmAkai::SetupReplaced() {
    ShowModuleSettings();
    for (int row = 0; row < TPartSlotTable::PartCount; ++row)
        ShowStripRow(row);
    ActivePartChanged();
}

void TFrmAkai::StoreAndSend(TPartField field, int value) {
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
    m_model.SetPartValue(*row, PartField::Muted, part.Get(PartField::Muted) != 0 ? 0 : 1);
}

void TFrmAkai::paChannelMouseDown(QObject *sender, Qt::MouseButton button) {
    const std::optional<int> row = StripRowOf(sender);
    if (!row)
        return;
    const TSgPart &part = m_model.Part(*row);
    m_model.SetPartValue(*row, PartField::Channel,
                         Wrapped(part.Get(PartField::Channel) + StepOf(button),
                                 Truncated(seChannel->Minimum()) - ShownOffset,
                                 Truncated(seChannel->Maximum()) - ShownOffset));
}

void TFrmAkai::paLevelMouseDown(QObject *sender, Qt::MouseButton button) {
    const std::optional<int> row = StripRowOf(sender);
    if (!row)
        return;
    const TSgPart &part = m_model.Part(*row);
    m_model.SetPartValue(*row, PartField::Level,
                         Wrapped(part.Get(PartField::Level) + StepOf(button), knLevel->Minimum(),
                                 knLevel->Maximum()));
}

void TFrmAkai::paProgClick(QObject *sender) {
    const std::optional<int> row = StripRowOf(sender);
    if (!row)
        return;
    m_popUpSlot = *row;
    const TPanel *cell = paProg[static_cast<std::size_t>(*row)];
    pmProgram->popup(cell->mapToGlobal(QPoint(PopUpLeft, cell->height() / 2)));
}

void TFrmAkai::SetPrgByMenu(QObject *sender) {
    if (m_popUpSlot < 0)
        return;
    const auto *item = qobject_cast<const QAction *>(sender);
    const int tag = item != nullptr ? item->data().toInt() : AkaiData::NoTag;
    if (tag <= AkaiData::NoTag)
        return;
    if (!AkaiData::DecodeTag(tag))
        return;
    // Forgotten before anything is sent, so that no later choice reaches it without a new opening.
    m_model.ApplyProgramTag(std::exchange(m_popUpSlot, -1), tag);
}

void TFrmAkai::buMultiClick(QObject *) {
    m_model.SetSetting(TModuleValue::MultiMode, buMulti->isChecked() ? 1 : 0);
}

void TFrmAkai::ApplyMultiMode() {
    m_model.SetActiveSlot(m_model.ModeSlot());
    m_sender->SendActivePart();
}

void TFrmAkai::cbDrumModeClick(QObject *sender) {
    if (m_updating)
        return;
    int mode = 0;
    // The other box is unchecked without reporting it, so its handler does not run for it.
    if (sender == cbDrum1) {
        const QSignalBlocker detached(cbDrum2);
        cbDrum2->setChecked(false);
        mode = cbDrum1->isChecked() ? 1 : 0;
    } else if (sender == cbDrum2) {
        const QSignalBlocker detached(cbDrum1);
        cbDrum1->setChecked(false);
        mode = cbDrum2->isChecked() ? 2 : 0;
    } else {
        return;
    }
    // A melodic part keeps its stored drum note as it is; once a drum part, it is shown.
    m_model.SetPartValue(m_model.ActiveSlot(), PartField::DrumMode, mode);
}

void TFrmAkai::seDrNoteChange(QObject *) {
    if (ActivePart().Get(PartField::DrumMode) != 0)
        m_model.SetPartValue(m_model.ActiveSlot(), PartField::DrumNote,
                             Truncated(seDrNote->Value()));
    else
        laNote->setText(AkaiData::NoteLabel(ActivePart().Get(PartField::DrumNote)));
}

void TFrmAkai::knDrumValueChange(QObject *) {
    if (ActivePart().Get(PartField::DrumMode) != 0)
        m_model.SetDrumEntry(
            m_model.ActiveSlot(), ActivePart().Get(PartField::DrumNote),
            {knDrPitch->Value(), knDrVol->Value(), knDrPan->Value(), knDrRev->Value()});
}

void TFrmAkai::seChannelChange(QObject *) {
    if (const std::optional<int> shown = RangeValue(*seChannel))
        StoreAndSend(PartField::Channel, *shown - ShownOffset);
}

void TFrmAkai::seBankChange(QObject *) {
    if (const std::optional<int> bank = RangeValue(*seBank))
        StoreAndSend(PartField::Bank, *bank);
}

void TFrmAkai::seProgNrChange(QObject *) {
    if (const std::optional<int> shown = RangeValue(*seProgNr))
        StoreAndSend(PartField::Program, *shown - ShownOffset);
}

void TFrmAkai::knLevelValueChange(QObject *) {
    StoreAndSend(PartField::Level, knLevel->Value());
}

void TFrmAkai::knReverbValueChange(QObject *) {
    StoreAndSend(PartField::ReverbSend, knReverb->Value());
}

void TFrmAkai::knShapeValueChange(QObject *) {
    StoreAndSend(PartField::Shape, knShape->Value());
}

void TFrmAkai::knToneValueChange(QObject *) {
    StoreAndSend(PartField::Tone, knTone->Value());
}

void TFrmAkai::knSpecialValueChange(QObject *) {
    StoreAndSend(PartField::Special, knSpecial->Value());
}

void TFrmAkai::sePortaChange(QObject *) {
    if (const std::optional<int> time = RangeValue(*sePorta))
        StoreAndSend(PartField::PortaTime, *time);
}

void TFrmAkai::buPortaClick(QObject *) {
    const bool on = buPorta->isChecked();
    sePorta->setEnabled(on);
    StoreAndSend(PartField::PortaSwitch, on ? PartRange::PortaSwitchOn : PartRange::PortaSwitchOff);
}

void TFrmAkai::sePitchSensChange(QObject *) {
    if (const std::optional<int> range = RangeValue(*sePitchSens))
        StoreAndSend(PartField::PitchSens, *range);
}

void TFrmAkai::knFineValueChange(QObject *) {
    StoreAndSend(PartField::Fine, knFine->Value());
}

void TFrmAkai::knCoarseValueChange(QObject *) {
    StoreAndSend(PartField::Coarse, knCoarse->Value());
}

void TFrmAkai::knAttackValueChange(QObject *) {
    StoreAndSend(PartField::Attack, knAttack->Value());
}

void TFrmAkai::knDecayValueChange(QObject *) {
    StoreAndSend(PartField::Decay, knDecay->Value());
}

void TFrmAkai::knReleaseValueChange(QObject *) {
    StoreAndSend(PartField::Release, knRelease->Value());
}

void TFrmAkai::knRateValueChange(QObject *) {
    StoreAndSend(PartField::Rate, knRate->Value());
}

void TFrmAkai::knDepthValueChange(QObject *) {
    StoreAndSend(PartField::Depth, knDepth->Value());
}

void TFrmAkai::knDelayValueChange(QObject *) {
    StoreAndSend(PartField::Delay, knDelay->Value());
}

void TFrmAkai::knCutOffValueChange(QObject *) {
    StoreAndSend(PartField::CutOff, knCutOff->Value());
}

void TFrmAkai::knResoValueChange(QObject *) {
    StoreAndSend(PartField::Resonance, knReso->Value());
}

void TFrmAkai::knMasterValueChange(QObject *) {
    m_model.SetSetting(TModuleValue::MasterVolume, knMaster->Value());
}

void TFrmAkai::buReverbClick(QObject *) {
    m_model.SetSetting(TModuleValue::ReverbOn, buReverb->isChecked() ? 1 : 0);
}

void TFrmAkai::cbRevTypeChange(QObject *) {
    m_model.SetSetting(TModuleValue::ReverbType, cbRevType->currentIndex());
}

void TFrmAkai::mnQuitClick(QObject *) {
    QApplication::quit();
}

// The about window comes with its own unit; until then the entry shows nothing.
void TFrmAkai::mnAboutClick(QObject *) {
    if (m_aboutWindow != nullptr)
        m_aboutWindow->ShowModal();
}
