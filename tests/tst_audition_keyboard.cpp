/*
 * Drives an editor built by the test rig with simulated mouse, key and MIDI input, and compares
 * what it sends with expected messages written as hex bytes. Each test builds its own rig, and all
 * but the menu test reach the keys through OpenKeyboard, which must succeed before anything is
 * pressed, since key input and the ending of held notes depend on the focus. Presses travel from
 * the keys to the rig's list of sent messages, read by Sent and emptied by ClearSent between
 * steps. Play goes the other way, from the MIDI input to the lit keys. The list of shown errors is
 * shared by the tests, so it is emptied before each one.
 */
#include "controls/PianoKeyboard.h"
#include "editor/AuditionKeyboardWindow.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/HeldInputCases.h"
#include "harness/HexBytes.h"
#include "harness/TestMain.h"
#include "platform/MidiIn.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <algorithm>

// The audition keyboard of the View menu, played as a user plays it: its notes go out on the
// active part's channel and end where they started; the input's notes light its keys.
namespace {

// Whether the window is the active one and its keys have the focus. A tool window counts as
// active while its parent is, so the toolkit's own wait for that returns too soon.
bool KeysHaveTheFocus(Harness::TEditorRig &rig) {
    auto *window = rig.Find<TAuditionKeyboardWindow>(QStringLiteral("FrmKeyboard"));
    // The wait keeps running the event loop, because activation and focus arrive as events. Both
    // conditions are tested together in each round, so a moment in which only one holds does not
    // count.
    return QTest::qWaitFor([&] {
        return QApplication::activeWindow() == window &&
               rig.Find<TPianoKeyboard>(QStringLiteral("kbKeys"))->hasFocus();
    });
}

// Opens the keyboard from the menu and waits until it has the focus.
TPianoKeyboard *OpenKeyboard(Harness::TEditorRig &rig) {
    rig.Find<QAction>(QStringLiteral("mnKeyboard"))->trigger();
    // A null result means the focus never came within the wait. QVERIFY cannot be used here, as it
    // returns without a value, so callers check the pointer themselves before they press anything.
    return KeysHaveTheFocus(rig) ? rig.Find<TPianoKeyboard>(QStringLiteral("kbKeys")) : nullptr;
}

// Builds the event by hand because the auto-repeat flag has to be set, which QTest's key functions
// do not offer. sendEvent delivers it before returning, so the event can live on the stack.
void SendKey(QWidget *target, QEvent::Type type, Qt::Key key, bool autoRepeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(target, &event);
}

// Feeds messages to the MIDI input one at a time, in order. A failed check leaves only this
// function, not the test that called it.
void Play(Harness::TEditorRig &rig, const QStringList &messages) {
    auto *input = rig.Find<TMidiInput>(QStringLiteral("miMIDI"));
    for (const QString &message : messages) {
        QVERIFY(rig.Inject(Harness::HexBytes(message)));
        // Waits until the input has no message left, so that the caller can look at the lit keys
        // straight after Play.
        QTRY_COMPARE(input->MessageCount(), 0);
    }
}

// Takes its list by value and sorts the copy, for comparisons in which the order of the messages
// is not part of what is tested.
QStringList Sorted(QStringList messages) {
    std::sort(messages.begin(), messages.end());
    return messages;
}

} // namespace

class TstAuditionKeyboard : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and again before each data row. Without it, an
    // error shown in one test would fail the isEmpty check of a later one.
    void init() { Harness::ShownErrors().Errors.clear(); }
    void menuEntryAndShortcutOpenItDockedUnderTheWindow();
    void mousePlaysTheActivePartWithTheVelocityOfThePress_data();
    void mousePlaysTheActivePartWithTheVelocityOfThePress();
    void slidingOverTheKeysPlaysEachKey();
    void computerKeysPlayTwoRows_data();
    void computerKeysPlayTwoRows();
    void keyRepeatAndShortcutsPlayNothing();
    void octaveShiftMovesTheRangeAndHeldNotesEndAsTheyStarted();
    void heldNoteEndsOnThePartItStartedOn_data();
    void heldNoteEndsOnThePartItStartedOn();
    void losingTheFocusOrClosingEndsEveryHeldNote();
    void panicForgetsHeldNotes();
    void inputNotesLightTheKeys();
};

// The one test that opens the window by its shortcut; the others trigger the menu action. It then
// follows where the window stands as the main window moves, changes size and runs out of room.
void TstAuditionKeyboard::menuEntryAndShortcutOpenItDockedUnderTheWindow() {
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    auto *entry = rig.Find<QAction>(QStringLiteral("mnKeyboard"));
    QCOMPARE(entry->text(), QStringLiteral("&Keyboard"));
    QCOMPARE(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    TFrmAkai &main = rig.Window();
    // A shortcut is matched only in the active window, so Ctrl+K sent earlier could go unnoticed.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_K, Qt::ControlModifier);

    QVERIFY(KeysHaveTheFocus(rig));
    auto *window = rig.Find<TAuditionKeyboardWindow>(QStringLiteral("FrmKeyboard"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Keyboard"));
    QVERIFY(window->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(rig.Find<QLabel>(QStringLiteral("laRange"))->text(), QStringLiteral("C2 – C7"));
    // QRect's bottom is the last row inside the rectangle, hence the + 1: a frame with its top at
    // 30 and a height of 400 ends at row 429, and the keyboard starts at 430. Window positions can
    // settle late, so this is asked again through QTRY_VERIFY.
    const auto docked = [&] {
        return window->frameGeometry().topLeft() ==
               QPoint(main.frameGeometry().left(), main.frameGeometry().bottom() + 1);
    };
    QTRY_VERIFY(docked());

    // It follows the window when it moves, and when the part strip goes and the window's size
    // changes.
    main.move(20, 30);
    QTRY_VERIFY(docked());
    // Kept to prove that the size really changed; otherwise the docking check after it could pass
    // on the old geometry.
    const QSize multiSize = main.frameGeometry().size();
    Harness::Click(rig, QStringLiteral("buMulti"));
    QTRY_VERIFY(main.frameGeometry().size() != multiSize);
    QTRY_VERIFY(docked());

    // With no room left under the window on the screen, it stands on top of it.
    const QRect screen = main.screen()->availableGeometry();
    // The frame's last row comes to lie 11 above the screen's last one, which leaves 11 rows below
    // it, too few for keys 127 pixels high.
    main.move(20, screen.bottom() - main.frameGeometry().height() - 10);
    QTRY_COMPARE(window->frameGeometry().bottomLeft(),
                 QPoint(main.frameGeometry().left(), main.frameGeometry().top() - 1));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

void TstAuditionKeyboard::mousePlaysTheActivePartWithTheVelocityOfThePress_data() {
    // Keys of 14 pixels by 127, black ones of 9 by 85, C2 to C7: the velocity grows from 1 at
    // the top of a key to 127 at its front edge.
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QStringList>("sent");
    // On a white key the velocity is the row plus one: row 0 gives 01, row 63 gives 64 (hex 40)
    // and row 126 gives 127 (hex 7F). The column is x / 14, so 100 falls on white key 7 counted
    // from 0 at C2, which is C3, note 48 (hex 30).
    QTest::newRow("C3 at its top") << QPoint(100, 0) << QStringList{"92 30 01", "82 30 00"};
    QTest::newRow("C3 at its front") << QPoint(100, 126) << QStringList{"92 30 7F", "82 30 00"};
    QTest::newRow("C3 halfway") << QPoint(105, 63) << QStringList{"92 30 40", "82 30 00"};
    // A black key spreads the same range over 85 rows: 1 + 40 * 126 / 84 = 61, hex 3D. It lies
    // across the border of C3 and D3 at x = 112.
    QTest::newRow("C#3") << QPoint(112, 40) << QStringList{"92 31 3D", "82 31 00"};
    QTest::newRow("C#3 at its front") << QPoint(112, 84) << QStringList{"92 31 7F", "82 31 00"};
    // One row below the black key's front edge the same x belongs to D3, and the velocity follows
    // the white key's scale again: 85 + 1 = 86, hex 56.
    QTest::newRow("D3 below C#3") << QPoint(112, 85) << QStringList{"92 32 56", "82 32 00"};
    QTest::newRow("the lowest C") << QPoint(3, 100) << QStringList{"92 24 65", "82 24 00"};
    QTest::newRow("B6") << QPoint(485, 20) << QStringList{"92 5F 15", "82 5F 00"};
    // C2 to C7 has 36 white keys, 504 pixels in all, so x = 500 falls on the last one, C7, note 96
    // (hex 60).
    QTest::newRow("the top C") << QPoint(500, 126) << QStringList{"92 60 7F", "82 60 00"};
}

void TstAuditionKeyboard::mousePlaysTheActivePartWithTheVelocityOfThePress() {
    QFETCH(QPoint, press);
    QFETCH(QStringList, sent);
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    TPianoKeyboard *keys = OpenKeyboard(rig);
    QVERIFY(keys);

    QTest::mousePress(keys, Qt::LeftButton, {}, press);
    // Only the note-on may be out while the button is down; the note-off has to wait for the
    // release.
    QCOMPARE(rig.Sent(), sent.mid(0, 1));
    QTest::mouseRelease(keys, Qt::LeftButton, {}, press);
    QCOMPARE(rig.Sent(), sent);
    // Another button plays nothing, and a press beside the keys neither.
    rig.ClearSent();
    QTest::mouseClick(keys, Qt::RightButton, {}, press);
    // The 36 white keys end at x = 503, so 505 is just past the top C.
    QTest::mouseClick(keys, Qt::LeftButton, {}, QPoint(505, 60));
    QCOMPARE(rig.Sent(), QStringList());
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

void TstAuditionKeyboard::slidingOverTheKeysPlaysEachKey() {
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    TPianoKeyboard *keys = OpenKeyboard(rig);
    QVERIFY(keys);

    // The press sounds C3 at velocity 111 (hex 6F). The move to x = 104 stays on C3 and sends
    // nothing, although the row changes. At x = 118 the pointer is on D3: C3 ends first, then D3
    // starts at 127 from row 126. The rest of the way leads below the keys, and D3 ends exactly
    // once.
    QTest::mousePress(keys, Qt::LeftButton, {}, QPoint(100, 110));
    QTest::mouseMove(keys, QPoint(104, 120));
    QTest::mouseMove(keys, QPoint(118, 126));
    QTest::mouseMove(keys, QPoint(118, 300));
    QTest::mouseRelease(keys, Qt::LeftButton, {}, QPoint(118, 300));
    QCOMPARE(rig.Sent(), QStringList({"92 30 6F", "82 30 00", "92 32 7F", "82 32 00"}));
}

void TstAuditionKeyboard::computerKeysPlayTwoRows_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("sent");
    // Computer keys have no press position, so each note has the fixed velocity 100 (hex 64). Z is
    // the C one octave above the lowest key shown, and Q the C an octave above Z.
    QTest::newRow("Z") << int(Qt::Key_Z) << QStringList{"92 30 64", "82 30 00"};
    QTest::newRow("S") << int(Qt::Key_S) << QStringList{"92 31 64", "82 31 00"};
    QTest::newRow("C") << int(Qt::Key_C) << QStringList{"92 34 64", "82 34 00"};
    QTest::newRow("G") << int(Qt::Key_G) << QStringList{"92 36 64", "82 36 00"};
    QTest::newRow("M") << int(Qt::Key_M) << QStringList{"92 3B 64", "82 3B 00"};
    QTest::newRow("Q") << int(Qt::Key_Q) << QStringList{"92 3C 64", "82 3C 00"};
    QTest::newRow("2") << int(Qt::Key_2) << QStringList{"92 3D 64", "82 3D 00"};
    QTest::newRow("R") << int(Qt::Key_R) << QStringList{"92 41 64", "82 41 00"};
    QTest::newRow("7") << int(Qt::Key_7) << QStringList{"92 46 64", "82 46 00"};
    QTest::newRow("U") << int(Qt::Key_U) << QStringList{"92 47 64", "82 47 00"};
    // A and 1 stand where a piano has no black key. Their expected list is empty, and mid on an
    // empty list is empty too, so the test body needs no special case.
    QTest::newRow("A plays nothing") << int(Qt::Key_A) << QStringList();
    QTest::newRow("1 plays nothing") << int(Qt::Key_1) << QStringList();
}

void TstAuditionKeyboard::computerKeysPlayTwoRows() {
    QFETCH(int, key);
    QFETCH(QStringList, sent);
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    TPianoKeyboard *keys = OpenKeyboard(rig);
    QVERIFY(keys);

    QTest::keyPress(keys, static_cast<Qt::Key>(key));
    QCOMPARE(rig.Sent(), sent.mid(0, 1));
    QTest::keyRelease(keys, static_cast<Qt::Key>(key));
    QCOMPARE(rig.Sent(), sent);
}

void TstAuditionKeyboard::keyRepeatAndShortcutsPlayNothing() {
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    TPianoKeyboard *keys = OpenKeyboard(rig);
    QVERIFY(keys);

    // A held key repeats as pairs of release and press, both flagged as auto-repeat. If those were
    // played, the list would hold four pairs instead of one.
    SendKey(keys, QEvent::KeyPress, Qt::Key_Z);
    for (int repeat = 0; repeat < 3; ++repeat) {
        SendKey(keys, QEvent::KeyRelease, Qt::Key_Z, true);
        SendKey(keys, QEvent::KeyPress, Qt::Key_Z, true);
    }
    SendKey(keys, QEvent::KeyRelease, Qt::Key_Z);
    // Without the modifiers X and C would play D3 and E3, so a shortcut taken for a note would
    // show up in the list.
    QTest::keyClick(keys, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(keys, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(rig.Sent(), QStringList({"92 30 64", "82 30 00"}));

    // A key held by the mouse as well sounds once, until both let go.
    SendKey(keys, QEvent::KeyPress, Qt::Key_Z);
    // This press at row 0 would send 92 30 01 if it started the note again. The list below has
    // only the note-on of the Z key, and its note-off comes with the last release, here the
    // mouse's.
    QTest::mousePress(keys, Qt::LeftButton, {}, QPoint(100, 0));
    SendKey(keys, QEvent::KeyRelease, Qt::Key_Z);
    QVERIFY(keys->IsDown(48));
    QTest::mouseRelease(keys, Qt::LeftButton, {}, QPoint(100, 0));
    QVERIFY(!keys->IsDown(48));
    QCOMPARE(rig.Sent(), QStringList({"92 30 64", "82 30 00", "92 30 64", "82 30 00"}));
}

void TstAuditionKeyboard::octaveShiftMovesTheRangeAndHeldNotesEndAsTheyStarted() {
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    TPianoKeyboard *keys = OpenKeyboard(rig);
    QVERIFY(keys);
    auto *down = rig.Find<QToolButton>(QStringLiteral("buOctaveDown"));
    auto *up = rig.Find<QToolButton>(QStringLiteral("buOctaveUp"));
    auto *range = rig.Find<QLabel>(QStringLiteral("laRange"));

    // Z held while the range moves up ends on the note it started.
    QTest::keyPress(keys, Qt::Key_Z);
    QTest::keyClick(keys, Qt::Key_Right);
    QTest::keyRelease(keys, Qt::Key_Z);
    QCOMPARE(range->text(), QStringLiteral("C3 – C8"));
    QTest::keyClick(keys, Qt::Key_Z);
    QTest::mouseClick(keys, Qt::LeftButton, {}, QPoint(3, 0));
    QCOMPARE(rig.Sent(),
             QStringList({"92 30 64", "82 30 00", "92 3C 64", "82 3C 00", "92 30 01", "82 30 00"}));

    // The buttons go as far as the MIDI notes go, and leave the focus on the keys.
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(range->text(), QStringLiteral("C4 – C9"));
    // C9 is note 120; another octave would end at C10, note 132, beyond the highest MIDI note 127.
    QVERIFY(!up->isEnabled());
    QTest::keyClick(keys, Qt::Key_Right);
    QCOMPARE(range->text(), QStringLiteral("C4 – C9"));
    QVERIFY(keys->hasFocus());
    // From C4 five steps reach C-1, note 0. The sixth click meets the disabled button and must
    // change nothing.
    for (int octave = 0; octave < 6; ++octave)
        QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(range->text(), QStringLiteral("C-1 – C4"));
    QVERIFY(!down->isEnabled() && up->isEnabled());
    rig.ClearSent();
    // With note 0 as the lowest key, Z plays 12 (hex 0C), U plays 24 + 11 = 35 (hex 23), and the
    // top key is C4, 60 (hex 3C).
    QTest::keyClick(keys, Qt::Key_Z);
    QTest::keyClick(keys, Qt::Key_U);
    QTest::mouseClick(keys, Qt::LeftButton, {}, QPoint(500, 126));
    QCOMPARE(rig.Sent(),
             QStringList({"92 0C 64", "82 0C 00", "92 23 64", "82 23 00", "92 3C 7F", "82 3C 00"}));
}

void TstAuditionKeyboard::heldNoteEndsOnThePartItStartedOn_data() {
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("nextNote");
    QTest::newRow("key, another part") << false << "paPart0"
                                       << "90 30 64";
    QTest::newRow("mouse, another part") << true << "paPart0"
                                         << "90 30 7F";
    // Here the part stays the same and its channel changes. Channel 9 appears in the status byte
    // as 8, since MIDI counts channels from 0 there.
    QTest::newRow("key, the part's channel") << false << "seChannel 9"
                                             << "98 30 64";
}

void TstAuditionKeyboard::heldNoteEndsOnThePartItStartedOn() {
    QFETCH(bool, byMouse);
    QFETCH(QString, change);
    QFETCH(QString, nextNote);
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    TPianoKeyboard *keys = OpenKeyboard(rig);
    QVERIFY(keys);
    const QPoint c3(100, 126);
    // Both ways of playing aim at note 48, so the rows differ only in velocity: 127 from the key's
    // front edge, 100 from the computer key.
    const auto press = [&] {
        if (byMouse)
            QTest::mousePress(keys, Qt::LeftButton, {}, c3);
        else
            QTest::keyPress(keys, Qt::Key_Z);
    };
    const auto release = [&] {
        if (byMouse)
            QTest::mouseRelease(keys, Qt::LeftButton, {}, c3);
        else
            QTest::keyRelease(keys, Qt::Key_Z);
    };

    press();
    Harness::ChangePart(rig.Window(), change);
    // Delivers what the change has queued while the note is still held, so that the release meets
    // the new state.
    QCoreApplication::sendPostedEvents();
    // Losing the focus ends held notes, so the note has to outlast the change with the focus in
    // place for the release below to test anything.
    QVERIFY(keys->hasFocus());
    release();
    // The second note shows that the change took effect: it starts and ends on the new channel,
    // while the first ended on 82.
    press();
    release();
    const QString firstNote = byMouse ? "92 30 7F" : "92 30 64";
    // Derives the note-off from the note-on: the first digit becomes 8 and the last two 00, so 98
    // 30 64 gives 88 30 00.
    QString nextRelease = nextNote;
    nextRelease.replace(0, 1, QLatin1Char('8'));
    nextRelease.replace(6, 2, QStringLiteral("00"));
    QTRY_COMPARE(Harness::PlayedMessages(rig.Sent()),
                 QStringList({firstNote, "82 30 00", nextNote, nextRelease}));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

void TstAuditionKeyboard::losingTheFocusOrClosingEndsEveryHeldNote() {
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    TPianoKeyboard *keys = OpenKeyboard(rig);
    QVERIFY(keys);

    // Three notes are held at once, C#3 by the mouse, C3 by Z and D3 by X, so that both kinds of
    // holding have to be ended.
    QTest::mousePress(keys, Qt::LeftButton, {}, QPoint(112, 84));
    QTest::keyPress(keys, Qt::Key_Z);
    QTest::keyPress(keys, Qt::Key_X);
    rig.ClearSent();
    rig.Window().activateWindow();
    QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &rig.Window(); }));
    // The test asks that each held note ends once, not in which order, hence the sorting.
    QTRY_COMPARE(Sorted(rig.Sent()), QStringList({"82 30 00", "82 31 00", "82 32 00"}));
    // What the keys let go of afterwards plays nothing more.
    QTest::mouseRelease(keys, Qt::LeftButton, {}, QPoint(112, 84));
    QTest::keyRelease(keys, Qt::Key_Z);
    QTest::keyRelease(keys, Qt::Key_X);
    QCOMPARE(rig.Sent().size(), 3);

    // Back on the keyboard, a key held while it closes ends with it.
    keys = OpenKeyboard(rig);
    QVERIFY(keys);
    rig.ClearSent();
    QTest::keyPress(keys, Qt::Key_Q);
    rig.Find<TAuditionKeyboardWindow>(QStringLiteral("FrmKeyboard"))->close();
    // Compared without waiting: the note-off has to be out by the time close returns.
    QCOMPARE(rig.Sent(), QStringList({"92 3C 64", "82 3C 00"}));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

void TstAuditionKeyboard::panicForgetsHeldNotes() {
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    TPianoKeyboard *keys = OpenKeyboard(rig);
    QVERIFY(keys);

    QTest::keyPress(keys, Qt::Key_Z);
    // Another part is made active while Z is held, so the release can tell the two cases apart: a
    // remembered note would end with 82 30 00, a forgotten one gives 80 30 00.
    Harness::Click(rig, QStringLiteral("paPart0"));
    QCoreApplication::sendPostedEvents();
    Harness::Click(rig, QStringLiteral("SpeedButton1"));
    // Drops the note-on and whatever the part change and the panic sent, so that only the release
    // is compared.
    rig.ClearSent();
    // The panic silenced P 3: the release goes to the part played now, as the input's does.
    QTest::keyRelease(keys, Qt::Key_Z);
    QCOMPARE(rig.Sent(), QStringList({"80 30 00"}));
}

void TstAuditionKeyboard::inputNotesLightTheKeys() {
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    TPianoKeyboard *keys = OpenKeyboard(rig);
    QVERIFY(keys);

    // Held on two channels of the input, C3 stays lit until both let go.
    Play(rig, {"91 30 40", "95 30 40", "90 3C 7F"});
    QVERIFY(keys->IsLit(48) && keys->IsLit(60) && !keys->IsLit(49));
    Play(rig, {"81 30 00"});
    QVERIFY(keys->IsLit(48));
    // A note-on with velocity 0 counts as a note-off, so this ends the second hold just as 81 30
    // 00 ended the first.
    Play(rig, {"95 30 00"});
    QVERIFY(!keys->IsLit(48) && keys->IsLit(60));
    // Lit notes are no notes of the keyboard's own.
    QVERIFY(!keys->IsDown(60));
    // All notes off on its channel ends it; one on another channel does not.
    Play(rig, {"B1 7B 00"});
    QVERIFY(keys->IsLit(60));
    Play(rig, {"B0 7B 00", "93 40 40", "93 41 40"});
    QVERIFY(!keys->IsLit(60) && keys->IsLit(64) && keys->IsLit(65));
    // Controller 120 (hex 78), all sound off, darkens the keys of its channel in the same way,
    // here notes 64 and 65 together.
    Play(rig, {"B3 78 00"});
    QVERIFY(!keys->IsLit(64) && !keys->IsLit(65));
    // A note outside the range shown is lit once the range comes to it; the panic ends all.
    Play(rig, {"90 10 40", "90 40 40"});
    // Note 16 lies below C2, note 36, the lowest key shown; IsLit answers for it all the same.
    QVERIFY(keys->IsLit(16));
    Harness::Click(rig, QStringLiteral("SpeedButton1"));
    QVERIFY(!keys->IsLit(16) && !keys->IsLit(64));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstAuditionKeyboard>(argc, argv);
}

#include "tst_audition_keyboard.moc"
