/*
 * Drives the editor window as a user would and checks what undo and redo do to the part records,
 * the controls and the messages sent. Each test builds a fixture with its own window, recorded
 * output and folder of set-up files. The large table test takes a row through preparation, edit,
 * undo and redo, and compares the messages and the whole visible state at each stage. The other
 * tests cover where one step ends and the next begins, failed sends, the keys, and the limits of
 * the list of steps. Expected messages are hex text, with "pause" as an entry of its own.
 */
#include "app/SetupFileCommands.h"
#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
#include "harness/DefaultParts.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/PartFields.h"
#include "harness/PartStreams.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "module/SetupFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QWheelEvent>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

using namespace Harness;

namespace {

// P 2, the melodic part of slot 1 on channel index 1, with its defaults; its cut-off data byte
// as given.
QStringList P2Load(const QString &cutOff = QStringLiteral("40")) {
    // The sixth entry is replaced by its position, so this relies on the order in which the
    // harness lists the offsets.
    QStringList offsets = DefaultSoundOffsets("B1");
    // Shape, tone and special, then the cut-off's NRPN: its data entry is the sixth message.
    offsets[5] = "B1 06 " + cutOff;
    // The byte 12 addresses slot 1, as 11 does slot 0 and 13 does slot 2. In the second message
    // the byte before F7 is a checksum: 40 + 12 + 15 + 00 + 19 hex makes 80 hex, so data 01 in
    // place of 00 needs 18 in place of 19.
    return QStringList{"F0 47 10 42 5D 40 12 02 01 F7",
                       "F0 41 10 42 12 40 12 15 00 19 F7",
                       "B1 7B 00",
                       "B1 00 00",
                       "C1 01",
                       "F0 47 10 42 5D 40 12 19 64 F7",
                       "B1 5B 28"}
           << offsets;
}

// An NRPN with its pause, on the status of its control changes.
QStringList Nrpn(const QString &status, const QString &msb, const QString &lsb,
                 const QString &value) {
    // Control changes 63 and 62 hex choose the parameter and 06 carries its value. The offsets are
    // sent with 40 hex as their zero: cut-off 0 goes out as 40 and cut-off 3 as 43.
    return {status + " 63 " + msb, status + " 62 " + lsb, status + " 06 " + value, "pause"};
}

QStringList Rpn(const QString &status, const QString &msb, const QString &lsb,
                const QString &value) {
    // Same form as an NRPN, but chosen by control changes 65 and 64 hex. The bend sensitivity is
    // sent as it is, without the 40 hex added to the offsets: 12 goes out as 0C.
    return {status + " 65 " + msb, status + " 64 " + lsb, status + " 06 " + value, "pause"};
}

// The four drum NRPNs of note 27 on channel index 1, all at 0.
QStringList P2DrumNote27() {
    // The second byte of each parameter number is the note, 27 being 1B hex; the first byte tells
    // the four settings apart.
    return Nrpn("B1", "18", "1B", "40")
           << Nrpn("B1", "1A", "1B", "40") << Nrpn("B1", "1C", "1B", "40")
           << Nrpn("B1", "1D", "1B", "40");
}

const QString Reset = QStringLiteral("F0 47 10 42 5D 40 00 7F 00 F7");
const QString GmSystemOn = QStringLiteral("F0 7E 7F 09 01 F7");
// Levels and volumes are sent as plain numbers: 100 is 64 hex, 90 is 5A hex and 65 is 41 hex. The
// messages for 100 and 65 are searched for in the first-start stream, so they must match its text
// exactly.
const QString P1Level100 = QStringLiteral("F0 47 10 42 5D 40 11 19 64 F7");
const QString P1Level90 = QStringLiteral("F0 47 10 42 5D 40 11 19 5A F7");
const QString Master65 = QStringLiteral("F0 47 10 42 5D 40 00 04 41 F7");
const QString Master90 = QStringLiteral("F0 47 10 42 5D 40 00 04 5A F7");

// The first-start set-up's stream with one message replaced; it occurs once.
QStringList FirstStartStreamWith(const QString &message, const QString &replacement) {
    QStringList stream = FirstStartSetupStream();
    // With no match, indexOf would give -1 and replace would get an invalid index; with two, only
    // the first would change and the expected stream would be wrong. Ending the run shows that the
    // helper no longer fits the stream.
    if (stream.count(message) != 1)
        qFatal("The first-start stream holds %s not once", qPrintable(message));
    stream.replace(stream.indexOf(message), replacement);
    return stream;
}

// Reset all on the first-start set-up: the reset, then every slot and the active part as the
// set-up's stream sends them, without the mode and the module-wide settings.
QStringList ResetAllStream() {
    QStringList stream = FirstStartSetupStream();
    if (stream.takeFirst() != GmSystemOn)
        qFatal("The first-start stream does not begin with its mode");
    // Reverb type 0, reverb on and master volume 65, the values of the first-start set-up. If
    // those defaults change, these texts must change with them, or the run stops here.
    for (const char *setting : {"F0 47 10 42 5D 40 01 30 00 F7", "F0 47 10 42 5D 40 00 06 01 F7",
                                "F0 47 10 42 5D 40 00 04 41 F7"})
        if (!stream.removeOne(QLatin1String(setting)))
            qFatal("The first-start stream has no %s", setting);
    return QStringList{Reset} << stream;
}

// Changes a copy of the first-start set-up, so a row differs from the known stream only in the
// value it names.
TSetup FirstStartSetupWith(const std::function<void(TSetup &)> &change) {
    TSetup setup = FirstStartSetup();
    change(setup);
    return setup;
}

void Wheel(TEditorRig &rig, const QString &name, int notches) {
    auto *knob = rig.Find<TKnob>(name);
    const QPointF at = knob->rect().center();
    for (int n = 0; n < notches; ++n) {
        // An angle delta of 120 is one notch of an ordinary wheel, and a positive one raises the
        // knob by one. The event is sent directly, so the knob has handled it when sendEvent
        // returns.
        QWheelEvent event(at, knob->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(knob, &event);
    }
}

void TypeIntoDisplay(TEditorRig &rig, const QString &name, const QString &keys) {
    auto *display = rig.Find<QLineEdit>(name);
    display->setFocus();
    // With the old text selected, the first key replaces it. Each key then counts as a value of
    // its own: typing 52 over 40 gives 5 and then 52.
    display->selectAll();
    QTest::keyClicks(display, keys);
    QTest::keyClick(display, Qt::Key_Return);
}

// Everything an edit may change: the seventeen records and what the controls show.
QStringList StateOf(TEditorRig &rig) {
    // Control names go in with the values so that a failed comparison shows which control differs.
    // Two lists can be compared because both come from the same window, whose children are listed
    // in the same order.
    QStringList state;
    for (int slot = 0; slot < 17; ++slot)
        state << QString::fromLatin1(
            BlockBytes(rig.Window().PartSlots().Slot(slot).Data()).toHex());
    for (const TKnob *knob : rig.Window().findChildren<TKnob *>())
        state << knob->objectName() + ' ' + QString::number(knob->Value());
    for (const TSpinEdit *spin : rig.Window().findChildren<TSpinEdit *>())
        state << spin->objectName() + ' ' + spin->Text();
    for (const QAbstractButton *button : rig.Window().findChildren<QAbstractButton *>())
        if (button->isCheckable())
            state << button->objectName() + ' ' + (button->isChecked() ? "down" : "up");
    // The reverb type is the only combo box recorded; the choice of output is not part of what an
    // edit changes.
    state << "cbRevType " + QString::number(rig.Find<QComboBox>("cbRevType")->currentIndex());
    return state;
}

// A record field by name, a drum entry's value ("DrumPitch": the pitch of the part's drum
// note in its kit) or a module-wide control.
int ValueOf(TEditorRig &rig, int slot, const QString &field) {
    // The control names are dealt with before the slot is used. Rows for module-wide values can
    // therefore pass slot -1, which would be no valid record further down.
    if (field == QLatin1String("knMaster"))
        return rig.Find<TKnob>(field)->Value();
    if (field == QLatin1String("buReverb") || field == QLatin1String("buMulti"))
        return rig.Find<TGlyphButton>(field)->isChecked() ? 1 : 0;
    if (field == QLatin1String("cbRevType"))
        return rig.Find<QComboBox>(field)->currentIndex();
    const TSgPart &part = rig.Window().PartSlots().Slot(slot);
    // The pitch belongs to a note in a kit, not to the part itself, so the part's current drum
    // mode and drum note decide which entry is read.
    if (field == QLatin1String("DrumPitch"))
        return part.GetDrum(part.Get(PartField::DrumMode), part.Get(PartField::DrumNote),
                            TDrumField::Pitch);
    return part.Get(PartFieldNamed(field));
}

// The window in multi mode with P 2 selected, as at a first start, with the Edit menu's entries
// and set-up files in a folder of its own.
class TFixture {
public:
    TFixture() {
        StartEditing(Rig, true, 1);
        // Stands in for the file dialog. The path is read at the time of each request, so Open
        // only has to set NextPath before it triggers the menu entry.
        Rig.SetupFiles().SetPathSource([this](TSetupFileCommands::TPathKind) { return NextPath; });
        // Opening a file over a changed set-up would otherwise ask the user, with nobody there to
        // answer.
        Rig.SetupFiles().SetUnsavedQuestion(
            [] { return TSetupFileCommands::TUnsavedChoice::Discard; });
        ShownErrors().Errors.clear();
    }

    // Writes the set-up to a new file and opens it through the menu, so the edit takes the user's
    // route. The counter gives each call its own file name, "set-up 1.pultrion" first.
    void Open(const TSetup &setup) {
        NextPath = Dir.filePath(QStringLiteral("set-up %1.pultrion").arg(++m_files));
        SetupFile::Write(NextPath, setup);
        Rig.Find<QAction>("mnOpenSetup")->trigger();
    }

    QTemporaryDir Dir;
    TEditorRig Rig;
    // Initialised from Rig, so both actions must stay declared after it. They are looked up once,
    // before the constructor's body runs.
    QAction *Undo = Rig.Find<QAction>("mnUndo");
    QAction *Redo = Rig.Find<QAction>("mnRedo");
    QString NextPath;

private:
    int m_files = 0;
};

// What the user does before the edit of a row, and the edit itself.
void Prepare(TFixture &fixture, const QString &edit) {
    // Gives the edit something to change, as a knob already at 0 would not show a right click.
    // Edits not named here need no preparation. The drum edits work on P 10, except the drum box,
    // which switches P 2 itself. A drag made here is a step too, so undo can still be enabled
    // after the row's own step is undone.
    TEditorRig &rig = fixture.Rig;
    if (edit == QLatin1String("knob right click"))
        DragKnob(rig, "knShape", -10);
    else if (edit == QLatin1String("reset part"))
        DragKnob(rig, "knCutOff", 3);
    else if (edit.startsWith(QLatin1String("drum ")) && edit != QLatin1String("drum box"))
        Click(rig, "paPart9");
    else if (edit == QLatin1String("reset all"))
        fixture.Open(FirstStartSetupWith(
            [](TSetup &setup) { setup.Parts[0][PartField::Level.Offset] = 90; }));
}

// Turns the name of a row into the user's actions. A name without a branch fails the test, so a
// new row needs one here. The digit in a control's name is the slot, counted from 0: "paMute2"
// belongs to P 3.
void Make(TFixture &fixture, const QString &edit) {
    TEditorRig &rig = fixture.Rig;
    if (edit == QLatin1String("knob drag"))
        DragKnob(rig, "knCutOff", 3);
    else if (edit == QLatin1String("knob right click"))
        Click(rig, "knShape", Qt::RightButton);
    else if (edit == QLatin1String("wheel"))
        Wheel(rig, "knReso", 3);
    else if (edit == QLatin1String("typed into a knob's display"))
        TypeIntoDisplay(rig, "meReverb", "52");
    else if (edit == QLatin1String("typed into a spin edit")) {
        TypeInto(rig, "sePitchSens", "12");
        PressReturn(rig, "sePitchSens");
    } else if (edit == QLatin1String("spin edit step"))
        ClickUpArrow(rig, "seChannel");
    else if (edit == QLatin1String("mute cell"))
        Click(rig, "paMute2");
    else if (edit == QLatin1String("channel cell"))
        Click(rig, "paChan2");
    else if (edit == QLatin1String("level cell"))
        Click(rig, "paLevel2", Qt::RightButton);
    else if (edit == QLatin1String("program pop-up"))
        QVERIFY(Choose(rig, "paProg2", "Drums/Part 1"));
    else if (edit == QLatin1String("drum box"))
        Click(rig, "cbDrum1");
    else if (edit == QLatin1String("drum note typed")) {
        // Return ends the typing, so that both digits make up one step.
        TypeInto(rig, "seDrNote", "40");
        PressReturn(rig, "seDrNote");
    } else if (edit == QLatin1String("drum knob drag"))
        DragKnob(rig, "knDrPitch", 2);
    else if (edit == QLatin1String("master volume"))
        DragKnob(rig, "knMaster", 2);
    else if (edit == QLatin1String("reverb switch"))
        Click(rig, "buReverb");
    else if (edit == QLatin1String("reverb type"))
        QTest::keyClick(rig.Find<QComboBox>("cbRevType"), Qt::Key_Down);
    else if (edit == QLatin1String("multi"))
        Click(rig, "buMulti");
    else if (edit == QLatin1String("reset part")) {
        // The button has no place of its own in the window.
        rig.Find<TGlyphButton>("buResetPart")->show();
        Click(rig, "buResetPart");
    } else if (edit == QLatin1String("reset all"))
        Click(rig, "buResetAll");
    else if (edit == QLatin1String("open set-up"))
        fixture.Open(FirstStartSetupWith([](TSetup &setup) { setup.MasterVolume = 90; }));
    else
        QFAIL(qPrintable("No such edit: " + edit));
}

} // namespace

// The tests share no window and no steps, but the list of shown errors is common to them all and
// is emptied before each one.
class TstUndoRedo : public QObject {
    Q_OBJECT
private slots:
    void init();
    void editsAreUndoneAndRedone_data();
    void editsAreUndoneAndRedone();
    void aStepOfAnotherPartSelectsItFirst();
    void wheelNotchesCloseInTimeAreOneStep_data();
    void wheelNotchesCloseInTimeAreOneStep();
    void eachDragAndEachTypingIsOneStep();
    void notStepsSwitchingPartsAndDevices();
    void aFailedSendLeavesTheStepUndone();
    void keysUndoAndRedoAlsoInAField();
    void openingASetupDropsTheOlderSteps();
    void theLatestThousandStepsAreKept();
    void aRestartBeginsWithoutSteps();
};

void TstUndoRedo::init() {
    ShownErrors().Errors.clear();
}

void TstUndoRedo::editsAreUndoneAndRedone_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("step");
    // The value that the edit changes: a field of the slot's record or a module-wide control.
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QStringList>("undone");
    QTest::addColumn<QStringList>("redone");
    // The part selected on the strip once the step is undone or redone.
    QTest::addColumn<int>("selected");

    // The selection defaults to 1 because most of the edits start with P 2 selected and leave it
    // so; clicking a cell of P 3 changes that part without selecting it. The drum rows that work
    // on P 10 pass 9.
    const auto row = [](const char *edit, const char *step, int slot, const char *field, int before,
                        int after, const QStringList &made, const QStringList &undone,
                        const QStringList &redone, int selected = 1) {
        QTest::newRow(edit) << edit << step << slot << field << before << after << made << undone
                            << redone << selected;
    };

    // The drag sends each value it passes, 41, 42 and 43, but is a single step: undo sends only
    // the value from before the drag and redo only the last one.
    row("knob drag", "P 2 Cut-off", 1, "CutOff", 0, 3,
        Nrpn("B1", "01", "20", "41")
            << Nrpn("B1", "01", "20", "42") << Nrpn("B1", "01", "20", "43"),
        Nrpn("B1", "01", "20", "40"), Nrpn("B1", "01", "20", "43"));
    // Shape -10 goes out as 40 hex less 10, which is 36 hex.
    row("knob right click", "P 2 Shape", 1, "Shape", -10, 0, {"B1 10 40"}, {"B1 10 36"},
        {"B1 10 40"});
    row("wheel", "P 2 Resonance", 1, "Resonance", 0, 3,
        Nrpn("B1", "01", "21", "41")
            << Nrpn("B1", "01", "21", "42") << Nrpn("B1", "01", "21", "43"),
        Nrpn("B1", "01", "21", "40"), Nrpn("B1", "01", "21", "43"));
    row("typed into a knob's display", "P 2 reverb send", 1, "ReverbSend", 40, 52,
        {"B1 5B 05", "B1 5B 34"}, {"B1 5B 28"}, {"B1 5B 34"});
    // The 1 on the way to 12 is sent but is no step of its own, so undo goes straight back to 2.
    row("typed into a spin edit", "P 2 Pitch-bend sensitivity", 1, "PitchSens", 2, 12,
        Rpn("B1", "00", "00", "01") << Rpn("B1", "00", "00", "0C"), Rpn("B1", "00", "00", "02"),
        Rpn("B1", "00", "00", "0C"));
    row("spin edit step", "P 2 channel", 1, "Channel", 1, 2, {"F0 47 10 42 5D 40 12 02 02 F7"},
        {"F0 47 10 42 5D 40 12 02 01 F7"}, {"F0 47 10 42 5D 40 12 02 02 F7"});
    // Muting sends 7F in the place of the channel. Undo therefore has to send the part's own
    // channel, 02, to make it sound again.
    row("mute cell", "P 3 mute", 2, "Muted", 0, 1, {"F0 47 10 42 5D 40 13 02 7F F7"},
        {"F0 47 10 42 5D 40 13 02 02 F7"}, {"F0 47 10 42 5D 40 13 02 7F F7"});
    row("channel cell", "P 3 channel", 2, "Channel", 2, 1, {"F0 47 10 42 5D 40 13 02 01 F7"},
        {"F0 47 10 42 5D 40 13 02 02 F7"}, {"F0 47 10 42 5D 40 13 02 01 F7"});
    // A right click raises the level by one, from 64 hex to 65 hex; the left click on the channel
    // cell in the row above lowers its value by one.
    row("level cell", "P 3 level", 2, "Level", 100, 101, {"F0 47 10 42 5D 40 13 19 65 F7"},
        {"F0 47 10 42 5D 40 13 19 64 F7"}, {"F0 47 10 42 5D 40 13 19 65 F7"});
    // A part that becomes a drum part sends no program change. Going back to a melodic part does,
    // so the undo has one message more than the edit: C2 02.
    row("program pop-up", "P 3 program", 2, "DrumMode", 0, 1,
        {"F0 41 10 42 12 40 13 15 01 17 F7", "B2 7B 00", "B2 00 00"},
        {"F0 41 10 42 12 40 13 15 00 18 F7", "B2 7B 00", "B2 00 00", "C2 02"},
        {"F0 41 10 42 12 40 13 15 01 17 F7", "B2 7B 00", "B2 00 00"});
    // P 2 is the selected part, and its switch to drums also sends the four settings of its drum
    // note. The pop-up row above changes P 3, which is not selected, and sends none.
    row("drum box", "P 2 drum mode", 1, "DrumMode", 0, 1,
        QStringList{"F0 41 10 42 12 40 12 15 01 18 F7", "B1 7B 00", "B1 00 00"} << P2DrumNote27(),
        {"F0 41 10 42 12 40 12 15 00 19 F7", "B1 7B 00", "B1 00 00", "C1 01"},
        QStringList{"F0 41 10 42 12 40 12 15 01 18 F7", "B1 7B 00", "B1 00 00"} << P2DrumNote27());
    // "4" on the way to "40" is no drum note and sends nothing.
    row("drum note typed", "P 10 drum note", 9, "DrumNote", 27, 40, DrumNrpns("28"),
        DrumNrpns("1B"), DrumNrpns("28"), 9);
    // The step names the note: 27 is D# because 27 = 2 * 12 + 3, and note 24 begins octave 0. Each
    // position of the knob sends all four settings of the note, with pitch 1 as 41 hex and pitch 2
    // as 42 hex.
    row("drum knob drag", "P 10 drum note D#0 pitch", 9, "DrumPitch", 0, 2,
        DrumNrpns("1B", {"41", "40", "40", "40"}) << DrumNrpns("1B", {"42", "40", "40", "40"}),
        DrumNrpns("1B"), DrumNrpns("1B", {"42", "40", "40", "40"}), 9);
    row("master volume", "Master volume", -1, "knMaster", 65, 67,
        {"F0 47 10 42 5D 40 00 04 42 F7", "F0 47 10 42 5D 40 00 04 43 F7"}, {Master65},
        {"F0 47 10 42 5D 40 00 04 43 F7"});
    // A step for a switch is named after the state it led to, so undoing "Reverb off" turns the
    // reverb on.
    row("reverb switch", "Reverb off", -1, "buReverb", 1, 0, {"F0 47 10 42 5D 40 00 06 00 F7"},
        {"F0 47 10 42 5D 40 00 06 01 F7"}, {"F0 47 10 42 5D 40 00 06 00 F7"});
    row("reverb type", "Reverb type", -1, "cbRevType", 0, 1, {"F0 47 10 42 5D 40 01 30 01 F7"},
        {"F0 47 10 42 5D 40 01 30 00 F7"}, {"F0 47 10 42 5D 40 01 30 01 F7"});
    // Each switch sends the parts of its mode, the module-wide settings and the active part.
    row("multi", "Multi mode off", -1, "buMulti", 1, 0, SingleModeSwitchStream(),
        MultiModeSwitchStream(), SingleModeSwitchStream());
    // A reset sends the part, then the active part; a step sends the part once.
    row("reset part", "Reset P 2", 1, "CutOff", 3, 0, P2Load() << P2Load(), P2Load("43"), P2Load());
    // The edit and its redo send the reset and then the parts, but the undo sends the full set-up
    // with its mode and module-wide settings. Level 90 comes from the file opened in Prepare.
    row("reset all", "Reset all", 0, "Level", 90, 100, ResetAllStream(),
        FirstStartStreamWith(P1Level100, P1Level90), ResetAllStream());
    // Both directions send a whole set-up, although only the master volume differs between the
    // two.
    row("open set-up", "Open set-up", -1, "knMaster", 65, 90,
        FirstStartStreamWith(Master65, Master90), FirstStartSetupStream(),
        FirstStartStreamWith(Master65, Master90));
}

void TstUndoRedo::editsAreUndoneAndRedone() {
    QFETCH(QString, edit);
    QFETCH(QString, step);
    QFETCH(int, slot);
    QFETCH(QString, field);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QStringList, made);
    QFETCH(QStringList, undone);
    QFETCH(QStringList, redone);
    QFETCH(int, selected);

    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    Prepare(fixture, edit);
    QCOMPARE(ValueOf(rig, slot, field), before);
    // Taken after Prepare, so undo must lead back to the prepared state and not to that of a first
    // start.
    const QStringList unedited = StateOf(rig);
    rig.ClearSent();

    Make(fixture, edit);
    // The edit's messages may arrive through the event loop, so they are waited for. Those of undo
    // and redo are compared at once below: they must have gone out by the time trigger returns.
    QTRY_COMPARE(rig.Sent(), made);
    QCOMPARE(ValueOf(rig, slot, field), after);
    const QStringList edited = StateOf(rig);
    QCOMPARE(fixture.Undo->text(), "&Undo " + step);
    QVERIFY(!fixture.Redo->isEnabled());

    rig.ClearSent();
    fixture.Undo->trigger();
    QCOMPARE(rig.Sent(), undone);
    QCOMPARE(ValueOf(rig, slot, field), before);
    // Compares every recorded control and record, so a side effect outside the row's own field is
    // noticed too.
    QCOMPARE(StateOf(rig), unedited);
    QCOMPARE(rig.Window().ActivePartIndex(), selected);
    QCOMPARE(fixture.Redo->text(), "&Redo " + step);

    rig.ClearSent();
    fixture.Redo->trigger();
    QCOMPARE(rig.Sent(), redone);
    QCOMPARE(ValueOf(rig, slot, field), after);
    QCOMPARE(StateOf(rig), edited);
    QCOMPARE(rig.Window().ActivePartIndex(), selected);
    QCOMPARE(fixture.Undo->text(), "&Undo " + step);
    QVERIFY(!fixture.Redo->isEnabled());
    QCOMPARE(ShownErrors().Errors, QStringList());
}

// The user edits P 2 and goes on to P 3: undoing selects P 2 as a click does, which sends it,
// then sends the old value.
void TstUndoRedo::aStepOfAnotherPartSelectsItFirst() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    DragKnob(rig, "knCutOff", 3);
    Click(rig, "paPart2");
    QCOMPARE(rig.Window().ActivePartIndex(), 2);
    rig.ClearSent();

    fixture.Undo->trigger();
    // The load still carries the edited cut-off, 43, because the part is selected before its value
    // is put back; the old value 40 follows on its own.
    QCOMPARE(rig.Sent(), P2Load("43") << Nrpn("B1", "01", "20", "40"));
    QCOMPARE(rig.Window().ActivePartIndex(), 1);
    // Compares addresses: the active part must be the record in the slot itself, since an equal
    // copy would let the two drift apart.
    QCOMPARE(&rig.Window().ActivePart(), &rig.Window().PartSlots().Slot(1));
    QCOMPARE(rig.Find<TPanel>("paPart1")->Color(), QColor(128, 0, 0));
    QCOMPARE(rig.Find<TPanel>("paPart2")->Color(), QColor(128, 128, 128));
    QCOMPARE(rig.Find<TKnob>("knCutOff")->Value(), 0);

    // Leaves P 2 again, so that redo has to select it as well. Selecting a part must not drop the
    // step waiting to be redone.
    Click(rig, "paPart2");
    rig.ClearSent();
    fixture.Redo->trigger();
    QCOMPARE(rig.Sent(), P2Load() << Nrpn("B1", "01", "20", "43"));
    QCOMPARE(rig.Find<TKnob>("knCutOff")->Value(), 3);
}

void TstUndoRedo::wheelNotchesCloseInTimeAreOneStep_data() {
    // How long after the second notch of a turn the third one comes.
    QTest::addColumn<int>("laterMs");
    // The resonance after each undo until none is left, so the length of the list is also the
    // number of steps.
    QTest::addColumn<QList<int>>("undoneTo");

    QTest::newRow("499 ms") << 499 << QList<int>{0};
    // The limit itself still joins: 500 ms gives one step from 3 back to 0, while 501 ms gives
    // two, by way of 2.
    QTest::newRow("500 ms") << 500 << QList<int>{0};
    QTest::newRow("501 ms") << 501 << QList<int>{2, 0};
}

void TstUndoRedo::wheelNotchesCloseInTimeAreOneStep() {
    QFETCH(int, laterMs);
    QFETCH(QList<int>, undoneTo);

    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    Wheel(rig, "knReso", 1);
    // Pump.Now is the clock the window goes by in this test. Setting it instead of waiting makes
    // the gap exact, which telling 500 ms from 501 ms requires.
    const std::uint32_t secondNotchAt = rig.Pump.Now;
    Wheel(rig, "knReso", 1);
    rig.Pump.Now = secondNotchAt + static_cast<std::uint32_t>(laterMs);
    Wheel(rig, "knReso", 1);
    QCOMPARE(rig.Window().ActivePart().Get(PartField::Resonance), 3);

    QList<int> seen;
    while (fixture.Undo->isEnabled()) {
        fixture.Undo->trigger();
        seen << rig.Window().ActivePart().Get(PartField::Resonance);
    }
    QCOMPARE(seen, undoneTo);
}

void TstUndoRedo::eachDragAndEachTypingIsOneStep() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    DragKnob(rig, "knCutOff", 3);
    DragKnob(rig, "knCutOff", -1);
    TypeInto(rig, "sePitchSens", "12");
    PressReturn(rig, "sePitchSens");
    // No Return follows, so the undo below has to treat the unfinished typing as a complete step.
    TypeInto(rig, "sePitchSens", "5");
    // A drag that ends where it began is no step.
    auto *tone = rig.Find<TKnob>("knTone");
    // The mouse events are sent by hand because this drag has to move away and come back before
    // the button is released.
    QWindow *window = rig.Window().windowHandle();
    const QPoint start = tone->mapTo(&rig.Window(), tone->rect().center());
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    QTest::mouseMove(window, start - QPoint(0, 2));
    QTest::mouseMove(window, start);
    QTest::mouseRelease(window, Qt::LeftButton, {}, start);

    const TSgPart &part = rig.Window().ActivePart();
    QList<QList<int>> seen;
    while (fixture.Undo->isEnabled()) {
        seen << QList<int>{part.Get(PartField::CutOff), part.Get(PartField::PitchSens)};
        fixture.Undo->trigger();
    }
    seen << QList<int>{part.Get(PartField::CutOff), part.Get(PartField::PitchSens)};
    // Five states mean four steps: the typed 5, the typed 12, the drag to 2 and the drag to 3,
    // undone in that order. A step from the tone knob would add a second {2, 5} at the front.
    QCOMPARE(seen, (QList<QList<int>>{{2, 5}, {2, 12}, {2, 2}, {3, 2}, {0, 2}}));
    QCOMPARE(rig.Find<TKnob>("knTone")->Value(), 0);
}

void TstUndoRedo::notStepsSwitchingPartsAndDevices() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    // The one real edit, made first, so that a step added by anything that follows would show in
    // the count and in the undo text.
    Click(rig, "paLevel1", Qt::RightButton);
    Click(rig, "paPart4");
    Click(rig, "paPart1");
    // Another output and back, each choice sending the set-up to the output opened.
    auto *outputs = rig.Find<QComboBox>("cbOutDev");
    // Moves to a neighbouring entry and back, whichever end of the list the output is at. Each
    // move is waited for, since the second key must not come before the first output is closed.
    const bool first = outputs->currentIndex() == 0;
    QTest::keyClick(outputs, first ? Qt::Key_Down : Qt::Key_Up);
    QTRY_VERIFY(!rig.Driver.IsOutputOpen(QLatin1String(TEditorRig::OutputDevice)));
    QTest::keyClick(outputs, first ? Qt::Key_Up : Qt::Key_Down);
    QTRY_VERIFY(rig.Driver.IsOutputOpen(QLatin1String(TEditorRig::OutputDevice)));
    QCOMPARE(rig.Window().EditSteps().count(), 1);
    QCOMPARE(fixture.Undo->text(), QStringLiteral("&Undo P 2 level"));
}

// A send that fails during an undo is shown, and the step is undone all the same, as an edit by
// hand keeps its value when its send fails.
void TstUndoRedo::aFailedSendLeavesTheStepUndone() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    Click(rig, "paLevel2", Qt::RightButton);
    // Sends fail from here until the reset, so the undo has to restore the record and the caption
    // without any message getting through.
    rig.Driver.SendFailure = TMidiErrorCode::DriverError;
    fixture.Undo->trigger();
    rig.Driver.SendFailure.reset();
    QCOMPARE(ShownErrors().Errors.size(), 1);
    QCOMPARE(rig.Window().PartSlots().Slot(2).Get(PartField::Level), 100);
    QCOMPARE(rig.Find<TPanel>("paLevel2")->Caption(), QStringLiteral("100"));
    QVERIFY(!fixture.Undo->isEnabled());

    // The step must remain available for redo after the failure, and with the driver working again
    // it sends level 101, 65 hex.
    rig.ClearSent();
    fixture.Redo->trigger();
    QCOMPARE(rig.Sent(), QStringList{"F0 47 10 42 5D 40 13 19 65 F7"});
    QCOMPARE(fixture.Undo->text(), QStringLiteral("&Undo P 3 level"));
}

// The keys of the Edit menu reach it also while a field that takes text has the focus.
void TstUndoRedo::keysUndoAndRedoAlsoInAField() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    TypeInto(rig, "sePitchSens", "12");
    PressReturn(rig, "sePitchSens");
    auto *spin = rig.Find<TSpinEdit>("sePitchSens");
    // Keys reach a field and the menu's shortcuts only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&rig.Window()));
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    const TSgPart &part = rig.Window().ActivePart();

    // If the field used the keys for an undo of its own text, the part would keep 12.
    QTest::keyClick(spin, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(part.Get(PartField::PitchSens), 2);
    QCOMPARE(spin->Text(), QStringLiteral("2"));
    QTest::keyClick(spin, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(part.Get(PartField::PitchSens), 12);
    QTest::keyClick(spin, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(spin, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(part.Get(PartField::PitchSens), 12);
    QCOMPARE(spin->Text(), QStringLiteral("12"));
    // The count includes undone steps, so it shows that none of the keys was taken as a new edit.
    QCOMPARE(rig.Window().EditSteps().count(), 1);
}

void TstUndoRedo::openingASetupDropsTheOlderSteps() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    Click(rig, "paLevel2", Qt::RightButton);
    DragKnob(rig, "knMaster", 5);
    fixture.Open(FirstStartSetupWith([](TSetup &setup) { setup.ReverbType = 4; }));
    // Three edits were made, but the opening has replaced the two older steps with its own.
    QCOMPARE(rig.Window().EditSteps().count(), 1);
    QCOMPARE(fixture.Undo->text(), QStringLiteral("&Undo Open set-up"));

    // The set-up from before the opening comes back whole, with the older steps' values.
    fixture.Undo->trigger();
    QCOMPARE(rig.Window().PartSlots().Slot(2).Get(PartField::Level), 101);
    // 65 from the first start plus the 5 of the drag.
    QCOMPARE(rig.Find<TKnob>("knMaster")->Value(), 70);
    QCOMPARE(rig.Find<QComboBox>("cbRevType")->currentIndex(), 0);
    // The two older steps are not brought back by the undo, even though their values are.
    QVERIFY(!fixture.Undo->isEnabled());
}

void TstUndoRedo::theLatestThousandStepsAreKept() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    // Right clicks raise the level by one, and wrap from 127 to 0.
    for (int click = 0; click < 1001; ++click)
        Click(rig, "paLevel2", Qt::RightButton);
    // Of 1001 steps the oldest one has been dropped. Unlike wheel notches, clicks in quick
    // succession are not joined.
    QCOMPARE(rig.Window().EditSteps().count(), 1000);
    const TSgPart &part = rig.Window().PartSlots().Slot(2);
    // 1101 % 128 is 77, after eight wraps.
    QCOMPARE(part.Get(PartField::Level), (100 + 1001) % 128);
    while (fixture.Undo->isEnabled())
        fixture.Undo->trigger();
    // The oldest step is gone: its level stays.
    QCOMPARE(part.Get(PartField::Level), 101);
}

void TstUndoRedo::aRestartBeginsWithoutSteps() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    Click(rig, "paLevel2", Qt::RightButton);
    rig.Stop();
    rig.Start();
    QCOMPARE(rig.Window().EditSteps().count(), 0);
    // The level outlives the restart, so only the steps are lost and not the edit itself.
    QCOMPARE(rig.Window().PartSlots().Slot(2).Get(PartField::Level), 101);
    // The action is looked up again because the fixture's pointer was taken before the restart.
    QVERIFY(!rig.Find<QAction>("mnUndo")->isEnabled());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstUndoRedo>(argc, argv);
}

#include "tst_undo_redo.moc"
