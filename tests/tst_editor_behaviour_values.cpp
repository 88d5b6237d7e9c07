/*
 * Works the editor's controls as a user would and compares what the window then sends, stores and
 * shows. Two table-driven tests run with slot 2 active: one moves part controls within their
 * ranges, the other types numbers that leave the range and then presses Return. A third works the
 * module-wide controls, and a fourth triggers the menu entries for the about window and for
 * quitting. Each test and each table row builds a rig of its own, so records and sent messages do
 * not carry over. The error list outlives a rig and is therefore emptied before each run.
 */
#include "about/AkaiAbout.h"
#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/MemorySettingsBackend.h"
#include "harness/PartFields.h"
#include "harness/TestMain.h"
#include "platform/TableVersionSource.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace Harness;

namespace {

// One parameter number on MIDI channel 3: "63 01 62 20 45" becomes its three control changes
// and the pause.
QStringList OnChannel3(const QString &numberAndValue) {
    // The pieces are taken by position, so the text needs five bytes with single spaces between
    // them. "65 00 64 01 41" gives B2 65 00, B2 64 01 and B2 06 41. The pause is an entry of the
    // list as well, so leaving it out fails a comparison.
    const QStringList bytes = numberAndValue.split(' ');
    return {"B2 " + bytes[0] + ' ' + bytes[1], "B2 " + bytes[2] + ' ' + bytes[3],
            "B2 06 " + bytes[4], "pause"};
}

} // namespace

// Qt Test pairs a slot with its table by name: activePartControls runs once for each row of
// activePartControls_data. Renaming one without the other separates them. Q_OBJECT in a .cpp file
// also needs the .moc include at the end.
class TstEditorBehaviourValues : public QObject {
    Q_OBJECT
private slots:
    void init();
    void activePartControls_data();
    void activePartControls();
    void typedValuesOutsideTheRange_data();
    void typedValuesOutsideTheRange();
    void moduleControls();
    void menus();
};

// Qt Test calls this before each test function and again before each table row, so an error shown
// by one row cannot fail the next.
void TstEditorBehaviourValues::init() {
    ShownErrors().Errors.clear();
}

// Each row lists every message in order, including those for the steps on the way to the final
// value. The values of a row must follow the order and types of the columns.
void TstEditorBehaviourValues::activePartControls_data() {
    QTest::addColumn<QString>("control");
    // A knob is dragged by that many pixels, a spin edit typed into, a button clicked.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("field");
    // The value in the record, which can differ from the one shown: channel 7 is stored as 6.
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("sent");
    // A strip cell of part 3 and its caption afterwards.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("caption");

    // Part 3 (slot 2) is active: MIDI channel 3, part address 13, program 3.
    QTest::newRow("knShape down") << "knShape"
                                  << "-2"
                                  << "Shape" << -2 << QStringList{"B2 10 3F", "B2 10 3E"} << ""
                                  << "";
    // This value runs either side of zero, and zero goes out as 40 hex, so one step up is 41. In
    // the row above, a drag by -2 passes -1 first and gives 3F, then 3E.
    QTest::newRow("knTone") << "knTone"
                            << "1"
                            << "Tone" << 1 << QStringList{"B2 11 41"} << ""
                            << "";
    QTest::newRow("knSpecial") << "knSpecial"
                               << "1"
                               << "Special" << 1 << QStringList{"B2 12 41"} << ""
                               << "";
    // Five pixels are five steps, and each step sends the whole parameter again: 5 times 4
    // entries, 20 in all.
    QStringList cutOff;
    for (const char *value : {"41", "42", "43", "44", "45"})
        cutOff << OnChannel3(QStringLiteral("63 01 62 20 ") + value);
    QTest::newRow("knCutOff up 5") << "knCutOff"
                                   << "5"
                                   << "CutOff" << 5 << cutOff << ""
                                   << "";
    QTest::newRow("knReso") << "knReso"
                            << "1"
                            << "Resonance" << 1 << OnChannel3("63 01 62 21 41") << ""
                            << "";
    QTest::newRow("knFine") << "knFine"
                            << "1"
                            << "Fine" << 1 << OnChannel3("65 00 64 01 41") << ""
                            << "";
    QTest::newRow("knCoarse") << "knCoarse"
                              << "1"
                              << "Coarse" << 1 << OnChannel3("65 00 64 02 41") << ""
                              << "";
    QTest::newRow("knAttack") << "knAttack"
                              << "1"
                              << "Attack" << 1 << OnChannel3("63 01 62 63 41") << ""
                              << "";
    QTest::newRow("knDecay") << "knDecay"
                             << "1"
                             << "Decay" << 1 << OnChannel3("63 01 62 64 41") << ""
                             << "";
    QTest::newRow("knRelease") << "knRelease"
                               << "1"
                               << "Release" << 1 << OnChannel3("63 01 62 66 41") << ""
                               << "";
    QTest::newRow("knRate") << "knRate"
                            << "1"
                            << "Rate" << 1 << OnChannel3("63 01 62 08 41") << ""
                            << "";
    QTest::newRow("knDepth") << "knDepth"
                             << "1"
                             << "Depth" << 1 << OnChannel3("63 01 62 09 41") << ""
                             << "";
    QTest::newRow("knDelay") << "knDelay"
                             << "1"
                             << "Delay" << 1 << OnChannel3("63 01 62 0A 41") << ""
                             << "";
    // Typing 12 passes through 1, which is itself in range, so 01 goes out before 0C.
    QTest::newRow("sePitchSens, each keystroke")
        << "sePitchSens"
        << "12"
        << "PitchSens" << 12 << OnChannel3("65 00 64 00 01") + OnChannel3("65 00 64 00 0C") << ""
        << "";
    QTest::newRow("buPorta") << "buPorta"
                             << "click"
                             << "PortaSwitch" << 64 << QStringList{"B2 41 40"} << ""
                             << "";
    // The spin edit is disabled at first; the test clicks buPorta before typing and drops the
    // message of that click. The keystrokes then give 9 (09) and 90 (5A).
    QTest::newRow("sePorta, once the switch is on")
        << "sePorta"
        << "90"
        << "PortaTime" << 90 << QStringList{"B2 05 09", "B2 05 5A"} << ""
        << "";
    // The level has no centre offset: it starts at 100, and 101 goes out as 65 hex. The 13 in the
    // message addresses the part.
    QTest::newRow("knLevel") << "knLevel"
                             << "1"
                             << "Level" << 101 << QStringList{"F0 47 10 42 5D 40 13 19 65 F7"}
                             << "paLevel2"
                             << "101";
    QTest::newRow("knReverb") << "knReverb"
                              << "1"
                              << "ReverbSend" << 41 << QStringList{"B2 5B 29"} << ""
                              << "";
    // Shown from 1 but stored and sent from 0, so 7 becomes 06. The address stays 13, because it
    // follows the slot and not the channel.
    QTest::newRow("seChannel") << "seChannel"
                               << "7"
                               << "Channel" << 6 << QStringList{"F0 47 10 42 5D 40 13 02 06 F7"}
                               << "paChan2"
                               << "7";
    // The program goes out again although only the bank changed, as a MIDI bank select takes
    // effect with the next program change. C2 02 is the unchanged program 3. The 18 before F7 is a
    // checksum: 40 + 13 + 15 + 00 + 18 is 80 hex, so another part or value needs another one.
    QTest::newRow("seBank") << "seBank"
                            << "1"
                            << "Bank" << 1
                            << QStringList{"F0 41 10 42 12 40 13 15 00 18 F7", "B2 7B 00",
                                           "B2 00 01", "C2 02"}
                            << "paProg2"
                            << "Mystix Pad 2";
    QTest::newRow("seProgNr") << "seProgNr"
                              << "5"
                              << "Program" << 4
                              << QStringList{"F0 41 10 42 12 40 13 15 00 18 F7", "B2 7B 00",
                                             "B2 00 00", "C2 04"}
                              << "paProg2"
                              << "Silky String";
}

// The first two letters of the control's name choose the gesture: kn is dragged, se is typed into,
// and anything else is clicked. A new row with another prefix would be clicked and its input
// ignored.
void TstEditorBehaviourValues::activePartControls() {
    QFETCH(QString, control);
    QFETCH(QString, input);
    QFETCH(QString, field);
    QFETCH(int, stored);
    QFETCH(QStringList, sent);
    QFETCH(QString, cell);
    QFETCH(QString, caption);

    TEditorRig rig;
    StartEditing(rig, true, 2);
    auto *porta = rig.Find<TSpinEdit>("sePorta");
    QVERIFY(!porta->isEnabled());
    if (control == QLatin1String("sePorta")) {
        Click(rig, "buPorta");
        // The click has sent B2 41 40, which is not among the messages this row expects.
        rig.ClearSent();
    }

    if (control.startsWith(QLatin1String("kn")))
        DragKnob(rig, control, input.toInt());
    else if (control.startsWith(QLatin1String("se")))
        TypeInto(rig, control, input);
    else
        Click(rig, control);

    QCOMPARE(rig.Sent(), sent);
    QCOMPARE(rig.Window().ActivePart().Get(Harness::PartFieldNamed(field)), stored);
    // Rows with an empty cell name make no claim about the strip.
    if (!cell.isEmpty())
        QCOMPARE(rig.Find<TPanel>(cell)->Caption(), caption);
    if (control == QLatin1String("buPorta"))
        QVERIFY(porta->isEnabled());
}

// Each row has two stages: what is sent and stored while the keys arrive, and what Return then
// makes of the number left in the field.
void TstEditorBehaviourValues::typedValuesOutsideTheRange_data() {
    QTest::addColumn<QString>("spin");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("sentWhileTyping");
    QTest::addColumn<int>("storedWhileTyping");
    QTest::addColumn<QString>("shownAfterReturn");
    QTest::addColumn<QStringList>("sentAfterReturn");
    QTest::addColumn<int>("storedAfterReturn");

    const QStringList program2{"F0 41 10 42 12 40 13 15 00 18 F7", "B2 7B 00", "B2 00 00", "C2 01"};
    const QStringList program20{"F0 41 10 42 12 40 13 15 00 18 F7", "B2 7B 00", "B2 00 00",
                                "C2 13"};
    // The keystrokes read 2, 20 and 200. The first two are valid and go out as 01 and 13 hex; 200
    // is held back, so 19 stays stored. Return brings the field to 128, which is stored as 127 and
    // sent as 7F.
    QTest::newRow("program 200") << "seProgNr"
                                 << "200"
                                 << "Program" << program2 + program20 << 19 << "128"
                                 << QStringList{"F0 41 10 42 12 40 13 15 00 18 F7", "B2 7B 00",
                                                "B2 00 00", "C2 7F"}
                                 << 127;
    // No keystroke is in range here, so the record keeps channel 2, its starting value, until
    // Return moves the field up to 1.
    QTest::newRow("channel 0") << "seChannel"
                               << "0"
                               << "Channel" << QStringList() << 2 << "1"
                               << QStringList{"F0 47 10 42 5D 40 13 02 00 F7"} << 0;
    // The 1 of 17 is a valid channel and is stored as 0 before the 7 makes the number too large.
    QTest::newRow("channel 17") << "seChannel"
                                << "17"
                                << "Channel" << QStringList{"F0 47 10 42 5D 40 13 02 00 F7"} << 0
                                << "16" << QStringList{"F0 47 10 42 5D 40 13 02 0F F7"} << 15;
    QTest::newRow("bank 5") << "seBank"
                            << "5"
                            << "Bank" << QStringList() << 0 << "1"
                            << QStringList{"F0 41 10 42 12 40 13 15 00 18 F7", "B2 7B 00",
                                           "B2 00 01", "C2 02"}
                            << 1;
    // 3 is accepted, 30 is not, and Return brings it down to 24, which is 18 hex.
    QTest::newRow("pitch sensitivity 30") << "sePitchSens"
                                          << "30"
                                          << "PitchSens" << OnChannel3("65 00 64 00 03") << 3
                                          << "24" << OnChannel3("65 00 64 00 18") << 24;
}

// A spin edit reports every keystroke. A number outside the field's range is only on the way
// to another one: it is neither stored nor sent, and leaving the field brings it into the range.
void TstEditorBehaviourValues::typedValuesOutsideTheRange() {
    QFETCH(QString, spin);
    QFETCH(QString, keys);
    QFETCH(QString, field);
    QFETCH(QStringList, sentWhileTyping);
    QFETCH(int, storedWhileTyping);
    QFETCH(QString, shownAfterReturn);
    QFETCH(QStringList, sentAfterReturn);
    QFETCH(int, storedAfterReturn);

    TEditorRig rig;
    StartEditing(rig, true, 2);
    const TSgPart &part = rig.Window().ActivePart();

    TypeInto(rig, spin, keys);
    QCOMPARE(rig.Sent(), sentWhileTyping);
    QCOMPARE(part.Get(Harness::PartFieldNamed(field)), storedWhileTyping);
    // The field still shows the typed number, although the record may hold an earlier one;
    // correcting it sooner would disturb the typing.
    QCOMPARE(rig.Find<TSpinEdit>(spin)->Text(), keys);

    // Cleared so that the next comparison sees just what Return sends.
    rig.ClearSent();
    PressReturn(rig, spin);
    QCOMPARE(rig.Find<TSpinEdit>(spin)->Text(), shownAfterReturn);
    QCOMPARE(rig.Sent(), sentAfterReturn);
    QCOMPARE(part.Get(Harness::PartFieldNamed(field)), storedAfterReturn);
    // A number out of range is corrected without an error message.
    QCOMPARE(ShownErrors().Errors, QStringList());
}

void TstEditorBehaviourValues::moduleControls() {
    TEditorRig rig;
    StartEditing(rig, true, 2);
    const TSgPart::TBlock part = rig.Window().ActivePart().Data();
    // A known starting point makes the two steps 99 and 98, or 63 and 62 hex. The list is cleared
    // afterwards, so whatever this call sends does not count.
    rig.Find<TKnob>("knMaster")->SetValue(100);
    rig.ClearSent();

    DragKnob(rig, "knMaster", -2);
    QCOMPARE(rig.Sent(),
             QStringList({"F0 47 10 42 5D 40 00 04 63 F7", "F0 47 10 42 5D 40 00 04 62 F7"}));

    // Starting from off fixes the order of the two clicks: on sends 01, off sends 00.
    rig.Find<TGlyphButton>("buReverb")->setChecked(false);
    rig.ClearSent();
    Click(rig, "buReverb");
    Click(rig, "buReverb");
    QCOMPARE(rig.Sent(),
             QStringList({"F0 47 10 42 5D 40 00 06 01 F7", "F0 47 10 42 5D 40 00 06 00 F7"}));

    rig.ClearSent();
    auto *reverbTypes = rig.Find<QComboBox>("cbRevType");
    // From the first entry, End is a real change of selection. It reaches the last entry (1D), and
    // Up then goes one back to Corridor (1C).
    reverbTypes->setCurrentIndex(0);
    QTest::keyClick(reverbTypes, Qt::Key_End);
    QTest::keyClick(reverbTypes, Qt::Key_Up);
    QCOMPARE(reverbTypes->currentText(), QStringLiteral("Corridor"));
    // This comparison keeps processing events and tries again until it matches or times out, so
    // the messages need not be there at once.
    QTRY_COMPARE(rig.Sent(),
                 QStringList({"F0 47 10 42 5D 40 01 30 1D F7", "F0 47 10 42 5D 40 01 30 1C F7"}));

    // The module-wide settings are no part of a record.
    QVERIFY(rig.Window().ActivePart().Data() == part);
}

void TstEditorBehaviourValues::menus() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    // Counts visible top-level windows of the whole application, so the number is compared with an
    // earlier count and not with a fixed one.
    const auto shownWindows = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::count_if(windows.cbegin(), windows.cend(),
                             [](const QWidget *window) { return window->isVisible(); });
    };
    const auto shownBefore = shownWindows();

    // Without an about window the entry shows nothing.
    rig.Find<QAction>("mnAbout")->trigger();
    QCOMPARE(shownWindows(), shownBefore);
    QCOMPARE(rig.Sent(), QStringList());

    // With one, the entry shows it modally, every time, and sends nothing.
    TMemorySettingsBackend aboutSettings;
    TSettingsStore aboutStore(aboutSettings);
    const TTableVersionSource versions;
    int modalShows = 0;
    // The callback stands in for the modal display and just counts, so the test does not block on
    // a dialog.
    TFrmAbout about(aboutStore, versions, [&modalShows](TFrmAbout &) { ++modalShows; });
    // Building the window may already have shown it; the later difference leaves such a show out.
    const int shownAtFirstStart = modalShows;
    rig.Window().SetAboutWindow(&about);
    rig.Find<QAction>("mnAbout")->trigger();
    rig.Find<QAction>("mnAbout")->trigger();
    QCOMPARE(modalShows - shownAtFirstStart, 2);
    QCOMPARE(rig.Sent(), QStringList());
    // The about window is destroyed before the rig, being declared after it, so the editor must
    // let go of its pointer first.
    rig.Window().SetAboutWindow(nullptr);

    // Quit ends the event loop; the fallback timer would end it with another code.
    QTimer::singleShot(0, &rig.Window(), [&rig] { rig.Find<QAction>("mnQuit")->trigger(); });
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    fallback.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    // A single-shot timer turns inactive when it fires, so an active one shows that Quit ended the
    // loop within the ten seconds.
    QVERIFY(fallback.isActive());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstEditorBehaviourValues>(argc, argv);
}

#include "tst_editor_behaviour_values.moc"
