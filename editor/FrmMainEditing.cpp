#include "editor/FrmMain.h"

#include "about/AkaiAbout.h"
#include "app/StartUpAndShutdown.h"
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

void ClampField(TSgPart &part, TPartField field, int minimum, int maximum) {
    part.Set(field, std::clamp(part.Get(field), minimum, maximum));
}

// A field held lower by shownOffset than the spin edit that shows it.
void ClampToSpin(TSgPart &part, TPartField field, const TSpinEdit &spin, int shownOffset = 0) {
    ClampField(part, field, Truncated(spin.Minimum()) - shownOffset,
               Truncated(spin.Maximum()) - shownOffset);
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

TPartSlotTable TFrmAkai::DefaultedPartSlots() {
    TPartSlotTable table;
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        table.Default(slot);
    return table;
}

void TFrmAkai::SetActivePartIndex(int index) {
    if (index < 0 || index >= TPartSlotTable::PartCount)
        throw std::out_of_range("Part index " + std::to_string(index) + " is not one of 0..15");
    m_activePartIndex = index;
}

void TFrmAkai::SetActivePart(int slot) {
    m_activePart = &m_parts.Slot(slot);
    PassThroughChannelChanged();
}

bool TFrmAkai::MultiMode() const {
    return buMulti->isChecked();
}

int TFrmAkai::SlotOf(const TSgPart &part) const {
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        if (&m_parts.Slot(slot) == &part)
            return slot;
    throw std::invalid_argument("The part shown is not a record of the part slot table");
}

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

// Loads the part into the controls in the order that the catalogue sends a whole part. Each
// sound control is set under the updating guard, so its own change report is no edit; the run
// of its handler that follows stores and sends it once. The controls of one group
// that follow each other are set before their handlers run, the knobs apart from the others.
class TFrmAkai::TLoadSteps final : public TPartSteps {
public:
    TLoadSteps(TFrmAkai &window, TSgPart &part) : m_window(window), m_part(part) {}

    void PartChannel() override { m_window.ShowChannel(m_part); }
    void Program() override { m_window.ShowProgram(m_part); }
    void PartLevel() override { m_window.ShowLevel(m_part); }
    void ReverbSend() override {
        m_window.ShowReverb(m_part);
        // The drum boxes already show the part's drum mode: set again, they raise no click.
        m_window.ShowDrumMode(m_part);
    }
    void SoundParameter(const TSoundParameter &parameter) override {
        const TSoundControl &control = m_window.SoundControlOf(parameter);
        if (!m_set.empty() && !SetTogether(*m_set.back(), control))
            RunHandlersOfSet();
        {
            TFlagHold updating(m_window.m_updating);
            ShowSoundValue(control, m_part.Get(parameter.Field));
        }
        m_set.push_back(&control);
    }
    void DrumNote(int note) override { m_window.DrumEntry(m_part, note, false); }
    void CurrentDrumNote() override {
        {
            TFlagHold updating(m_window.m_updating);
            m_window.seDrNote->SetValue(m_part.Get(PartField::DrumNote));
        }
        m_window.seDrNoteChange(m_window.seDrNote);
    }

    void RunHandlersOfSet() {
        for (const TSoundControl *control : std::exchange(m_set, {}))
            (m_window.*control->Handler)(control->Control);
    }

private:
    static bool IsKnob(const QWidget *control) {
        return qobject_cast<const TKnob *>(control) != nullptr;
    }
    static bool SetTogether(const TSoundControl &a, const TSoundControl &b) {
        return a.Control->parentWidget() == b.Control->parentWidget() &&
               IsKnob(a.Control) == IsKnob(b.Control);
    }

    TFrmAkai &m_window;
    TSgPart &m_part;
    // Controls set whose handlers are still to run.
    std::vector<const TSoundControl *> m_set;
};

// A toggle button is down for any value but 0.
void TFrmAkai::ShowSoundValue(const TSoundControl &control, int value) {
    if (auto *knob = qobject_cast<TKnob *>(control.Control))
        knob->SetValue(value);
    else if (auto *spin = qobject_cast<TSpinEdit *>(control.Control))
        spin->SetValue(value);
    else if (auto *button = qobject_cast<QAbstractButton *>(control.Control))
        button->setChecked(value != 0);
}

void TFrmAkai::ShowPart(TSgPart &part) {
    PartRange::BringIntoRange(part, SlotOf(part));

    struct TRestore {
        TFrmAkai &Window;
        TSgPart *Active;
        ~TRestore() {
            Window.m_activePart = Active;
            Window.m_updating = false;
            --Window.m_partsBeingShown;
            Window.PassThroughChannelChanged();
        }
    } restore{*this, m_activePart};
    if (m_partsBeingShown++ == 0)
        m_playedPart = m_activePart;
    m_updating = false;
    m_activePart = &part;

    UpdateGroups();
    TLoadSteps steps(*this, part);
    TParameterCatalogue::WalkPart(part, steps);
    steps.RunHandlersOfSet();
}

void TFrmAkai::ShowActivePart() {
    ShowPart(ActivePart());
}

void TFrmAkai::ShowChannel(TSgPart &part) {
    const bool muted = part.Get(PartField::Muted) != 0;
    if (TPanel *mute = StripCell(paMute, part))
        mute->SetFontColor(muted ? MutedMuteColour : SoundingMuteColour);
    if (TPanel *channel = StripCell(paChan, part))
        channel->SetCaption(QString::number(part.Get(PartField::Channel) + ShownOffset));
    PassThroughChannelChanged();
    m_catalogue.SendPartChannel(part);

    TFlagHold updating(m_updating);
    seChannel->SetValue(ActivePart().Get(PartField::Channel) + ShownOffset);
}

void TFrmAkai::ShowLevel(TSgPart &part) {
    if (TPanel *level = StripCell(paLevel, part))
        level->SetCaption(QString::number(part.Get(PartField::Level)));
    m_catalogue.SendPartLevel(part);

    TFlagHold updating(m_updating);
    knLevel->SetValue(ActivePart().Get(PartField::Level));
}

void TFrmAkai::ShowReverb(TSgPart &part) {
    m_catalogue.SendReverbSend(part);

    TFlagHold updating(m_updating);
    knReverb->SetValue(part.Get(PartField::ReverbSend));
}

void TFrmAkai::ShowProgram(TSgPart &part) {
    if (TPanel *program = StripCell(paProg, part))
        program->SetCaption(AkaiData::ProgramCellCaption(part));
    m_catalogue.SendProgram(part, MultiMode());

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

void TFrmAkai::DrumEntry(TSgPart &part, int note, bool store) {
    if (m_drumEditorBusy)
        return;
    TFlagHold busy(m_drumEditorBusy);

    if (note == CurrentDrumNote)
        note = part.Get(PartField::DrumNote);
    if (TParameterCatalogue::HasDrumNrpns(part, note)) {
        const int kit = part.Get(PartField::DrumMode);
        if (store) {
            part.SetDrum(kit, note, TDrumField::Pitch, knDrPitch->Value());
            part.SetDrum(kit, note, TDrumField::Volume, knDrVol->Value());
            part.SetDrum(kit, note, TDrumField::Pan, knDrPan->Value());
            part.SetDrum(kit, note, TDrumField::ReverbSend, knDrRev->Value());
        } else {
            // An entry of the kit that was not in use when the part was loaded may hold
            // stored values outside the knobs' ranges.
            PartRange::ClampDrumEntry(part, kit, note);
            knDrPitch->SetValue(part.GetDrum(kit, note, TDrumField::Pitch));
            knDrVol->SetValue(part.GetDrum(kit, note, TDrumField::Volume));
            knDrPan->SetValue(part.GetDrum(kit, note, TDrumField::Pan));
            knDrRev->SetValue(part.GetDrum(kit, note, TDrumField::ReverbSend));
        }
        m_catalogue.SendDrumNote(part, note);
    }
    laNote->setText(AkaiData::NoteLabel(note));
}

void TFrmAkai::StoreAndSend(TPartField field, int value) {
    ActivePart().Set(field, value);
    m_catalogue.SendSoundParameter(ActivePart(), field);
}

void TFrmAkai::paPartChange(QObject *sender) {
    for (TPanel *cell : paPart)
        cell->SetColor(UnselectedPartColour);
    const std::optional<int> row = StripRowOf(sender);
    if (row)
        m_activePartIndex = *row;
    paPart[static_cast<std::size_t>(m_activePartIndex)]->SetColor(SelectedPartColour);
    if (m_windowReady) {
        m_activePart = &m_parts.Slot(m_activePartIndex);
        PassThroughChannelChanged();
    }
    if (row)
        ShowActivePart();
}

void TFrmAkai::paMuteClick(QObject *sender) {
    const std::optional<int> row = StripRowOf(sender);
    if (!row)
        return;
    TSgPart &part = m_parts.Slot(*row);
    part.Set(PartField::Muted, part.Get(PartField::Muted) != 0 ? 0 : 1);
    ShowChannel(part);
}

void TFrmAkai::paChannelMouseDown(QObject *sender, Qt::MouseButton button) {
    const std::optional<int> row = StripRowOf(sender);
    if (!row)
        return;
    TSgPart &part = m_parts.Slot(*row);
    part.Set(PartField::Channel, Wrapped(part.Get(PartField::Channel) + StepOf(button),
                                         Truncated(seChannel->Minimum()) - ShownOffset,
                                         Truncated(seChannel->Maximum()) - ShownOffset));
    ShowChannel(part);
}

void TFrmAkai::paLevelMouseDown(QObject *sender, Qt::MouseButton button) {
    const std::optional<int> row = StripRowOf(sender);
    if (!row)
        return;
    TSgPart &part = m_parts.Slot(*row);
    part.Set(PartField::Level, Wrapped(part.Get(PartField::Level) + StepOf(button),
                                       knLevel->Minimum(), knLevel->Maximum()));
    ShowLevel(part);
}

void TFrmAkai::paProgClick(QObject *sender) {
    const std::optional<int> row = StripRowOf(sender);
    if (!row)
        return;
    m_popUpTarget = &m_parts.Slot(*row);
    const TPanel *cell = paProg[static_cast<std::size_t>(*row)];
    pmProgram->popup(cell->mapToGlobal(QPoint(PopUpLeft, cell->height() / 2)));
}

void TFrmAkai::SetPrgByMenu(QObject *sender) {
    if (m_popUpTarget == nullptr)
        return;
    const auto *item = qobject_cast<const QAction *>(sender);
    const int tag = item != nullptr ? item->data().toInt() : AkaiData::NoTag;
    if (tag <= AkaiData::NoTag)
        return;
    TSgPart &target = *m_popUpTarget;
    if (!AkaiData::ApplyTag(tag, target))
        return;
    // Forgotten before anything is sent, so that no later choice reaches it without a new opening.
    m_popUpTarget = nullptr;
    ShowProgram(target);
}

void TFrmAkai::buMultiClick(QObject *) {
    m_startUp->SendModeSwitch();
}

void TFrmAkai::ApplyMultiMode() {
    const bool multi = MultiMode();
    m_activePart = &m_parts.Slot(multi ? m_activePartIndex : TPartSlotTable::SingleModeSlot);
    gbAllParts->setVisible(multi);
    ShowActivePart();
    UpdateGroups();
}

void TFrmAkai::cbDrumModeClick(QObject *sender) {
    if (m_updating)
        return;
    TSgPart &part = ActivePart();
    // The other box is unchecked without reporting it, so its handler does not run for it.
    if (sender == cbDrum1) {
        const QSignalBlocker detached(cbDrum2);
        cbDrum2->setChecked(false);
        part.Set(PartField::DrumMode, cbDrum1->isChecked() ? 1 : 0);
    } else if (sender == cbDrum2) {
        const QSignalBlocker detached(cbDrum1);
        cbDrum1->setChecked(false);
        part.Set(PartField::DrumMode, cbDrum2->isChecked() ? 2 : 0);
    }
    // A melodic part keeps its stored drum note as it is; once a drum part, it is shown.
    if (part.Get(PartField::DrumMode) != 0)
        ClampToSpin(part, PartField::DrumNote, *seDrNote);
    ShowDrumModeChange(part);
}

void TFrmAkai::ShowDrumModeChange(TSgPart &part) {
    ShowProgram(part);
    UpdateGroups();
    DrumEntry(part, CurrentDrumNote, false);
}

void TFrmAkai::seDrNoteChange(QObject *) {
    TSgPart &part = ActivePart();
    const int kit = part.Get(PartField::DrumMode);
    if (kit != 0) {
        part.Set(PartField::DrumNote, Truncated(seDrNote->Value()));
        const int note = part.Get(PartField::DrumNote);
        if (note >= TSgPart::FirstDrumNote && note <= TSgPart::LastDrumNote) {
            TFlagHold busy(m_drumEditorBusy);
            knDrPitch->SetValue(part.GetDrum(kit, note, TDrumField::Pitch));
            knDrVol->SetValue(part.GetDrum(kit, note, TDrumField::Volume));
            knDrPan->SetValue(part.GetDrum(kit, note, TDrumField::Pan));
            knDrRev->SetValue(part.GetDrum(kit, note, TDrumField::ReverbSend));
        }
        knDrumValueChange(seDrNote);
    }
    laNote->setText(AkaiData::NoteLabel(ActivePart().Get(PartField::DrumNote)));
}

void TFrmAkai::knDrumValueChange(QObject *) {
    if (ActivePart().Get(PartField::DrumMode) != 0)
        DrumEntry(ActivePart(), CurrentDrumNote, true);
}

void TFrmAkai::seChannelChange(QObject *) {
    const std::optional<int> shown = RangeValue(*seChannel);
    if (!shown)
        return;
    ActivePart().Set(PartField::Channel, *shown - ShownOffset);
    ShowChannel(ActivePart());
}

void TFrmAkai::seBankChange(QObject *) {
    const std::optional<int> bank = RangeValue(*seBank);
    if (!bank)
        return;
    ActivePart().Set(PartField::Bank, *bank);
    ShowProgram(ActivePart());
}

void TFrmAkai::seProgNrChange(QObject *) {
    const std::optional<int> shown = RangeValue(*seProgNr);
    if (!shown)
        return;
    ActivePart().Set(PartField::Program, *shown - ShownOffset);
    ShowProgram(ActivePart());
}

void TFrmAkai::knLevelValueChange(QObject *) {
    ActivePart().Set(PartField::Level, knLevel->Value());
    ShowLevel(ActivePart());
}

void TFrmAkai::knReverbValueChange(QObject *) {
    ActivePart().Set(PartField::ReverbSend, knReverb->Value());
    ShowReverb(ActivePart());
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
    m_catalogue.SendMasterVolume(knMaster->Value());
}

void TFrmAkai::buReverbClick(QObject *) {
    m_catalogue.SendReverbSwitch(buReverb->isChecked());
}

void TFrmAkai::cbRevTypeChange(QObject *) {
    if (cbRevType->currentIndex() >= 0)
        m_catalogue.SendReverbType(cbRevType->currentIndex());
}

void TFrmAkai::mnQuitClick(QObject *) {
    QApplication::quit();
}

// The about window comes with its own unit; until then the entry shows nothing.
void TFrmAkai::mnAboutClick(QObject *) {
    if (m_aboutWindow != nullptr)
        m_aboutWindow->ShowModal();
}
