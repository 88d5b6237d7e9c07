/*
 * Builds the controls of the active part group and copies a part's fields into them. Each editing
 * control gets its handler from TControlEvents under its own object name, so edits leave through
 * there, while the Show methods only read the part and set the controls.
 */
#include "editor/ActivePartPanel.h"

#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/SpinEdit.h"
#include "editor/ControlEvents.h"
#include "editor/ControlFactory.h"
#include "module/SgPart.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace ControlFactory;

namespace {

// Channel and program are shown one higher than they are held.
constexpr int ShownOffset = 1;

} // namespace

TActivePartPanel::TActivePartPanel(QWidget *parent, TControlEvents &events)
    : TGroupBox(QStringLiteral(" Active Part Settings"), parent) {
    MakeGroup(*this, "gbActive", {6, 90, 309, 81});
    seChannel = SpinEdit(this, "seChannel", 2, {8, 16}, events.Change("seChannel"));
    seBank = SpinEdit(this, "seBank", 1, {55, 16}, events.Change("seBank"));
    seProgNr = SpinEdit(this, "seProgNr", 3, {102, 16}, events.Change("seProgNr"));
    knReverb = KnobWithDisplay(this, "knReverb", "meReverb", {152, 16}, events.Change("knReverb"));
    // KnobWithDisplay hands back the knob alone, so its display is looked up by the object name
    // given one line above; the two names must match, or the pointer is null.
    meReverb = findChild<QLineEdit *>(QStringLiteral("meReverb"));
    knLevel = KnobWithDisplay(this, "knLevel", "meLevel", {185, 16}, events.Change("knLevel"));
    meLevel = findChild<QLineEdit *>(QStringLiteral("meLevel"));
    cbDrum1 = CheckBox(this, "cbDrum1", "Drum 1", {232, 14, 60, 18}, events.Change("cbDrum1"));
    cbDrum2 = CheckBox(this, "cbDrum2", "Drum 2", {232, 36, 60, 18}, events.Change("cbDrum2"));
    buResetPart = PushButton(this, "buResetPart", {Glyph("LIGHTNING")}, {{276, 54}, ButtonSize},
                             events.Change("buResetPart"));
    // Created hidden; nothing in this class shows it again.
    buResetPart->hide();
    laChanBankProg =
        Label(this, "laChanBankProg", "Channel    Bank        Program       Reverb   Level",
              {18, 62, 200, 12});
}

void TActivePartPanel::ShowChannel(const TSgPart &part) {
    // A held channel of 0 is shown as 1. TSpinEdit reports values set by the program too, so this
    // can raise a change.
    seChannel->SetValue(part.Get(PartField::Channel) + ShownOffset);
}

void TActivePartPanel::ShowProgram(const TSgPart &part) {
    // Only a melodic part, with drum mode 0, updates these fields. The bank is shown as held, the
    // program one higher.
    if (part.Get(PartField::DrumMode) == 0) {
        seBank->SetValue(part.Get(PartField::Bank));
        seProgNr->SetValue(part.Get(PartField::Program) + ShownOffset);
    }
    ShowDrumMode(part);
}

void TActivePartPanel::ShowLevel(const TSgPart &part) {
    knLevel->SetValue(part.Get(PartField::Level));
}

void TActivePartPanel::ShowReverb(const TSgPart &part) {
    knReverb->SetValue(part.Get(PartField::ReverbSend));
}

void TActivePartPanel::ShowDrumMode(const TSgPart &part) {
    // Mode 0 clears both boxes.
    cbDrum1->setChecked(part.Get(PartField::DrumMode) == 1);
    cbDrum2->setChecked(part.Get(PartField::DrumMode) == 2);
}

void TActivePartPanel::EnableForDrums(bool drums) {
    // The list type is spelled out because the pointers have different classes. The level knob and
    // the channel are left out and stay editable for drums.
    for (QWidget *control : std::initializer_list<QWidget *>{knReverb, meReverb, seProgNr, seBank})
        control->setEnabled(!drums);
}
