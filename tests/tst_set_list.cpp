/*
 * Drives the set list as a user and a keyboard player do, and checks what the synthesiser would
 * receive. A fixture writes songs and a list into a temporary folder and opens the list in the
 * editor's window. The tests then click, press keys or inject MIDI bytes, and compare the messages
 * sent, the window title, the rows and the current entry. Others work on the list file's format,
 * or on the recall choice alone without a window. Entries are counted from 0 in the code and from
 * 1 in the row texts, so index 1 shows as "2. ballad".
 */
#include "app/SetupFileCommands.h"
#include "editor/SetListWindow.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/MessageLists.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "module/SetListFile.h"
#include "module/SetupFile.h"
#include "platform/RecallInput.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <optional>
#include <vector>

using namespace Harness;

namespace {

// The master volume message of each set-up below tells which one went out.
constexpr char MasterVolume90[] = "F0 47 10 42 5D 40 00 04 5A F7";
// The byte before F7 is the volume in hexadecimal: 5A is 90 above and 64 is 100 here. The
// first-start set-up has 41 there, which is 65, so the three cannot be mistaken for one another.
constexpr char MasterVolume100[] = "F0 47 10 42 5D 40 00 04 64 F7";

// Differs from the first-start set-up in the volume alone. The program change test relies on this:
// it builds the ballad's expected stream by replacing one message of the first-start stream.
TSetup WithMasterVolume(int volume) {
    TSetup setup = FirstStartSetup();
    setup.MasterVolume = volume;
    return setup;
}

// The window in multi mode on P 1 and a gig in a folder of its own: "intro" (the first-start
// set-up), "ballad" (master volume 90), a song whose file is gone and "finale" (volume 100).
class TFixture {
public:
    // The answers to questions are put in place before the list is opened, and the songs are
    // written before the list that names them. The "songs" folder already exists here, because the
    // member initialisers run before this body.
    TFixture() {
        StartEditing(Rig, true, 0);
        // Answers in place of a dialog, which would hold up the test, and counts how often it was
        // asked so that a test can demand that it never was.
        Rig.SetupFiles().SetUnsavedQuestion([this] {
            ++Questions;
            return TSetupFileCommands::TUnsavedChoice::Discard;
        });
        // Stands in for the file dialog: whatever kind of path is wanted, the answer is NextPaths,
        // and the kind is noted in Asked.
        List().SetPathSource([this](TSetListWindow::TPathKind kind) {
            Asked.append(kind);
            return NextPaths;
        });
        // The title "Intro" differs from the file name "intro" by its capital. Window titles are
        // expected with the first and list rows with the second, so a mix-up of the two shows.
        SetupFile::Write(Path("songs/intro.pultrion"), FirstStartSetup(), "Intro");
        SetupFile::Write(Path("songs/ballad.pultrion"), WithMasterVolume(90), "Ballad");
        // Written without a title, so the window is expected to fall back on the file name,
        // "finale".
        SetupFile::Write(Path("songs/finale.pultrion"), WithMasterVolume(100));
        Entries = {Path("songs/intro.pultrion"), Path("songs/ballad.pultrion"),
                   Path("songs/gone.pultrion"), Path("songs/finale.pultrion")};
        SetListFile::Write(Path("gig.pultrion-setlist"), Entries);
        List().OpenList(Path("gig.pultrion-setlist"));
        // Tests compare the number of errors with exactly 1 or with none, so whatever was noted up
        // to here must not count.
        ShownErrors().Errors.clear();
    }

    TSetListWindow &List() { return Rig.Window().SetListWindow(); }
    QListWidget *Rows() { return List().findChild<QListWidget *>("lbEntries"); }
    QString Path(const QString &name) const { return Dir.filePath(name); }
    QStringList RowTexts() {
        QStringList texts;
        for (int row = 0; row < Rows()->count(); ++row)
            texts << Rows()->item(row)->text();
        return texts;
    }
    // Sends the key to the main window, not to the set list window. It waits until the main window
    // is active, since shortcuts depend on that. A failed wait ends the run with qFatal, because
    // QVERIFY would only return from this helper and let the test go on.
    void Press(Qt::Key key) {
        Rig.Window().activateWindow();
        if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == &Rig.Window(); }))
            qFatal("The main window does not become active");
        QTest::keyClick(&Rig.Window(), key);
    }
    void Click(const char *button) {
        QTest::mouseClick(List().findChild<QPushButton *>(button), Qt::LeftButton);
    }
    // The set list recall on a channel (1-16, 0 for off) as the MIDI menu chooses it.
    void ChooseRecallChannel(int channel) {
        Rig.Find<QAction>(QStringLiteral("mnSetListRecall%1").arg(channel))->trigger();
    }

    // Declared before Rig and so destroyed after it: the folder and its files are still there
    // while the rig is taken down.
    QTemporaryDir Dir;
    TEditorRig Rig;
    // Full paths in the order of the list; index 2 is the song that has no file.
    QStringList Entries;
    // Set this before a click that asks for a path. It stays in force until it is replaced.
    QStringList NextPaths;
    QList<TSetListWindow::TPathKind> Asked;
    int Questions = 0;

private:
    // Makes the folder as a member initialiser. It has to stay below Dir, whose path it uses, and
    // it is done before the constructor's body writes the songs.
    bool m_folder = QDir(Dir.path()).mkdir(QStringLiteral("songs"));
};

} // namespace

// Each test that needs the window builds a fixture of its own, so none depends on the order of the
// slots. Qt Test calls a slot ending in _data first and then runs its namesake once for each row.
class TstSetList : public QObject {
    Q_OBJECT
private slots:
    void fileKeepsPathsRelativeToTheList();
    void brokenListIsRefusedWhole_data();
    void brokenListIsRefusedWhole();
    void missingEntryIsShownAndKept();
    void entriesAreAddedRemovedAndMoved();
    void doubleClickAndEnterRecallAnEntry();
    void pageKeysStepThroughTheList();
    void programChangeRecallsAnEntryAndIsNotPassedOn();
    void nextControllerStepsOnAndIsNotPassedOn();
    void recallInputTellsItsMessages_data();
    void recallInputTellsItsMessages();
    void listAndRecallAreStoredForTheNextStart();
};

void TstSetList::fileKeepsPathsRelativeToTheList() {
    TFixture fixture;
    const QJsonObject root =
        QJsonDocument::fromJson([&] {
            // The JSON is read directly, not through SetListFile, so that the stored relative
            // paths are seen before they are resolved. A file that does not open gives an empty
            // object, and the comparisons below then fail.
            QFile file(fixture.Path("gig.pultrion-setlist"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }())
            .object();
    QCOMPARE(root.value("Format").toString(), QStringLiteral("pultrion-setlist"));
    QCOMPARE(root.value("Version").toInt(), 1);
    QCOMPARE(root.value("Entries").toArray(),
             QJsonArray({"songs/intro.pultrion", "songs/ballad.pultrion", "songs/gone.pultrion",
                         "songs/finale.pultrion"}));

    // The folder moved with its list opens the same songs at their new place.
    QTemporaryDir moved;
    const QString list = moved.filePath("gig.pultrion-setlist");
    QVERIFY(QFile::copy(fixture.Path("gig.pultrion-setlist"), list));
    // Only the list was copied, so none of these songs exists in the new folder. Read works the
    // paths out from the place of the list and does not drop those without a file.
    QCOMPARE(SetListFile::Read(list),
             QStringList(
                 {moved.filePath("songs/intro.pultrion"), moved.filePath("songs/ballad.pultrion"),
                  moved.filePath("songs/gone.pultrion"), moved.filePath("songs/finale.pultrion")}));
    // A list outside the songs' folder climbs up to them.
    QVERIFY(QDir(fixture.Dir.path()).mkdir("lists"));
    SetListFile::Write(fixture.Path("lists/b.pultrion-setlist"), {fixture.Entries.at(1)});
    QCOMPARE(SetListFile::Read(fixture.Path("lists/b.pultrion-setlist")),
             QStringList{fixture.Entries.at(1)});
}

// The error column holds only a part of the message; the test checks the beginning, with the
// file's name, separately.
void TstSetList::brokenListIsRefusedWhole_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("error");
    QTest::newRow("not JSON") << QByteArray("intro\nballad\n") << "it is not readable JSON";
    QTest::newRow("a set-up, not a list")
        << SetupFile::Encode(FirstStartSetup()) << "it is not a set list file";
    QTest::newRow("newer version")
        << QByteArray(R"({"Format": "pultrion-setlist", "Version": 2, "Entries": []})")
        << "written in version 2 of the format";
    QTest::newRow("entries missing")
        << QByteArray(R"({"Format": "pultrion-setlist", "Version": 1})") << "Entries is missing";
    QTest::newRow("entries not a list")
        << QByteArray(R"({"Format": "pultrion-setlist", "Version": 1, "Entries": "a"})")
        << "Entries is not a list";
    // The index in the message counts from 0: "a" passes as a path, and the number 3 after it is
    // Entries[1].
    QTest::newRow("entry not a path")
        << QByteArray(R"({"Format": "pultrion-setlist", "Version": 1, "Entries": ["a", 3]})")
        << "Entries[1] is not the path of a file";
    // The entry is a single blank, not an empty string, so blanks alone do not pass as a path
    // either.
    QTest::newRow("empty entry")
        << QByteArray(R"({"Format": "pultrion-setlist", "Version": 1, "Entries": [" "]})")
        << "Entries[0] is not the path of a file";
    // A QJsonObject holds one value for a key, so the repetition cannot be seen in the parsed
    // object and has to be noticed in some other way.
    QTest::newRow("entries twice")
        << QByteArray(
               R"({"Format": "pultrion-setlist", "Version": 1, "Entries": [], "Entries": ["a"]})")
        << "Entries is given twice";
}

void TstSetList::brokenListIsRefusedWhole() {
    QFETCH(QByteArray, document);
    QFETCH(QString, error);
    TFixture fixture;
    QFile file(fixture.Path("broken.pultrion-setlist"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document);
    // Closing writes out what QFile still buffers; the window must find the whole document on
    // disk.
    file.close();
    const QStringList shown = fixture.RowTexts();

    // Opened from the window's button, as the user does.
    fixture.NextPaths = {fixture.Path("broken.pultrion-setlist")};
    fixture.Click("buOpenList");
    QCOMPARE(ShownErrors().Errors.size(), 1);
    const QString text = ShownErrors().Errors.first();
    QVERIFY2(text.startsWith(QStringLiteral("Cannot open the set list \"%1\": ")
                                 .arg(fixture.Path("broken.pultrion-setlist"))),
             qPrintable(text));
    QVERIFY2(text.contains(error), qPrintable(text));
    // The list shown stays as it was.
    QCOMPARE(fixture.RowTexts(), shown);
    QCOMPARE(fixture.List().List().File(), fixture.Path("gig.pultrion-setlist"));
}

void TstSetList::missingEntryIsShownAndKept() {
    TFixture fixture;
    QCOMPARE(fixture.RowTexts(),
             QStringList({"1. intro", "2. ballad", "3. gone (missing)", "4. finale"}));
    // Saved again, the missing entry stays in its place.
    fixture.NextPaths = {fixture.Path("again")};
    // The path given was "again" without an ending, and the file is read back as
    // "again.pultrion-setlist": saving adds the ending.
    fixture.Click("buSaveList");
    QCOMPARE(ShownErrors().Errors, QStringList());
    QCOMPARE(SetListFile::Read(fixture.Path("again.pultrion-setlist")), fixture.Entries);

    // Recalled, it tells why and changes nothing; the next key goes on past it.
    fixture.List().ShowRecalled(1);
    fixture.Rig.ClearSent();
    const TSetup before = fixture.Rig.Window().Model().Setup();
    fixture.Press(Qt::Key_PageDown);
    QCOMPARE(ShownErrors().Errors.size(), 1);
    QVERIFY2(ShownErrors().Errors.first().startsWith(
                 QStringLiteral("Cannot open the set-up \"%1\"").arg(fixture.Entries.at(2))),
             qPrintable(ShownErrors().Errors.first()));
    QCOMPARE(fixture.Rig.Sent(), QStringList());
    QVERIFY(fixture.Rig.Window().Model().Setup() == before);
    // The mark moves to the missing entry although its recall failed. That is what lets the next
    // Page Down reach index 3 instead of trying index 2 again.
    QCOMPARE(fixture.RowTexts().at(2), QString::fromUtf8("\u25B6 3. gone (missing)"));
    fixture.Press(Qt::Key_PageDown);
    QCOMPARE(fixture.Rig.Sent().count(QLatin1String(MasterVolume100)), 1);
    QCOMPARE(fixture.Rig.Window().windowTitle(), QStringLiteral("finale[*] — Pultrion"));
}

void TstSetList::entriesAreAddedRemovedAndMoved() {
    TFixture fixture;
    fixture.List().show();
    QListWidget *rows = fixture.Rows();
    rows->setCurrentRow(0);
    // The second file does not exist and is still taken into the list, shown as missing.
    fixture.NextPaths = {fixture.Path("songs/finale.pultrion"), fixture.Path("songs/x.pultrion")};
    fixture.Click("buAdd");
    QCOMPARE(fixture.Asked, QList{TSetListWindow::TPathKind::AddSetups});
    // After the row selected, the last one added selected.
    QCOMPARE(fixture.RowTexts(), QStringList({"1. intro", "2. finale", "3. x (missing)",
                                              "4. ballad", "5. gone (missing)", "6. finale"}));
    QCOMPARE(rows->currentRow(), 2);
    // Traced from the rows intro, finale, x: two moves up give x, intro, finale, the third changes
    // nothing, and the move down gives intro, x, finale with x selected at row 1.
    fixture.Click("buMoveUp");
    fixture.Click("buMoveUp");
    // At the top it stays.
    fixture.Click("buMoveUp");
    QCOMPARE(rows->currentRow(), 0);
    fixture.Click("buMoveDown");
    QCOMPARE(fixture.RowTexts().mid(0, 3),
             QStringList({"1. intro", "2. x (missing)", "3. finale"}));
    // The first click removes x. The selection then falls on the finale that moved up into row 1,
    // so the second click removes that one and the four entries of the file are left.
    fixture.Click("buRemove");
    fixture.Click("buRemove");
    QCOMPARE(fixture.RowTexts(),
             QStringList({"1. intro", "2. ballad", "3. gone (missing)", "4. finale"}));
    // The entries are again those of the file, yet the list counts as modified: it is not compared
    // with what was saved.
    QVERIFY(fixture.List().List().Modified());
    QVERIFY(fixture.List().isWindowModified());
}

void TstSetList::doubleClickAndEnterRecallAnEntry() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    fixture.Rig.Find<QAction>("mnSetList")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.List()));
    QListWidget *rows = fixture.Rows();

    // The first entry holds the set-up of a first start: it goes out whole, as Open sends it.
    const QPoint first = rows->visualItemRect(rows->item(0)).center();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, first);
    const QString difference = FirstDifference(rig.Sent(), FirstStartSetupStream());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(rig.Window().windowTitle(), QStringLiteral("Intro[*] — Pultrion"));
    QCOMPARE(fixture.List().List().Current(), std::optional(0));

    rig.ClearSent();
    rows->setCurrentRow(1);
    QTest::keyClick(rows, Qt::Key_Return);
    QCOMPARE(ShownErrors().Errors, QStringList());
    // As the first message sent since ClearSent, it shows that nothing went out ahead of the
    // set-up.
    QCOMPARE(rig.Sent().first(), QStringLiteral("F0 7E 7F 09 01 F7"));
    QCOMPARE(rig.Sent().count(QLatin1String(MasterVolume90)), 1);
    QCOMPARE(rig.Window().windowTitle(), QStringLiteral("Ballad[*] — Pultrion"));
    QCOMPARE(fixture.RowTexts().at(1), QString::fromUtf8("\u25B6 2. ballad"));
    // One undo step, as Open is.
    QCOMPARE(rig.Window().EditSteps().undoText(), QStringLiteral("Open set-up"));
}

void TstSetList::pageKeysStepThroughTheList() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    // Before any recall, both keys start at the first entry.
    fixture.Press(Qt::Key_PageUp);
    // With no current entry, Page Up does not go to the end of the list or do nothing: it recalls
    // index 0, just as Page Down would.
    QCOMPARE(fixture.List().List().Current(), std::optional(0));
    fixture.Press(Qt::Key_PageDown);
    QCOMPARE(rig.Sent().count(QLatin1String(MasterVolume90)), 1);
    QCOMPARE(rig.Window().windowTitle(), QStringLiteral("Ballad[*] — Pultrion"));
    fixture.Press(Qt::Key_PageUp);
    QCOMPARE(rig.Window().windowTitle(), QStringLiteral("Intro[*] — Pultrion"));
    // The ballad's volume of 90 is gone again: a recall replaces the whole set-up and leaves
    // nothing of the song before.
    QVERIFY(rig.Window().Model().Setup() == FirstStartSetup());
    // Past the first entry nothing happens.
    rig.ClearSent();
    fixture.Press(Qt::Key_PageUp);
    QCOMPARE(rig.Sent(), QStringList());
    // Going from one unedited song to the next never asks about unsaved changes.
    QCOMPARE(fixture.Questions, 0);
}

void TstSetList::programChangeRecallsAnEntryAndIsNotPassedOn() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    // The menu counts channels from 1 and the status byte from 0, so channel 4 is the C3 used
    // below, and C4 is channel 5.
    fixture.ChooseRecallChannel(4);
    QVERIFY(rig.Find<QAction>("mnSetListRecall4")->isChecked());

    // On another channel a program change is played as before, on P 1's channel.
    QVERIFY(rig.Inject({0xC4, 0x07}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Sent(), QStringList{"C0 07"}, TEditorRig::PassThroughDeadlineMs);
    rig.ClearSent();

    // Program 2 on channel 4 recalls entry 2, and only the set-up goes out.
    QVERIFY(rig.Inject({0xC3, 0x01}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Window().windowTitle(), QStringLiteral("Ballad[*] — Pultrion"),
                              TEditorRig::PassThroughDeadlineMs);
    QCOMPARE(ShownErrors().Errors, QStringList());
    // The first-start stream with the ballad's master volume, and nothing passed on besides.
    QStringList expected = FirstStartSetupStream();
    const qsizetype master = expected.indexOf(QStringLiteral("F0 47 10 42 5D 40 00 04 41 F7"));
    // indexOf gives -1 when the message is not found, and this stops the test before that is used
    // as an index in the next line.
    QVERIFY(master >= 0);
    expected[master] = QLatin1String(MasterVolume90);
    const QString difference = FirstDifference(rig.Sent(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // A program past the list's end recalls nothing and is not played either.
    rig.ClearSent();
    // Byte 09 means index 9 in a list of four. The note after it serves as a marker: once it has
    // arrived and stands alone in Sent(), the program change was held back, with no need to wait
    // for something not to happen. The note is expected with 91, on channel 2, while before the
    // recall the output went out on channel 1.
    QVERIFY(rig.Inject({0xC3, 0x09}));
    QVERIFY(rig.Inject({0x93, 0x3C, 0x40}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Sent(), QStringList{"91 3C 40"},
                              TEditorRig::PassThroughDeadlineMs);
    QCOMPARE(rig.Window().windowTitle(), QStringLiteral("Ballad[*] — Pultrion"));

    // Off: program changes on that channel are played again.
    fixture.ChooseRecallChannel(0);
    rig.ClearSent();
    // The same channel as before, and a program that would have recalled the first entry; now it
    // comes out as an ordinary program change.
    QVERIFY(rig.Inject({0xC3, 0x00}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Sent(), QStringList{"C1 00"}, TEditorRig::PassThroughDeadlineMs);
}

void TstSetList::nextControllerStepsOnAndIsNotPassedOn() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    fixture.ChooseRecallChannel(1);
    auto *controller = rig.Find<QSpinBox>("seRecallNext");
    QCOMPARE(controller->text(), QStringLiteral("Off"));
    controller->setValue(80);

    // The foot switch down steps on, up does nothing; neither is played.
    QVERIFY(rig.Inject({0xB0, 80, 127}));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.List().List().Current(), std::optional(0),
                              TEditorRig::PassThroughDeadlineMs);
    QVERIFY(rig.Inject({0xB0, 80, 0}));
    // 64 is the lowest value that counts as pressed; the table further down has 63 as released.
    QVERIFY(rig.Inject({0xB0, 80, 64}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Window().windowTitle(), QStringLiteral("Ballad[*] — Pultrion"),
                              TEditorRig::PassThroughDeadlineMs);
    // Controller 80 is 50 in hexadecimal. The pattern takes any channel, so the controller would
    // also be found if it were passed on to a different one.
    QCOMPARE(rig.Sent().filter(QRegularExpression("^B. 50 ")), QStringList());
    // Other controllers on the channel are played.
    rig.ClearSent();
    QVERIFY(rig.Inject({0xB0, 7, 100}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Sent(), QStringList{"B1 07 64"},
                              TEditorRig::PassThroughDeadlineMs);
}

// The channel counts from 0 here, unlike in the menu: 2 goes with status C2 and 15 with BF. A next
// of -1 means that no controller steps on. Holding back and acting are separate columns because a
// released switch is held back without causing an action.
void TstSetList::recallInputTellsItsMessages_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("next");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("heldBack");
    QTest::addColumn<int>("action");
    // action: -1 none, -2 next, otherwise the entry.
    QTest::newRow("program on the channel") << 2 << -1 << QByteArray("\xC2\x05", 2) << true << 5;
    QTest::newRow("program 128") << 2 << -1 << QByteArray("\xC2\x7F", 2) << true << 127;
    QTest::newRow("program on another channel")
        << 2 << -1 << QByteArray("\xC3\x05", 2) << false << -1;
    QTest::newRow("off") << TRecallInput::Off << 10 << QByteArray("\xC0\x05", 2) << false << -1;
    // This row and the next mark the border: 40 is 64 and steps on, 3F is 63 and does not.
    QTest::newRow("next pressed") << 15 << 10 << QByteArray("\xBF\x0A\x40", 3) << true << -2;
    QTest::newRow("next released") << 15 << 10 << QByteArray("\xBF\x0A\x3F", 3) << true << -1;
    QTest::newRow("another controller") << 15 << 10 << QByteArray("\xBF\x0B\x7F", 3) << false << -1;
    QTest::newRow("no next controller") << 15 << -1 << QByteArray("\xBF\x0A\x7F", 3) << false << -1;
    // The note number 3C is 60, the same as the next controller, and the channel fits too. Only
    // the kind of message tells them apart, so it must be passed on.
    QTest::newRow("a note") << 0 << 60 << QByteArray("\x90\x3C\x40", 3) << false << -1;
}

void TstSetList::recallInputTellsItsMessages() {
    QFETCH(int, channel);
    QFETCH(int, next);
    QFETCH(QByteArray, message);
    QFETCH(bool, heldBack);
    QFETCH(int, action);
    const TRecallInput recall(channel, next);
    // Each char becomes an unsigned byte here, so C2 arrives as 194 even where char is signed.
    const std::vector<std::uint8_t> bytes(message.begin(), message.end());
    QCOMPARE(recall.HoldsBack(bytes), heldBack);
    const std::optional<TRecallInput::TAction> told = recall.ActionOf(bytes);
    if (action == -1) {
        QVERIFY(!told);
    } else if (action == -2) {
        QVERIFY(told && told->Kind == TRecallInput::TAction::TKind::Next);
    } else {
        QVERIFY(told && told->Kind == TRecallInput::TAction::TKind::Entry);
        QCOMPARE(told->Entry, action);
    }
    // What a real-time thread reads back is the same choice.
    QVERIFY(TRecallInput::FromPacked(recall.Packed()) == recall);
}

void TstSetList::listAndRecallAreStoredForTheNextStart() {
    TFixture fixture;
    TEditorRig &rig = fixture.Rig;
    fixture.ChooseRecallChannel(16);
    rig.Find<QSpinBox>("seRecallNext")->setValue(64);
    // Nothing was recalled before, so this recalls the first entry, the Intro expected in the
    // title after the restart.
    fixture.Press(Qt::Key_PageDown);

    rig.Stop();
    // The settings belong to the rig and outlast Stop(), so they can be read here and are found
    // again by Start().
    QCOMPARE(rig.Settings.Values.value("Global/SetList").toString(),
             fixture.Path("gig.pultrion-setlist"));
    QCOMPARE(rig.Settings.Values.value("Global/SetListRecall").toString(), QStringLiteral("16"));
    QCOMPARE(rig.Settings.Values.value("Global/SetListNext").toString(), QStringLiteral("64"));

    rig.Start();
    QCOMPARE(ShownErrors().Errors, QStringList());
    // Fetched only after Start(), so that it is the window of the new run and not that of the one
    // stopped above.
    TSetListWindow &list = rig.Window().SetListWindow();
    QCOMPARE(list.List().Entries(), fixture.Entries);
    QVERIFY(rig.Find<QAction>("mnSetListRecall16")->isChecked());
    QCOMPARE(rig.Find<QSpinBox>("seRecallNext")->value(), 64);
    QCOMPARE(rig.Window().windowTitle(), QStringLiteral("Intro[*] — Pultrion"));

    // A list that cannot be opened at the start is shown and stays stored.
    QVERIFY(QFile::remove(fixture.Path("gig.pultrion-setlist")));
    // The file is removed while its list is still open. Stopping does not write it again, so the
    // next start looks for a list that is not there.
    rig.Stop();
    rig.Start();
    QCOMPARE(ShownErrors().Errors.size(), 1);
    rig.Stop();
    // The run that failed to open the list has stopped by now, and its stop did not clear the
    // stored path.
    QCOMPARE(rig.Settings.Values.value("Global/SetList").toString(),
             fixture.Path("gig.pultrion-setlist"));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstSetList>(argc, argv);
}

#include "tst_set_list.moc"
