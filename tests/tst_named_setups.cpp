/*
 * Drives the main window through its shortcuts to check how a set-up stays tied to its file: the
 * title, the modified mark, saving, opening, undo and restart. TFixture supplies the answers that
 * dialogs would give, so a test sets NextPath or Answer first, then presses a key, and then looks
 * at the title, the files on disk and the messages sent to the module. Questions and Asked record
 * which dialogs would have appeared. They keep growing until a test clears them, as do the sent
 * messages.
 */
#include "app/SetupFileCommands.h"
#include "controls/Knob.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/MessageLists.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "module/SetupFile.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace Harness;
using TChoice = TSetupFileCommands::TUnsavedChoice;

namespace {

// Differs from the first-start set-up in the master volume alone. The value 90 is 5A in hex, which
// is how it appears in the message to the module.
TSetup LoudSetup() {
    TSetup setup = FirstStartSetup();
    setup.MasterVolume = 90;
    return setup;
}

// The window in multi mode on P 1, with set-up files in a folder of its own; the dialogs and
// the question about unsaved changes answer as the test says.
class TFixture {
public:
    TFixture() {
        StartEditing(Rig, true, 0);
        // Both callbacks capture this and read the members when they are called, so a test can
        // change the answer between two key presses.
        Rig.SetupFiles().SetPathSource([this](TSetupFileCommands::TPathKind kind) {
            Asked.append(kind);
            return NextPath;
        });
        Rig.SetupFiles().SetUnsavedQuestion([this] {
            ++Questions;
            return Answer;
        });
        // The error list is shared outside the fixture. Clearing it last drops what earlier tests
        // or this start-up left there.
        ShownErrors().Errors.clear();
    }

    QString Path(const QString &name) const { return Dir.filePath(name); }
    // Returns the full path so that the call can stand inside Open(). An empty setupName writes a
    // set-up without a name.
    QString Write(const QString &name, const TSetup &setup, const QString &setupName = {}) const {
        SetupFile::Write(Path(name), setup, setupName);
        return Path(name);
    }
    // The path must be in place before the key press, because the shortcut asks the path source
    // for it.
    void Open(const QString &path) {
        NextPath = path;
        Press(Qt::Key_O);
    }
    void Save() { Press(Qt::Key_S); }
    void Undo() { Press(Qt::Key_Z); }
    // A shortcut reaches the window that is active: the progress window of a send takes that
    // away from it.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        Rig.Window().activateWindow();
        // Activation is up to the window system and may come later, so the key waits for it. If it
        // does not come, the run is aborted, since a shortcut sent anyway would be lost and the
        // test would fail for a misleading reason.
        if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == &Rig.Window(); }))
            qFatal("The main window does not become active");
        QTest::keyClick(&Rig.Window(), key, modifiers);
    }
    // The title as the window system shows it, with the modified mark put in.
    QString ShownTitle() {
        // Asking for the window id makes Qt create the native window; until then windowHandle()
        // can be null.
        Rig.Window().winId();
        return Rig.Window().windowHandle()->title();
    }

    // Declared before Rig and so destroyed after it: the folder is still there while the window
    // shuts down.
    QTemporaryDir Dir;
    TEditorRig Rig;
    QString NextPath;
    QList<TSetupFileCommands::TPathKind> Asked;
    // Cancel is the default, so a question that a test does not expect stops the action and shows
    // up in its later checks.
    TChoice Answer = TChoice::Cancel;
    int Questions = 0;
};

} // namespace

class TstNamedSetups : public QObject {
    Q_OBJECT
private slots:
    void titleShowsTheNameAndTheModifiedMark_data();
    void titleShowsTheNameAndTheModifiedMark();
    void saveWritesTheCurrentFileWithItsName();
    void saveWithoutAFileAsksForOne();
    void unsavedChangesAskBeforeAnotherSetupOpens_data();
    void unsavedChangesAskBeforeAnotherSetupOpens();
    void undoingTheOpenBringsTheFileBefore();
    void quittingKeepsTheFileAndItsMarkForTheNextStart();
};

void TstNamedSetups::titleShowsTheNameAndTheModifiedMark_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("named") << "song1.pultrion"
                           << "Song 1"
                           << "Song 1";
    QTest::newRow("unnamed: the file's base name") << "Ballad.pultrion"
                                                   << ""
                                                   << "Ballad";
    // Qt reads [*] in a window title as the place for the modified mark. A name containing it must
    // be escaped, or the mark would land inside the name and the text would be lost.
    QTest::newRow("a mark of its own in the name") << "x.pultrion"
                                                   << "Take [*]"
                                                   << "Take [*]";
}

void TstNamedSetups::titleShowsTheNameAndTheModifiedMark() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    // A start from the store with no file.
    QCOMPARE(fixture.ShownTitle(), QStringLiteral("Pultrion"));

    // The file is written first, as the argument, and then opened.
    fixture.Open(fixture.Write(file, FirstStartSetup(), name));
    QCOMPARE(ShownErrors().Errors, QStringList());
    QCOMPARE(fixture.ShownTitle(), shown + QStringLiteral(" — Pultrion"));
    QVERIFY(!rig.Window().isWindowModified());

    DragKnob(rig, "knCutOff", 3);
    QVERIFY(rig.Window().isWindowModified());
    // The mark stands directly after the name, before the dash.
    QCOMPARE(fixture.ShownTitle(), shown + QStringLiteral("* — Pultrion"));
    // Back to the state of the file: the mark goes.
    fixture.Undo();
    // One undo takes back the whole drag of 3, not one step of it.
    QCOMPARE(rig.Find<TKnob>("knCutOff")->Value(), 0);
    QCOMPARE(fixture.ShownTitle(), shown + QStringLiteral(" — Pultrion"));
}

void TstNamedSetups::saveWritesTheCurrentFileWithItsName() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    const QString path = fixture.Write("song1.pultrion", FirstStartSetup(), "Song 1");
    fixture.Open(path);
    DragKnob(rig, "knMaster", 25);
    // The drag has sent messages and the open has asked for a path. Both records are emptied so
    // that what follows belongs to the save alone.
    rig.ClearSent();
    fixture.Asked.clear();

    fixture.Save();
    QCOMPARE(ShownErrors().Errors, QStringList());
    QCOMPARE(fixture.Asked, QList<TSetupFileCommands::TPathKind>());
    // Saving touches the file only; the module gets no message.
    QCOMPARE(rig.Sent(), QStringList());
    const SetupFile::TContents saved = SetupFile::ReadContents(path);
    QCOMPARE(saved.Name, QStringLiteral("Song 1"));
    // The drag of 25 takes the master volume from 65 to 90.
    QCOMPARE(saved.Setup.MasterVolume, 90);
    QVERIFY(saved.Setup == rig.Window().Model().Setup());
    QCOMPARE(fixture.ShownTitle(), QStringLiteral("Song 1 — Pultrion"));

    // Undo after the save: the set-up differs from the file again.
    fixture.Undo();
    // The undo history outlives a save.
    QCOMPARE(fixture.ShownTitle(), QStringLiteral("Song 1* — Pultrion"));
}

void TstNamedSetups::saveWithoutAFileAsksForOne() {
    TFixture fixture;
    DragKnob(fixture.Rig, "knCutOff", 2);
    // The name is given without an extension; the file is expected at first.pultrion, so saving
    // adds it.
    fixture.NextPath = fixture.Path("first");
    fixture.Save();
    // One request, and of the kind for saving: with no current file, plain Save behaves like Save
    // as.
    QCOMPARE(fixture.Asked, QList{TSetupFileCommands::TPathKind::SaveSetup});
    QCOMPARE(ShownErrors().Errors, QStringList());
    QVERIFY(SetupFile::Read(fixture.Path("first.pultrion")) ==
            fixture.Rig.Window().Model().Setup());
    QCOMPARE(fixture.ShownTitle(), QStringLiteral("first — Pultrion"));

    // Save as moves on to the new file; the next Save writes there without asking.
    fixture.NextPath = fixture.Path("second.pultrion");
    fixture.Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    DragKnob(fixture.Rig, "knCutOff", 2);
    // Save as has just asked for its path, which must not count against the Save below.
    fixture.Asked.clear();
    fixture.Save();
    QCOMPARE(fixture.Asked, QList<TSetupFileCommands::TPathKind>());
    QCOMPARE(fixture.ShownTitle(), QStringLiteral("second — Pultrion"));
    // Save as wrote the state before the last drag, so this match shows that the plain Save wrote
    // the file again. The name already had its extension and did not get a second one.
    QVERIFY(SetupFile::Read(fixture.Path("second.pultrion")) ==
            fixture.Rig.Window().Model().Setup());
    // The first file still lacks the second drag, so Save no longer writes to it.
    QVERIFY(
        !(SetupFile::Read(fixture.Path("first.pultrion")) == fixture.Rig.Window().Model().Setup()));
}

void TstNamedSetups::unsavedChangesAskBeforeAnotherSetupOpens_data() {
    QTest::addColumn<TChoice>("answer");
    QTest::newRow("save") << TChoice::Save;
    QTest::newRow("discard") << TChoice::Discard;
    QTest::newRow("cancel") << TChoice::Cancel;
}

void TstNamedSetups::unsavedChangesAskBeforeAnotherSetupOpens() {
    QFETCH(TChoice, answer);
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    const QString first = fixture.Write("song1.pultrion", FirstStartSetup(), "Song 1");
    const QString second = fixture.Write("song2.pultrion", LoudSetup(), "Song 2");
    fixture.Open(first);
    // Nothing changed yet: no question.
    QCOMPARE(fixture.Questions, 0);
    DragKnob(rig, "knCutOff", 7);
    // A copy taken before the open, which may replace the model's set-up.
    const TSetup edited = rig.Window().Model().Setup();
    rig.ClearSent();

    fixture.Answer = answer;
    fixture.Open(second);
    QCOMPARE(fixture.Questions, 1);
    QCOMPARE(ShownErrors().Errors, QStringList());
    // The first file has the edit only when the user chose to save it.
    QCOMPARE(SetupFile::Read(first) == edited, answer == TChoice::Save);
    // Cancel leaves everything as it was: no message sent, the edit kept, and the first file still
    // current and marked.
    if (answer == TChoice::Cancel) {
        QCOMPARE(rig.Sent(), QStringList());
        QVERIFY(rig.Window().Model().Setup() == edited);
        QCOMPARE(fixture.ShownTitle(), QStringLiteral("Song 1* — Pultrion"));
        return;
    }
    QVERIFY(rig.Window().Model().Setup() == LoudSetup());
    // The General MIDI mode message comes first, ahead of the parameters of the set-up, which it
    // would otherwise reset.
    QCOMPARE(rig.Sent().first(), QStringLiteral("F0 7E 7F 09 01 F7"));
    // 5A hex is the 90 of LoudSetup(). The count of 1 also rules out sending the master volume
    // twice.
    QCOMPARE(rig.Sent().count(QStringLiteral("F0 47 10 42 5D 40 00 04 5A F7")), 1);
    QCOMPARE(fixture.ShownTitle(), QStringLiteral("Song 2 — Pultrion"));
}

void TstNamedSetups::undoingTheOpenBringsTheFileBefore() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    fixture.Open(fixture.Write("song1.pultrion", FirstStartSetup(), "Song 1"));
    // Nothing was edited since the first open, so no question comes up. If one did, the default
    // Cancel would keep Song 1 and the title check would fail.
    fixture.Open(fixture.Write("song2.pultrion", LoudSetup(), "Song 2"));
    QCOMPARE(fixture.ShownTitle(), QStringLiteral("Song 2 — Pultrion"));

    fixture.Undo();
    QVERIFY(rig.Window().Model().Setup() == FirstStartSetup());
    QCOMPARE(fixture.ShownTitle(), QStringLiteral("Song 1 — Pultrion"));
    // The title alone could be right with the wrong path behind it, and the path decides where
    // Save writes.
    QCOMPARE(rig.Window().SetupFilePath(), fixture.Path("song1.pultrion"));
    // Save now writes the set-up shown to the file that it came from.
    fixture.Save();
    // A path left behind by the undo would have put the first set-up into this file.
    QVERIFY(SetupFile::Read(fixture.Path("song2.pultrion")) == LoudSetup());

    // Redo is still possible after the save and brings back set-up and name together.
    fixture.Press(Qt::Key_Y);
    QVERIFY(rig.Window().Model().Setup() == LoudSetup());
    QCOMPARE(fixture.ShownTitle(), QStringLiteral("Song 2 — Pultrion"));
}

void TstNamedSetups::quittingKeepsTheFileAndItsMarkForTheNextStart() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    const QString path = fixture.Write("song1.pultrion", FirstStartSetup(), "Song 1");
    fixture.Open(path);
    DragKnob(rig, "knCutOff", 4);

    rig.Stop();
    // Quitting asks nothing, because the edit is kept in the store rather than lost.
    QCOMPARE(fixture.Questions, 0);
    // The file holds what it held; the store holds the edit.
    QVERIFY(SetupFile::Read(path) == FirstStartSetup());
    QCOMPARE(rig.Settings.Values.value("Global/SetupFile").toString(), path);
    QCOMPARE(rig.Settings.Values.value("Global/SetupName").toString(), QStringLiteral("Song 1"));
    // The mark is stored beside path and name, so that the next start can tell the edited state
    // from the one in the file.
    QCOMPARE(rig.Settings.Values.value("Global/SetupModified").toString(), QStringLiteral("1"));

    // The same rig starts again on the settings written by Stop(). The knob is looked up afresh
    // afterwards instead of through a pointer kept from before.
    rig.Start();
    QCOMPARE(ShownErrors().Errors, QStringList());
    QCOMPARE(rig.Find<TKnob>("knCutOff")->Value(), 4);
    QCOMPARE(fixture.ShownTitle(), QStringLiteral("Song 1* — Pultrion"));
    QCOMPARE(rig.Window().SetupFilePath(), path);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstNamedSetups>(argc, argv);
}

#include "tst_named_setups.moc"
