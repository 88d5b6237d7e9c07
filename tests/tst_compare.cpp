/*
 * Checks that comparing, toggled with Ctrl+D, swaps the edited set-up for the saved one and back,
 * in the model, in the controls and in the MIDI messages sent. Each test builds a TFixture, which
 * saves a set-up to a temporary file and reads it back as the reference. The test then edits,
 * takes a copy of the model's set-up, toggles comparing on and off, and checks the messages and
 * the model after the toggles. The rig gathers sent messages until ClearSent, so a test empties
 * them before the step it wants to measure.
 */
#include "app/SetupFileCommands.h"
#include "controls/Knob.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/OpenedSetup.h"
#include "harness/PartStreams.h"
#include "harness/TestMain.h"
#include "module/SetupFile.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace Harness;

namespace {

// P 1 with its defaults but for its cut-off, sent whole.
QStringList FirstPart(const QString &cutOff) {
    // The sixth message of the offsets carries the cut-off value, so the index depends on the
    // order in which DefaultSoundOffsets lists them. The value is hex around a centre of 40: an
    // offset of 0 is "40", +10 is "4A".
    QStringList offsets = DefaultSoundOffsets("B0");
    offsets[5] = "B0 06 " + cutOff;
    return QStringList{"F0 47 10 42 5D 40 11 02 00 F7",
                       "F0 41 10 42 12 40 11 15 00 1A F7",
                       "B0 7B 00",
                       "B0 00 00",
                       "C0 00",
                       "F0 47 10 42 5D 40 11 19 64 F7",
                       "B0 5B 28"} +
           offsets;
}

// The value is the volume in hex: 100 is "64", 102 is "66".
QString MasterVolume(const QString &value) {
    return "F0 47 10 42 5D 40 00 04 " + value + " F7";
}

// The same key turns comparing on and off, so tests call this in pairs.
void Compare(TEditorRig &rig) {
    QTest::keyClick(&rig.Window(), Qt::Key_D, Qt::ControlModifier);
}

// The set-up that the window shows, with the part selected as the one compared with.
TSetup AsSaved(TSetup setup, const TSetup &saved) {
    // The selected part is the one field allowed to differ from the saved set-up. The argument is
    // a copy, so the model keeps its own selection.
    setup.ActivePart = saved.ActivePart;
    return setup;
}

// The editor with P 1 active and its set-up saved, the master volume at 100.
class TFixture {
public:
    TFixture() {
        QVERIFY(Folder.isValid());
        StartEditing(Rig, true, 0);
        Rig.Find<TKnob>("knMaster")->SetValue(100);
        // The path source holds this fixture's address, and gives the same file for whatever kind
        // of path is asked for. It has to be set before SaveAs, which takes its path from it.
        Rig.SetupFiles().SetPathSource(
            [this](TSetupFileCommands::TPathKind) { return Folder.filePath("song.pultrion"); });
        Rig.SetupFiles().SaveAs();
        // The reference is read back from the file, so later comparisons are with what was really
        // written. Opened.Setup is empty when reading fails, hence the check before it is
        // dereferenced.
        const TOpenedSetup opened = OpenSetupFile(Folder.filePath("song.pultrion"));
        QVERIFY2(opened.Setup, qPrintable(opened.Error));
        Saved = *opened.Setup;
        // Drops what the start and the volume change sent, so that a test sees its own messages
        // only.
        Rig.ClearSent();
    }

    // P 1's cut-off to +10 and the master volume to 102.
    void Edit() {
        DragKnob(Rig, "knCutOff", 10);
        DragKnob(Rig, "knMaster", 2);
        Rig.ClearSent();
    }

    // Declared before Rig and so destroyed after it: the folder outlasts the editor that saves
    // into it.
    QTemporaryDir Folder;
    TEditorRig Rig;
    TSetup Saved;
};

// Names come back in the order of the three lists, which an expected list has to follow. The first
// list is greyed while comparing, the second holds menu actions, of which mnCompare alone stays
// enabled, and the third stays enabled throughout.
QStringList GreyedOf(TEditorRig &rig) {
    QStringList greyed;
    for (const char *name : {"knCutOff", "knMaster", "seProgNr", "buMulti", "buReverb", "cbRevType",
                             "paMute0", "paChan3", "paProg15", "knDrPitch"})
        if (!rig.Find<QWidget>(QLatin1String(name))->isEnabled())
            greyed.append(QLatin1String(name));
    for (const char *name :
         {"mnUndo", "mnOpenSetup", "mnSaveSetup", "mnImportPart", "mnCopyPart", "mnCompare"})
        if (!rig.Find<QAction>(QLatin1String(name))->isEnabled())
            greyed.append(QLatin1String(name));
    for (const char *name : {"SpeedButton1", "paPart0", "cbOutDev", "buTest"})
        if (!rig.Find<QWidget>(QLatin1String(name))->isEnabled())
            greyed.append(QLatin1String(name));
    return greyed;
}

} // namespace

class TstCompare : public QObject {
    Q_OBJECT
private slots:
    // The shown errors outlive a single test, so each one starts with an empty list.
    void init() { ShownErrors().Errors.clear(); }
    void sendsOnlyWhatDiffersAndRestoresExactly();
    void unchangedSetupSendsNothing();
    void modeThatDiffersSwitchesTheMode();
    void partOfTheOtherModeIsNotSent();
    void quitWhileComparingKeepsTheEditedSetup();
};

void TstCompare::sendsOnlyWhatDiffersAndRestoresExactly() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    fixture.Edit();
    const TSetup edited = rig.Window().Model().Setup();
    const int steps = rig.Window().EditSteps().count();
    const QString undo = rig.Find<QAction>("mnUndo")->text();
    QCOMPARE(GreyedOf(rig), QStringList());

    Compare(rig);
    // A part that differs goes out whole, although only its cut-off was changed; the master volume
    // follows as a single message.
    QCOMPARE(rig.Sent(), FirstPart("40") << MasterVolume("64"));
    QVERIFY(AsSaved(rig.Window().Model().Setup(), fixture.Saved) == fixture.Saved);
    QCOMPARE(rig.Find<TKnob>("knCutOff")->Value(), 0);
    QCOMPARE(rig.Find<TKnob>("knMaster")->Value(), 100);
    QVERIFY(rig.Find<QAction>("mnCompare")->isChecked());
    QCOMPARE(GreyedOf(rig),
             QStringList({"knCutOff", "knMaster", "seProgNr", "buMulti", "buReverb", "cbRevType",
                          "paMute0", "paChan3", "paProg15", "knDrPitch", "mnUndo", "mnOpenSetup",
                          "mnSaveSetup", "mnImportPart", "mnCopyPart"}));

    // Editing is off: neither a knob nor undo changes anything.
    rig.ClearSent();
    // The messages were cleared just before, so a single one sent by the drag or by undo would
    // fail the check below.
    DragKnob(rig, "knCutOff", 3);
    QTest::keyClick(&rig.Window(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rig.Sent(), QStringList());

    Compare(rig);
    QCOMPARE(rig.Sent(), FirstPart("4A") << MasterVolume("66"));
    // Compared without AsSaved: coming back has to restore the selected part as well.
    QVERIFY(rig.Window().Model().Setup() == edited);
    QCOMPARE(rig.Find<TKnob>("knCutOff")->Value(), 10);
    QVERIFY(!rig.Find<QAction>("mnCompare")->isChecked());
    QCOMPARE(GreyedOf(rig), QStringList());
    // No step: the history is as before and still undoes the edits.
    QCOMPARE(rig.Window().EditSteps().count(), steps);
    QCOMPARE(rig.Find<QAction>("mnUndo")->text(), undo);
}

// With nothing edited, comparing still turns on and off. The messages of both toggles gather in
// one list, checked once at the end.
void TstCompare::unchangedSetupSendsNothing() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    Compare(rig);
    QVERIFY(rig.Find<QAction>("mnCompare")->isChecked());
    Compare(rig);
    QVERIFY(!rig.Find<QAction>("mnCompare")->isChecked());
    QCOMPARE(rig.Sent(), QStringList());
    QCOMPARE(ShownErrors().Errors, QStringList());
}

void TstCompare::modeThatDiffersSwitchesTheMode() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    Click(rig, "buMulti");
    QVERIFY(!rig.Window().Model().MultiMode());
    // The switch hid the window behind the progress window: the user comes back to it.
    QVERIFY(rig.Show());
    const TSetup edited = rig.Window().Model().Setup();
    rig.ClearSent();

    // The switch of the mode sends the parts of the mode whole after its GM message.
    Compare(rig);
    QVERIFY(rig.Window().Model().MultiMode());
    // value(0) gives an empty string when nothing was sent, so the check fails instead of reading
    // past the list. The message is General MIDI on, which goes with multi mode; the one ending in
    // 02 F7 below is General MIDI off, for single mode.
    QCOMPARE(rig.Sent().value(0), QStringLiteral("F0 7E 7F 09 01 F7"));
    QVERIFY(AsSaved(rig.Window().Model().Setup(), fixture.Saved) == fixture.Saved);
    // Comparing switched the mode too, so the window has to be shown again before the next key
    // press.
    QVERIFY(rig.Show());
    rig.ClearSent();
    Compare(rig);
    QVERIFY(!rig.Window().Model().MultiMode());
    QCOMPARE(rig.Sent().mid(0, 1), QStringList{"F0 7E 7F 09 02 F7"});
    QVERIFY(rig.Window().Model().Setup() == edited);
}

void TstCompare::partOfTheOtherModeIsNotSent() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    // The single part edited in single mode, then back in multi mode.
    Click(rig, "buMulti");
    QVERIFY(rig.Show());
    DragKnob(rig, "knCutOff", 4);
    Click(rig, "buMulti");
    QVERIFY(rig.Show());
    // Makes sure that the drag reached the single part, index 16 after the sixteen parts of multi
    // mode; otherwise the silence checked below would prove nothing.
    QCOMPARE(rig.Window().Model().Part(16).Get(PartField::CutOff), 4);
    const TSetup edited = rig.Window().Model().Setup();
    rig.ClearSent();

    // It shares its address with P 10: sent in multi mode, it would overwrite that part.
    Compare(rig);
    QCOMPARE(rig.Sent(), QStringList());
    // The model does take over the saved value of the unsent part: 4 becomes 0, and 4 again after
    // the second toggle.
    QCOMPARE(rig.Window().Model().Part(16).Get(PartField::CutOff), 0);
    Compare(rig);
    QCOMPARE(rig.Sent(), QStringList());
    QVERIFY(rig.Window().Model().Setup() == edited);
}

void TstCompare::quitWhileComparingKeepsTheEditedSetup() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    fixture.Edit();
    const TSetup edited = rig.Window().Model().Setup();
    Compare(rig);
    // Stopped while the saved set-up is shown: the edited one, with its cut-off at 10, has to be
    // what the next start loads.
    rig.Stop();
    rig.Start();
    QVERIFY(rig.Window().Model().Setup() == edited);
    QCOMPARE(rig.Window().Model().Part(0).Get(PartField::CutOff), 10);
    // The next start is what is compared with.
    QVERIFY(!rig.Window().Model().Comparing());
    // The file still holds a cut-off of 0, but after the restart the reference is the edited
    // set-up.
    QVERIFY(rig.Window().Model().SavedSetup() == edited);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstCompare>(argc, argv);
}

#include "tst_compare.moc"
