/*
 * Drives the editor's window as a user would, with shortcuts and menu entries, to open, save,
 * re-open and export set-ups. TFixture starts an editor and answers its file dialogs with
 * NextPath, so a test sets the path first and then triggers the command. The outcome is read from
 * several places: the messages sent to the module, the part records and controls of the window,
 * the stored settings, the recent list and the errors shown. Tests that count sent messages clear
 * them after their preparations, so that only the command under test is measured.
 */
#include "app/SetupFileCommands.h"
#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "harness/DefaultParts.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/MessageLists.h"
#include "harness/OpenedSetup.h"
#include "harness/PartStreams.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "module/SetupFile.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace Harness;

namespace {

// A set-up unlike the defaults: single mode, slot 16 and slot 3 edited, both kits of slot 9.
TSetup EditedSetup() {
    // Starting from the first-start set-up leaves the parts not named here at their defaults, so a
    // test can tell edited slots from untouched ones.
    TSetup setup = FirstStartSetup();
    // One working part serves for all three slots. Each time a stored block is loaded, changed and
    // copied back; without the copy back the set-up would keep its old block.
    TSgPart part;
    part.Data() = setup.Parts[16];
    part.Set(PartField::CutOff, -33);
    part.Set(PartField::Program, 42);
    setup.Parts[16] = part.Data();
    part.Data() = setup.Parts[3];
    part.Set(PartField::Coarse, -24);
    part.Set(PartField::Level, 7);
    setup.Parts[3] = part.Data();
    part.Data() = setup.Parts[9];
    // The same note gets opposite extremes in the two kits, so kits that are swapped or merged are
    // noticed.
    part.SetDrum(1, 40, TDrumField::Pan, -50);
    part.SetDrum(2, 40, TDrumField::Pan, 50);
    setup.Parts[9] = part.Data();
    setup.MultiMode = false;
    setup.ReverbType = 12;
    setup.ReverbOn = false;
    setup.MasterVolume = 90;
    setup.ActivePart = 3;
    return setup;
}

// Record takes the bytes of a slot from the running window and Block takes them from a set-up.
// Both use BlockBytes, so their results can be compared directly.
QByteArray Record(TEditorRig &rig, int slot) {
    return BlockBytes(rig.Window().PartSlots().Slot(slot).Data());
}

QByteArray Block(const TSetup &setup, int slot) {
    return BlockBytes(setup.Parts[slot]);
}

// The callbacks below hold a pointer to this object, so it has to stay where it was built for as
// long as the editor can call them.
class TFixture {
public:
    TFixture() {
        StartEditing(Rig, true, 0);
        // This takes the place of the file dialog. The kind of each request is recorded, so a test
        // can check both which dialog was wanted and how often.
        Rig.SetupFiles().SetPathSource([this](TSetupFileCommands::TPathKind kind) {
            Asked.append(kind);
            return NextPath;
        });
        // With Discard as the preset answer, opening a file over unsaved changes goes ahead
        // without waiting for a user.
        Rig.SetupFiles().SetUnsavedQuestion([this] {
            ++UnsavedAsked;
            return Unsaved;
        });
        // The list of errors is reached through a function and outlives a single fixture, so it is
        // emptied after the start. Otherwise an earlier test's message would be counted in this
        // one.
        ShownErrors().Errors.clear();
    }

    QString Path(const QString &name) const { return Dir.filePath(name); }
    void Write(const QString &name, const QByteArray &bytes) const {
        QFile file(Path(name));
        // A failed write ends the whole run. QVERIFY would only return from this helper, and the
        // test would go on with a missing or partial file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("The test file cannot be written");
    }
    // The path is set before the key is sent because the command asks for it while the key is
    // being handled.
    void Press(Qt::Key key, const QString &path) {
        NextPath = path;
        QTest::keyClick(&Rig.Window(), key, Qt::ControlModifier);
    }
    // "Save set-up as...": Ctrl+Shift+S.
    void SaveAs(const QString &path) {
        NextPath = path;
        QTest::keyClick(&Rig.Window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    }

    // Members are destroyed in reverse order, so the editor goes before the folder and its files
    // are still there while it shuts down.
    QTemporaryDir Dir;
    TEditorRig Rig;
    QString NextPath;
    QList<TSetupFileCommands::TPathKind> Asked;
    TSetupFileCommands::TUnsavedChoice Unsaved = TSetupFileCommands::TUnsavedChoice::Discard;
    int UnsavedAsked = 0;
};

} // namespace

// Every test builds its own fixture, so settings, the recent list and files do not pass from one
// test to the next.
class TstSetupFileCommands : public QObject {
    Q_OBJECT
private slots:
    void openSendsTheSetupWholeInTheStartUpOrder();
    void openMakesTheFileTheCurrentSetup();
    void invalidFileChangesNothing();
    void saveWritesTheCurrentSetup();
    void failedSaveNamesTheFile();
    void recentSetupsKeepTheLastEight();
    void recentSetupWithAmpersandsIsShownAsNamed();
    void recentSetupThatNoLongerOpensCanBeRemoved_data();
    void recentSetupThatNoLongerOpensCanBeRemoved();
    void onlyRegularFilesAreOpened_data();
    void onlyRegularFilesAreOpened();
    void exportedMidiFileHoldsTheSetupStream();
    void namesTypedWithoutASuffixGetTheirKindsAndTheFolderIsKept_data();
    void namesTypedWithoutASuffixGetTheirKindsAndTheFolderIsKept();
};

// The sent messages are compared from the very first one without clearing them here, so the test
// depends on the fixture handing over an editor with nothing sent.
void TstSetupFileCommands::openSendsTheSetupWholeInTheStartUpOrder() {
    TFixture fixture;
    SetupFile::Write(fixture.Path("first.pultrion"), FirstStartSetup());
    fixture.Press(Qt::Key_O, fixture.Path("first.pultrion"));

    // FirstDifference gives an empty text for equal lists. Otherwise its text becomes the failure
    // message, which is easier to follow than two long streams.
    const QString difference = FirstDifference(fixture.Rig.Sent(), FirstStartSetupStream());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(fixture.Asked, QList{TSetupFileCommands::TPathKind::OpenSetup});
    QCOMPARE(ShownErrors().Errors, QStringList());
    QVERIFY(fixture.Rig.Window().isVisible());
}

// Follows one file through everything it must reach: the messages, the records, the controls and
// finally the stored settings.
void TstSetupFileCommands::openMakesTheFileTheCurrentSetup() {
    TFixture fixture;
    const TSetup setup = EditedSetup();
    SetupFile::Write(fixture.Path("edited.pultrion"), setup);
    fixture.Press(Qt::Key_O, fixture.Path("edited.pultrion"));
    QCOMPARE(ShownErrors().Errors, QStringList());

    TEditorRig &rig = fixture.Rig;
    // The mode first; each module-wide setting once, although its control changed.
    const QStringList sent = rig.Sent();
    QCOMPARE(sent.first(), QStringLiteral("F0 7E 7F 09 02 F7"));
    // In these messages the byte before F7 is the value: 0C is reverb type 12 and 5A is master
    // volume 90. A count of 2 would mean that updating the control had sent the setting again.
    QCOMPARE(sent.count(QStringLiteral("F0 47 10 42 5D 40 01 30 0C F7")), 1);
    QCOMPARE(sent.count(QStringLiteral("F0 47 10 42 5D 40 00 06 00 F7")), 1);
    QCOMPARE(sent.count(QStringLiteral("F0 47 10 42 5D 40 00 04 5A F7")), 1);
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        QCOMPARE(Record(rig, slot), Block(setup, slot));
    // Addresses are compared, so this asks for the very same part object and not for an equal one.
    // In single mode the edited part is slot 16, while the index of 3 from the file is still
    // remembered.
    QCOMPARE(&rig.Window().ActivePart(), &rig.Window().PartSlots().Slot(16));
    QCOMPARE(rig.Window().ActivePartIndex(), 3);
    QCOMPARE(rig.Find<TGlyphButton>("buMulti")->isChecked(), false);
    QCOMPARE(rig.Find<TGlyphButton>("buReverb")->isChecked(), false);
    QCOMPARE(rig.Find<QComboBox>("cbRevType")->currentIndex(), 12);
    QCOMPARE(rig.Find<TKnob>("knMaster")->Value(), 90);
    // The knob shows -33, the cut-off of slot 16, which confirms that the controls follow the
    // single part and not slot 3.
    QCOMPARE(rig.Find<TKnob>("knCutOff")->Value(), -33);

    // Stored at exit like any set-up.
    rig.Stop();
    // The slot number is padded to two digits, so slot 3 is stored under Part03 and slot 16 under
    // Part16.
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        QCOMPARE(rig.Settings.Values.value(QStringLiteral("Part%1").arg(slot, 2, 10, QChar('0')))
                     .toByteArray(),
                 Block(setup, slot));
    QCOMPARE(rig.Settings.Values.value("Global/Master").toString(), QStringLiteral("90"));
    QCOMPARE(rig.Settings.Values.value("Global/PartNr").toString(), QStringLiteral("3"));
}

void TstSetupFileCommands::invalidFileChangesNothing() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    // The knob is moved first so that the state differs from the defaults. Falling back to the
    // defaults after a refused file would then be noticed.
    DragKnob(rig, "knCutOff", 4);
    rig.ClearSent();
    QByteArray broken = SetupFile::Encode(EditedSetup());
    // The replacement needs the exact spelling that Encode produces, including the space after the
    // colon. If the text were not found, the file would stay valid and the test would fail.
    broken.replace("\"MasterVolume\": 90", "\"MasterVolume\": 128");
    fixture.Write("broken.pultrion", broken);
    QList<QByteArray> records;
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        records.append(Record(rig, slot));
    // This is a copy taken before the command, so the later comparison covers all settings and not
    // just those a set-up would touch.
    const auto stored = rig.Settings.Values;

    fixture.Press(Qt::Key_O, fixture.Path("broken.pultrion"));

    QCOMPARE(ShownErrors().Errors,
             QStringList{QStringLiteral("Cannot open the set-up \"%1\": MasterVolume is 128, "
                                        "outside 0..127.")
                             .arg(fixture.Path("broken.pultrion"))});
    // The fault is in a module-wide value, yet not one message may have gone out. The file must be
    // judged whole before any of it is applied.
    QCOMPARE(rig.Sent(), QStringList());
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        QCOMPARE(Record(rig, slot), records[slot]);
    QCOMPARE(rig.Find<TKnob>("knCutOff")->Value(), 4);
    QCOMPARE(rig.Find<TGlyphButton>("buMulti")->isChecked(), true);
    QCOMPARE(rig.Settings.Values, stored);
    QVERIFY(rig.SetupFiles().RecentFiles().isEmpty());
}

// Compares the saved file with the running window and not with fixed bytes, after two knobs have
// been moved to make the set-up differ from its starting state.
void TstSetupFileCommands::saveWritesTheCurrentSetup() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    DragKnob(rig, "knCutOff", 5);
    DragKnob(rig, "knMaster", 3);
    rig.ClearSent();
    fixture.SaveAs(fixture.Path("saved.pultrion"));

    QCOMPARE(ShownErrors().Errors, QStringList());
    QCOMPARE(fixture.Asked, QList{TSetupFileCommands::TPathKind::SaveSetup});
    // Saving only reads the editor's state, so nothing may go to the module.
    QCOMPARE(rig.Sent(), QStringList());
    const TOpenedSetup opened = OpenSetupFile(fixture.Path("saved.pultrion"));
    QVERIFY2(opened.Setup, qPrintable(opened.Error));
    const TSetup &saved = *opened.Setup;
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        QCOMPARE(Block(saved, slot), Record(rig, slot));
    TSgPart part;
    part.Data() = saved.Parts[0];
    // The active part is 0 in multi mode, so the cut-off knob moved above belongs to slot 0.
    QCOMPARE(part.Get(PartField::CutOff), 5);
    QCOMPARE(saved.MasterVolume, rig.Find<TKnob>("knMaster")->Value());
    QCOMPARE(saved.MultiMode, true);
    QCOMPARE(saved.ActivePart, 0);
    QCOMPARE(rig.SetupFiles().RecentFiles(), QStringList{fixture.Path("saved.pultrion")});

    // Cancelling the dialog writes nothing.
    fixture.SaveAs(QString());
    QCOMPARE(rig.SetupFiles().RecentFiles(), QStringList{fixture.Path("saved.pultrion")});
}

// A save that fails must show exactly one error and must not enter the recent list, where it would
// point to a file that was never made.
void TstSetupFileCommands::failedSaveNamesTheFile() {
    TFixture fixture;
    const QString path = fixture.Path("no such folder/saved.pultrion");
    fixture.SaveAs(path);
    QCOMPARE(ShownErrors().Errors.size(), 1);
    QVERIFY2(ShownErrors().Errors.first().startsWith(
                 QStringLiteral("Cannot save the set-up \"%1\": ").arg(path)),
             qPrintable(ShownErrors().Errors.first()));
    QVERIFY(fixture.Rig.SetupFiles().RecentFiles().isEmpty());
}

void TstSetupFileCommands::recentSetupsKeepTheLastEight() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    for (int n = 1; n <= 9; ++n)
        fixture.SaveAs(fixture.Path(QStringLiteral("song%1.pultrion").arg(n)));
    // Nine saves leave songs 9 down to 2, as song 1 drops out. Saving song 4 again moves it to the
    // front without a second entry, which gives 4, 9, 8, 7, 6, 5, 3, 2.
    fixture.SaveAs(fixture.Path("song4.pultrion"));
    const QStringList recent{fixture.Path("song4.pultrion"), fixture.Path("song9.pultrion"),
                             fixture.Path("song8.pultrion"), fixture.Path("song7.pultrion"),
                             fixture.Path("song6.pultrion"), fixture.Path("song5.pultrion"),
                             fixture.Path("song3.pultrion"), fixture.Path("song2.pultrion")};
    QCOMPARE(rig.SetupFiles().RecentFiles(), recent);
    QCOMPARE(rig.Settings.Values.value("Recent set-ups/File1").toString(), recent[0]);
    QCOMPARE(rig.Settings.Values.value("Recent set-ups/File8").toString(), recent[7]);

    // The next start lists them, and choosing one opens it.
    SetupFile::Write(fixture.Path("song7.pultrion"), EditedSetup());
    // Stopping and starting makes the menu come from the stored settings instead of from what the
    // first run held in memory.
    rig.Stop();
    rig.Start();
    QCOMPARE(ShownErrors().Errors, QStringList());
    const QList<QAction *> entries = rig.Find<QMenu>("mnRecentSetups")->actions();
    QCOMPARE(entries.size(), 8);
    for (int n = 0; n < 8; ++n)
        QCOMPARE(entries[n]->text(), recent[n]);
    // Entry 3, counted from 0, is song 7. Its file was overwritten with the edited set-up above,
    // so the change in slot 3 proves that it was really opened.
    entries[3]->trigger();
    QCOMPARE(ShownErrors().Errors, QStringList());
    QCOMPARE(Record(rig, 3), Block(EditedSetup(), 3));
    QCOMPARE(rig.SetupFiles().RecentFiles().first(), fixture.Path("song7.pultrion"));
    // The list of files is correct at once, but the menu may be filled later from the event loop,
    // so its check is repeated until it holds or time runs out. The actions are fetched anew
    // because the earlier ones may have been replaced.
    QTRY_COMPARE(rig.Find<QMenu>("mnRecentSetups")->actions().first()->text(),
                 fixture.Path("song7.pultrion"));
}

void TstSetupFileCommands::recentSetupWithAmpersandsIsShownAsNamed() {
    TFixture fixture;
    const QString path = fixture.Path("a&b&&c.pultrion");
    fixture.SaveAs(path);
    // Asking the list with value gives a null pointer when it is empty, so a missing entry fails
    // the next check instead of reading past the end.
    QAction *entry = fixture.Rig.Find<QMenu>("mnRecentSetups")->actions().value(0);
    QVERIFY(entry != nullptr);
    // Each ampersand doubled, so that the menu shows the name as it is, with no letter marked.
    QCOMPARE(entry->text(), QString(path).replace(QStringLiteral("&"), QStringLiteral("&&")));
    // Qt derives this text from the entry's text with the menu markers taken out, so it has to
    // equal the plain path again.
    QCOMPARE(entry->iconText(), path);
    fixture.Rig.ClearSent();
    entry->trigger();
    QCOMPARE(ShownErrors().Errors, QStringList());
    // Opening sends the set-up whole, which takes more than a thousand messages. The path used for
    // opening must therefore be the real one and not the doubled text of the menu.
    QVERIFY(fixture.Rig.Sent().size() > 1000);
}

// The first column is the answer given to the question about removal, and the second tells whether
// the file is gone or merely unreadable.
void TstSetupFileCommands::recentSetupThatNoLongerOpensCanBeRemoved_data() {
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("deleted, removed from the list") << true << true;
    QTest::newRow("deleted, kept in the list") << false << true;
    QTest::newRow("broken, removed from the list") << true << false;
}

void TstSetupFileCommands::recentSetupThatNoLongerOpensCanBeRemoved() {
    QFETCH(bool, removed);
    QFETCH(bool, deleted);
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    const QString gone = fixture.Path("gone.pultrion");
    const QString kept = fixture.Path("kept.pultrion");
    // The order of the two saves matters: the later one comes first, so the file to be spoiled
    // ends up at position 1 of the menu.
    fixture.SaveAs(gone);
    fixture.SaveAs(kept);
    if (deleted)
        QVERIFY(QFile::remove(gone));
    else
        fixture.Write("gone.pultrion", "{\"Format\": ");
    QStringList asked;
    // The question receives the error text, so the user learns the reason there. That is why the
    // list of shown errors must stay empty below.
    rig.SetupFiles().SetRemovalQuestion([&](const QString &error) {
        asked.append(error);
        return removed;
    });
    rig.ClearSent();

    rig.Find<QMenu>("mnRecentSetups")->actions().value(1)->trigger();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().startsWith(QStringLiteral("Cannot open the set-up \"%1\": ").arg(gone)),
             qPrintable(asked.first()));
    QCOMPARE(ShownErrors().Errors, QStringList());
    QCOMPARE(rig.Sent(), QStringList());
    const QStringList expected = removed ? QStringList{kept} : QStringList{kept, gone};
    QCOMPARE(rig.SetupFiles().RecentFiles(), expected);
    QTRY_COMPARE(rig.Find<QMenu>("mnRecentSetups")->actions().size(), expected.size());
    // The file that remains has to be first in the settings, and after a removal the second key
    // must hold no path. A path left there would bring the entry back at the next start.
    QCOMPARE(rig.Settings.Values.value("Recent set-ups/File1").toString(), kept);
    QCOMPARE(rig.Settings.Values.value("Recent set-ups/File2").toString(),
             removed ? QString() : gone);
}

void TstSetupFileCommands::onlyRegularFilesAreOpened_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Without a writer, a FIFO would hold the window in its opening for ever.
    QTest::newRow("FIFO") << "fifo"
                          << "it is not a regular file";
    // Read whole, an endless device would take the memory and the window with it.
    QTest::newRow("endless device") << "/dev/zero"
                                    << "it is not a regular file";
    QTest::newRow("oversized") << "oversized"
                               << "it is larger than 16 MB";
}

void TstSetupFileCommands::onlyRegularFilesAreOpened() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TFixture fixture;
    // The kind is itself the path for the device. The other two kinds are replaced by a file
    // created in the fixture's folder.
    QString path = kind;
    if (kind == QLatin1String("fifo")) {
        path = fixture.Path("fifo.pultrion");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("oversized")) {
        path = fixture.Path("oversized.pultrion");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(16 * 1024 * 1024 + 1));
    }
    fixture.Rig.ClearSent();
    fixture.Press(Qt::Key_O, path);
    // The list must hold this one message, so the refusal is shown once and with the full path.
    QCOMPARE(ShownErrors().Errors,
             QStringList{QStringLiteral("Cannot open the set-up \"%1\": %2.").arg(path, reason)});
    QCOMPARE(fixture.Rig.Sent(), QStringList());
    QVERIFY(fixture.Rig.SetupFiles().RecentFiles().isEmpty());
}

void TstSetupFileCommands::exportedMidiFileHoldsTheSetupStream() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    SetupFile::Write(fixture.Path("first.pultrion"), FirstStartSetup());
    fixture.Press(Qt::Key_O, fixture.Path("first.pultrion"));
    rig.ClearSent();
    fixture.NextPath = fixture.Path("recall.mid");
    rig.Find<QAction>("mnExportMidi")->trigger();
    QCOMPARE(ShownErrors().Errors, QStringList());
    // The last request is examined because opening the set-up had already asked for a path of its
    // own.
    QCOMPARE(fixture.Asked.last(), TSetupFileCommands::TPathKind::ExportMidiFile);
    QCOMPARE(rig.Sent(), QStringList());

    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QFINDTESTDATA("data/midi_file_messages.py"), fixture.Path("recall.mid")});
    // The wait gives a false result if the reader cannot be started or needs more than 30 seconds.
    // The exit code is therefore looked at only for a process that has finished.
    QVERIFY(reader.waitForFinished(30000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    QStringList lines = QString::fromLatin1(reader.readAllStandardOutput()).split('\n');
    lines.removeAll(QString());

    // The first two lines and the last describe the file and its track. They are taken off here
    // because the stream sent to the module has nothing to match them.
    QCOMPARE(lines.takeFirst(), QStringLiteral("type 0 tracks 1 tick_ms 0.5"));
    QCOMPARE(lines.takeFirst(), QStringLiteral("0 set_tempo"));
    QCOMPARE(lines.takeLast(), QStringLiteral("0 end_of_track"));
    QStringList trace;
    for (const QString &line : std::as_const(lines)) {
        // Each remaining line is a delay in milliseconds, a space and a message. A delay above
        // zero becomes a pause entry before its message, which is the form of the expected stream.
        const qsizetype space = line.indexOf(' ');
        const double delayMs = line.left(space).toDouble();
        if (delayMs > 0) {
            // With ticks of 0.5 ms, the least pause accepted is two ticks.
            QVERIFY2(delayMs >= 1, qPrintable(line));
            trace.append(QStringLiteral("pause"));
        }
        trace.append(line.mid(space + 1));
    }
    // Every pause of the stream follows a parameter number; the file's last message has none.
    QStringList expected = FirstStartSetupStream();
    // In a MIDI file a delay belongs to the event after it. A pause at the very end of the stream
    // has no message to precede, so it is left out of the comparison.
    if (expected.last() == QLatin1String("pause"))
        expected.removeLast();
    const QString difference = FirstDifference(trace, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TstSetupFileCommands::namesTypedWithoutASuffixGetTheirKindsAndTheFolderIsKept_data() {
    QTest::addColumn<bool>("midiFile");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    QTest::newRow("set-up without a suffix") << false << "song1"
                                             << "song1.pultrion";
    QTest::newRow("set-up with its suffix") << false << "song1.pultrion"
                                            << "song1.pultrion";
    QTest::newRow("set-up with a suffix of its own") << false << "song1.json"
                                                     << "song1.json";
    // The dot that was typed is not kept beside the one of the suffix: the result is
    // song1.pultrion and not song1..pultrion.
    QTest::newRow("set-up ending in a dot") << false << "song1."
                                            << "song1.pultrion";
    QTest::newRow("MIDI file without a suffix") << true << "song1"
                                                << "song1.mid";
    QTest::newRow("MIDI file with its suffix") << true << "song1.mid"
                                               << "song1.mid";
}

void TstSetupFileCommands::namesTypedWithoutASuffixGetTheirKindsAndTheFolderIsKept() {
    QFETCH(bool, midiFile);
    QFETCH(QString, typed);
    QFETCH(QString, written);

    TFixture fixture;
    // The files go into a folder of their own, so that the listing below and the remembered folder
    // cannot be mixed up with the fixture's main folder.
    QVERIFY(QDir(fixture.Dir.path()).mkdir(QStringLiteral("songs")));
    fixture.NextPath = fixture.Path(QStringLiteral("songs/") + typed);
    if (midiFile)
        fixture.Rig.Find<QAction>("mnExportMidi")->trigger();
    else
        fixture.SaveAs(fixture.NextPath);

    QCOMPARE(ShownErrors().Errors, QStringList());
    QVERIFY(QFileInfo::exists(fixture.Path(QStringLiteral("songs/") + written)));
    // The folder must hold this single file, so nothing may be left under the name as typed.
    QCOMPARE(QDir(fixture.Path(QStringLiteral("songs"))).entryList(QDir::Files),
             QStringList{written});
    // The two kinds keep separate folders, so exporting a MIDI file does not change where the next
    // set-up is looked for.
    const QString folderKey =
        midiFile ? QStringLiteral("Folders/MIDI files") : QStringLiteral("Folders/Set-ups");
    QCOMPARE(fixture.Rig.Settings.Values.value(folderKey).toString(),
             fixture.Path(QStringLiteral("songs")));
    // A recent entry must carry the completed name, since the typed one would lead to no file. The
    // check is made for set-ups only.
    if (!midiFile)
        QCOMPARE(fixture.Rig.SetupFiles().RecentFiles(),
                 QStringList{fixture.Path(QStringLiteral("songs/") + written)});
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstSetupFileCommands>(argc, argv);
}

#include "tst_setup_file_commands.moc"
