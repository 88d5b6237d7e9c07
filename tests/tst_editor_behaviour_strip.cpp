#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/MessageLists.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QTest>

using namespace Harness;

namespace {

const QColor Aqua(0, 255, 255);
const QColor Red(255, 0, 0);
const QColor Grey(128, 128, 128);
const QColor Maroon(128, 0, 0);

// Every cell of the part strip with its caption and colours.
QStringList StripCells(TEditorRig &rig) {
    // The order is fixed, by prefix and then by row, which gives 5 * 16 = 80 entries. Two
    // snapshots can therefore be compared entry by entry.
    QStringList cells;
    for (const char *prefix : {"paPart", "paMute", "paChan", "paLevel", "paProg"})
        for (int row = 0; row < 16; ++row) {
            const auto *cell = rig.Find<TPanel>(QLatin1String(prefix) + QString::number(row));
            cells.append(cell->objectName() + ' ' + cell->Caption() + ' ' + cell->Color().name() +
                         ' ' + cell->FontColor().name());
        }
    return cells;
}

QStringList CellsOtherThan(const QStringList &cells, const QString &name) {
    QStringList others;
    // The space after the name matters: without it, "paChan1" would also drop paChan10 to
    // paChan15, and changes in those cells would go unnoticed.
    for (const QString &cell : cells)
        if (!cell.startsWith(name + ' '))
            others.append(cell);
    return others;
}

} // namespace

class TstEditorBehaviourStrip : public QObject {
    Q_OBJECT
private slots:
    void channelAndLevelCells_data();
    void channelAndLevelCells();
    void muteCell();
    void popUpChoiceForAnotherPart();
    void popUpChoiceForTheActivePart();
    void multiModeSwitch();
    void singleModePartChangesNoStripCell();
    void selectingAPart();
};

// A left click counts down and a right click counts up, both wrapping at the ends of the range,
// while a middle click sends the present value again. The rows take both ends of both ranges and a
// plain step in each direction.
void TstEditorBehaviourStrip::channelAndLevelCells_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<Qt::MouseButton>("button");
    // A level that the record holds before the click, or -1.
    QTest::addColumn<int>("presetLevel");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("sent");
    // Channels are stored from zero but shown from one, so caption 16 goes with 15 here and with
    // 0F in the message. Levels are stored as shown.
    QTest::addColumn<int>("stored");
    // What seChannel shows afterwards; part 1 is the active part.
    QTest::addColumn<QString>("shownChannel");

    // The byte after 40 is the part address: 10 hex plus row + 1 for rows below 9, and 10 hex plus
    // the row above it, so row 0 has 11 and row 10 has 1A. Row 9, the drum part, has 10. Then come
    // the parameter, 02 for the channel or 19 for the level, and the value.
    QTest::newRow("channel 1, left click wraps to 16")
        << "paChan0" << Qt::LeftButton << -1 << "16" << QStringList{"F0 47 10 42 5D 40 11 02 0F F7"}
        << 15 << "16";
    QTest::newRow("channel 16, right click wraps to 1")
        << "paChan15" << Qt::RightButton << -1 << "1"
        << QStringList{"F0 47 10 42 5D 40 1F 02 00 F7"} << 0 << "1";
    QTest::newRow("channel 5, right click")
        << "paChan4" << Qt::RightButton << -1 << "6" << QStringList{"F0 47 10 42 5D 40 15 02 05 F7"}
        << 5 << "1";
    QTest::newRow("channel, middle click resends")
        << "paChan4" << Qt::MiddleButton << -1 << "5"
        << QStringList{"F0 47 10 42 5D 40 15 02 04 F7"} << 4 << "1";
    QTest::newRow("level 0, left click wraps to 127")
        << "paLevel5" << Qt::LeftButton << 0 << "127"
        << QStringList{"F0 47 10 42 5D 40 16 19 7F F7"} << 127 << "1";
    QTest::newRow("level 127, right click wraps to 0")
        << "paLevel6" << Qt::RightButton << 127 << "0"
        << QStringList{"F0 47 10 42 5D 40 17 19 00 F7"} << 0 << "1";
    // No preset is needed here, since a part starts with level 100; one step down is 99, or 63
    // hex.
    QTest::newRow("level 100, left click")
        << "paLevel1" << Qt::LeftButton << -1 << "99"
        << QStringList{"F0 47 10 42 5D 40 12 19 63 F7"} << 99 << "1";
    QTest::newRow("level, middle click resends")
        << "paLevel10" << Qt::MiddleButton << -1 << "100"
        << QStringList{"F0 47 10 42 5D 40 1A 19 64 F7"} << 100 << "1";
}

void TstEditorBehaviourStrip::channelAndLevelCells() {
    QFETCH(QString, cell);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, presetLevel);
    QFETCH(QString, caption);
    QFETCH(QStringList, sent);
    QFETCH(int, stored);
    QFETCH(QString, shownChannel);

    TEditorRig rig;
    StartEditing(rig, true, 0);
    // The panel's tag is its row number, which is also the index of its part slot.
    const int row = rig.Find<TPanel>(cell)->Tag();
    TSgPart &part = rig.Window().PartSlots().Slot(row);
    const bool levelCell = cell.startsWith(QLatin1String("paLevel"));
    // The preset goes straight into the record. The list of sent messages is not cleared
    // afterwards, so the comparison below also requires that this write sends nothing.
    if (presetLevel >= 0)
        part.Set(PartField::Level, presetLevel);
    // Taken after the preset, so that only effects of the click can make the two snapshots differ.
    const QStringList before = StripCells(rig);

    Click(rig, cell, button);

    QCOMPARE(rig.Sent(), sent);
    QCOMPARE(rig.Find<TPanel>(cell)->Caption(), caption);
    QCOMPARE(part.Get(levelCell ? PartField::Level : PartField::Channel), stored);
    // Only the clicked cell changes; the active part keeps its level.
    QCOMPARE(CellsOtherThan(StripCells(rig), cell), CellsOtherThan(before, cell));
    QCOMPARE(rig.Find<TSpinEdit>("seChannel")->Text(), shownChannel);
    QCOMPARE(rig.Find<TKnob>("knLevel")->Value(), 100);
    QCOMPARE(rig.Window().ActivePart().Get(PartField::Level), 100);
}

void TstEditorBehaviourStrip::muteCell() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    auto *mute = rig.Find<TPanel>("paMute3");
    auto *channel = rig.Find<TPanel>("paChan3");
    // Aqua marks a part that is heard and Red a muted one.
    QCOMPARE(mute->FontColor(), Aqua);

    Click(rig, "paMute3");
    // Muting has no message of its own: the part's receive channel is set to 7F, while the record
    // and the caption keep the real channel, 4.
    QCOMPARE(rig.Sent(), QStringList{"F0 47 10 42 5D 40 14 02 7F F7"});
    QCOMPARE(mute->FontColor(), Red);
    QCOMPARE(channel->Caption(), QStringLiteral("4"));

    // The channel of a muted part changes, and the module keeps hearing it muted.
    rig.ClearSent();
    Click(rig, "paChan3", Qt::LeftButton);
    QCOMPARE(rig.Sent(), QStringList{"F0 47 10 42 5D 40 14 02 7F F7"});
    QCOMPARE(channel->Caption(), QStringLiteral("3"));
    QCOMPARE(mute->FontColor(), Red);

    rig.ClearSent();
    Click(rig, "paMute3");
    // Unmuting sends the stored channel, which the click on paChan3 has lowered meanwhile: 02 is
    // channel 3, not the 4 from before the muting.
    QCOMPARE(rig.Sent(), QStringList{"F0 47 10 42 5D 40 14 02 02 F7"});
    QCOMPARE(mute->FontColor(), Aqua);
    QCOMPARE(rig.Window().PartSlots().Slot(3).Get(PartField::Muted), 0);
}

void TstEditorBehaviourStrip::popUpChoiceForAnotherPart() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    const TSgPart &part = rig.Window().PartSlots().Slot(4);
    auto *program = rig.Find<TPanel>("paProg4");

    QVERIFY(Choose(rig, "paProg4", "Bank 1/SFX/Explosion"));
    // Slot 4 plays on channel 5, hence B4 and C4. The order is drum mode, all notes off (7B), bank
    // select (00) and program change. In the first message, the byte before F7 is a checksum that
    // brings the address and data bytes to a multiple of 128: 40 + 15 + 15 + 00 + 16 = 80 hex.
    QCOMPARE(rig.Sent(),
             QStringList({"F0 41 10 42 12 40 15 15 00 16 F7", "B4 7B 00", "B4 00 01", "C4 7F"}));
    QCOMPARE(program->Caption(), QStringLiteral("Explosion"));
    QCOMPARE(part.Get(PartField::Bank), 1);
    QCOMPARE(part.Get(PartField::Program), 127);
    // The active part's controls stay as they were.
    QCOMPARE(rig.Find<TSpinEdit>("seBank")->Text(), QStringLiteral("0"));
    QCOMPARE(rig.Find<TSpinEdit>("seProgNr")->Text(), QStringLiteral("1"));
    QVERIFY(!rig.Find<QCheckBox>("cbDrum1")->isChecked());
    QVERIFY(!rig.Find<QCheckBox>("cbDrum2")->isChecked());
    QCOMPARE(rig.Window().ActivePart().Get(PartField::Program), 0);

    // The choice forgot its part: an item reached without opening the pop-up does nothing.
    rig.ClearSent();
    // Triggers the menu action directly, so no strip cell has told the handler which part is
    // meant.
    PopUpItem(rig, "Bank 0/Synth/Mega Brass")->trigger();
    QCOMPARE(rig.Sent(), QStringList());
    QCOMPARE(part.Get(PartField::Program), 127);

    // A drum kit keeps the bank and program, which are not sent while it is a drum part.
    QVERIFY(Choose(rig, "paProg4", "Drums/Part 2"));
    // The mode byte is now 02, and no C4 follows. The checksum falls from 16 to 14 because the
    // data byte has risen by two.
    QCOMPARE(rig.Sent(), QStringList({"F0 41 10 42 12 40 15 15 02 14 F7", "B4 7B 00", "B4 00 01"}));
    QCOMPARE(program->Caption(), QStringLiteral("Drum part 2"));
    QCOMPARE(part.Get(PartField::DrumMode), 2);
    QCOMPARE(part.Get(PartField::Bank), 1);
    QCOMPARE(part.Get(PartField::Program), 127);
    QVERIFY(!rig.Find<QGroupBox>("gbDrums")->isVisible());

    rig.ClearSent();
    QVERIFY(Choose(rig, "paProg4", "Bank 1/Bass/Seep Bass"));
    // A melodic program ends drum mode: mode 00 goes out, and the program change is back as the
    // fourth message.
    QCOMPARE(rig.Sent(),
             QStringList({"F0 41 10 42 12 40 15 15 00 16 F7", "B4 7B 00", "B4 00 01", "C4 19"}));
    QCOMPARE(program->Caption(), QStringLiteral("Sweep Bass"));
    QCOMPARE(part.Get(PartField::DrumMode), 0);
}

// The pop-up's handler brings seBank and seProgNr up to date under the updating guard: their
// own handlers then store the values and send nothing, so every message goes out once.
void TstEditorBehaviourStrip::popUpChoiceForTheActivePart() {
    TEditorRig rig;
    StartEditing(rig, true, 2);
    const TSgPart &part = rig.Window().ActivePart();

    QVERIFY(Choose(rig, "paProg2", "Bank 1/SFX/Explosion"));
    // The whole list is compared, so a second copy sent by the handlers of seBank or seProgNr
    // would fail here.
    QCOMPARE(rig.Sent(),
             QStringList({"F0 41 10 42 12 40 13 15 00 18 F7", "B2 7B 00", "B2 00 01", "C2 7F"}));
    QCOMPARE(rig.Find<TSpinEdit>("seBank")->Text(), QStringLiteral("1"));
    // seProgNr counts from one and the record from zero, so 128 stands for 127; seBank shows the
    // stored number itself.
    QCOMPARE(rig.Find<TSpinEdit>("seProgNr")->Text(), QStringLiteral("128"));
    QCOMPARE(part.Get(PartField::Bank), 1);
    QCOMPARE(part.Get(PartField::Program), 127);

    // The drum box follows without running the drum mode handler, and the groups stay until
    // the part is loaded again.
    rig.ClearSent();
    QVERIFY(Choose(rig, "paProg2", "Drums/Part 1"));
    QCOMPARE(rig.Sent(), QStringList({"F0 41 10 42 12 40 13 15 01 17 F7", "B2 7B 00", "B2 00 01"}));
    QVERIFY(rig.Find<QCheckBox>("cbDrum1")->isChecked());
    QVERIFY(!rig.Find<QCheckBox>("cbDrum2")->isChecked());
    QVERIFY(!rig.Find<QGroupBox>("gbDrums")->isVisible());
    QVERIFY(rig.Find<QGroupBox>("gbController")->isVisible());
}

void TstEditorBehaviourStrip::multiModeSwitch() {
    TEditorRig rig;
    StartEditing(rig, true, 1);
    TFrmAkai &window = rig.Window();
    auto *strip = rig.Find<QGroupBox>("gbAllParts");
    QCOMPARE(window.ClientSize(), QSize(531, 353));

    // Off: the single-mode part with its program messages on MIDI channel 10, the module-wide
    // settings that the GM message reset, then the single-mode part as the one edited.
    Click(rig, "buMulti");
    QCOMPARE(Harness::FirstDifference(rig.Sent(), Harness::SingleModeSwitchStream()), QString());
    QVERIFY(!strip->isVisible());
    QCOMPARE(window.ClientSize(), QSize(325, 353));
    // The logo group would show only a sliver of its frame at the right edge.
    QVERIFY(!rig.Find<QGroupBox>("gbWhat")->isVisible());
    QCOMPARE(&window.ActivePart(), &window.PartSlots().Slot(16));
    QCOMPARE(window.ActivePartIndex(), 1);

    // On again: the GM message reset every part of a GM module, so all sixteen go out as the
    // start-up sends them, then the module-wide settings and the part selected on the strip.
    rig.ClearSent();
    Click(rig, "buMulti");
    QCOMPARE(Harness::FirstDifference(rig.Sent(), Harness::MultiModeSwitchStream()), QString());
    QVERIFY(strip->isVisible());
    QCOMPARE(window.ClientSize(), QSize(531, 353));
    QVERIFY(rig.Find<QGroupBox>("gbWhat")->isVisible());
    QCOMPARE(&window.ActivePart(), &window.PartSlots().Slot(1));
}

void TstEditorBehaviourStrip::singleModePartChangesNoStripCell() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    const QStringList cells = StripCells(rig);

    // Switching multi mode off hides the strip but must leave its cells as they were, ready for
    // the switch back.
    Click(rig, "buMulti");
    QCOMPARE(StripCells(rig), cells);

    rig.ClearSent();
    DragKnob(rig, "knLevel", 1);
    TypeInto(rig, "seChannel", "9");
    Click(rig, "cbDrum1");
    QCOMPARE(StripCells(rig), cells);
    // Its messages go out all the same.
    const QStringList sent = rig.Sent();
    // Only the first four entries are compared, one for the knob, one for the spin edit and the
    // start of what the drum box sends. Channel 9 is stored and sent as 08, yet notes off still
    // goes out on B9.
    QCOMPARE(sent.mid(0, 4),
             QStringList({"F0 47 10 42 5D 40 10 19 65 F7", "F0 47 10 42 5D 40 10 02 08 F7",
                          "F0 41 10 42 12 40 10 15 01 1A F7", "B9 7B 00"}));
    // The edit lands in slot 16, and slot 0, still the selected index, keeps its level.
    QCOMPARE(rig.Window().PartSlots().Slot(16).Get(PartField::Level), 101);
    QCOMPARE(rig.Window().PartSlots().Slot(0).Get(PartField::Level), 100);
}

void TstEditorBehaviourStrip::selectingAPart() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    TFrmAkai &window = rig.Window();

    // From the window itself: the strip is coloured and the controls show the part that is now
    // the edited one; nothing is sent.
    window.SetActivePartIndex(7);
    window.paPartChange(&window);
    for (int row = 0; row < 16; ++row)
        QCOMPARE(rig.Find<TPanel>("paPart" + QString::number(row))->Color(),
                 row == 7 ? Maroon : Grey);
    QCOMPARE(rig.Sent(), QStringList());
    QCOMPARE(&window.ActivePart(), &window.PartSlots().Slot(7));
    QCOMPARE(rig.Find<TSpinEdit>("seChannel")->Text(), QStringLiteral("8"));

    // A click on a part cell selects and loads that part.
    Click(rig, "paPart12");
    for (int row = 0; row < 16; ++row)
        QCOMPARE(rig.Find<TPanel>("paPart" + QString::number(row))->Color(),
                 row == 12 ? Maroon : Grey);
    QCOMPARE(window.ActivePartIndex(), 12);
    QCOMPARE(&window.ActivePart(), &window.PartSlots().Slot(12));
    QCOMPARE(rig.Find<TSpinEdit>("seChannel")->Text(), QStringLiteral("13"));
    QCOMPARE(rig.Find<TSpinEdit>("seProgNr")->Text(), QStringLiteral("13"));
    QCOMPARE(rig.Sent().value(0), QStringLiteral("F0 47 10 42 5D 40 1C 02 0C F7"));
    QCOMPARE(rig.Sent().size(), 56);

    // Other buttons do not select.
    rig.ClearSent();
    Click(rig, "paPart3", Qt::RightButton);
    QCOMPARE(window.ActivePartIndex(), 12);
    QCOMPARE(rig.Sent(), QStringList());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstEditorBehaviourStrip>(argc, argv);
}

#include "tst_editor_behaviour_strip.moc"
