/*
 * Drives the editor window through a test rig by clicking parts and drum boxes, typing notes and
 * dragging knobs, then checks three things against each other: the MIDI messages sent, the stored
 * part record and what the controls show. Each test builds its own TEditorRig, calls StartEditing,
 * and may alter a record through PartSlots before the click that loads it. The trace from
 * rig.Sent() also holds "pause" entries, and ClearSent separates the traffic of one step from the
 * next. The list of shown errors lives outside the rig, so init empties it before each test.
 */
#include "controls/Knob.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/PartStreams.h"
#include "harness/TestMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTest>

#include <vector>

using namespace Harness;

namespace {

// Every byte after a status byte, and every byte inside a system-exclusive message, is a
// data byte.
bool OnlyDataBytes(const QStringList &sent) {
    for (const QString &message : sent) {
        // A pause is an entry of the trace, not a message, and has no bytes to check.
        if (message == QLatin1String("pause"))
            continue;
        const QStringList bytes = message.split(' ');
        const bool sysEx = bytes.first() == QLatin1String("F0");
        // Index 0 is the status byte. A system-exclusive message also ends in F7, which is above
        // 7F, so its last byte is left out: of the ten bytes in F0 47 10 42 5D 40 14 02 03 F7,
        // those at 1 to 8 are checked.
        for (int i = 1; i < bytes.size() - (sysEx ? 1 : 0); ++i)
            if (bytes[i].toInt(nullptr, 16) > 0x7F)
                return false;
    }
    return true;
}

// Turns the field name in a data row into the key for Get and Set. Names are used in the rows
// because they need no metatype registration and show up readably in a failure.
TPartField FieldNamed(const QString &name) {
    static const QMap<QString, TPartField> fields{
        {"Index", PartField::Index},         {"Block", PartField::Block},
        {"Muted", PartField::Muted},         {"Channel", PartField::Channel},
        {"Program", PartField::Program},     {"Bank", PartField::Bank},
        {"Level", PartField::Level},         {"ReverbSend", PartField::ReverbSend},
        {"DrumMode", PartField::DrumMode},   {"Shape", PartField::Shape},
        {"PortaTime", PartField::PortaTime}, {"PortaSwitch", PartField::PortaSwitch},
        {"PitchSens", PartField::PitchSens}, {"Coarse", PartField::Coarse},
    };
    // A name absent from the table gives a default-constructed TPartField and no failure, so a new
    // row's field has to be added to the table first.
    return fields.value(name);
}

// What a control shows: a knob's or spin edit's value, 1 for a button that is down.
int Shown(TEditorRig &rig, const QString &name) {
    auto *control = rig.Find<QWidget>(name);
    if (auto *knob = qobject_cast<TKnob *>(control))
        return knob->Value();
    if (auto *spin = qobject_cast<TSpinEdit *>(control))
        return static_cast<int>(spin->Value());
    // Whatever is neither a knob nor a spin edit must be a button here, because the cast result is
    // used without a null check.
    return qobject_cast<QAbstractButton *>(control)->isChecked() ? 1 : 0;
}

// Copies one kit's bytes, starting at the entry of note 27, the kit's first. The result is a copy,
// so it can be compared with the part after later edits.
std::vector<std::uint8_t> KitBytes(const TSgPart &part, int kit) {
    const auto begin =
        part.Data().begin() + static_cast<std::ptrdiff_t>(TSgPart::DrumEntryOffset(kit, 27));
    return {begin, begin + static_cast<std::ptrdiff_t>(TSgPart::DrumKitSize)};
}

} // namespace

class TstEditorBehaviourParts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void wholeMelodicPart();
    void wholeDrumPart();
    void storedValuesComeBackInRange_data();
    void storedValuesComeBackInRange();
    void storedDrumValuesComeBackInRange();
    void melodicPartKeepsItsDrumNoteUntilItIsShown();
    void drumPartView();
    void drumModeBoxes();
    void noteLabels_data();
    void noteLabels();
    void drumNoteKeptAcrossLoads();
    void drumKnobsOnNotesWithoutNrpns_data();
    void drumKnobsOnNotesWithoutNrpns();
    void drumEditorGoesOnAfterAFailedSend();
};

void TstEditorBehaviourParts::init() {
    // Qt Test calls init before each test function and again before each data row, so an error
    // shown by one row cannot fail the next.
    ShownErrors().Errors.clear();
}

void TstEditorBehaviourParts::wholeMelodicPart() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    Click(rig, "paPart3");
    // Slot 3 is on channel 4, hence the status bytes B3 and C3. In the F0 41 message the byte
    // before F7 brings the bytes from 40 on to a multiple of 128: 40 + 14 + 15 + 00 + 17 = 80 hex.
    QStringList expected{
        "F0 47 10 42 5D 40 14 02 03 F7",
        "F0 41 10 42 12 40 14 15 00 17 F7",
        "B3 7B 00",
        "B3 00 00",
        "C3 03",
        "F0 47 10 42 5D 40 14 19 64 F7",
        "B3 5B 28",
    };
    expected << DefaultSoundOffsets("B3");
    // Comparing the whole list fixes the order as well as the content, and fails on an extra
    // message. It relies on StartEditing leaving the trace empty.
    QCOMPARE(rig.Sent(), expected);
}

void TstEditorBehaviourParts::wholeDrumPart() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    Click(rig, "paPart9");

    const QStringList expected = DefaultDrumPartLoad();
    QCOMPARE(rig.Sent(), expected);
    // D#0 is note 27, the drum note a fresh part shows.
    QCOMPARE(rig.Find<QLabel>("laNote")->text(), QStringLiteral("D#0"));
}

void TstEditorBehaviourParts::storedValuesComeBackInRange_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("stored");
    // What the record holds after the load, in the record's own units. The column "shown" can
    // differ from it: channel and program are stored from 0 but shown from 1, and the portamento
    // switch is stored as 64 but shown as 1 for a button that is down.
    QTest::addColumn<int>("loaded");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("message");

    // Part 3 (slot 2) on MIDI channel 3, part address 13.
    QTest::newRow("Shape -10 stays") << "Shape" << -10 << -10 << "knShape" << -10 << "B2 10 36";
    // Shape and Coarse are signed and go out with 64 added: -50 becomes 14, which is 0E hex, and a
    // Coarse of 24 becomes 88, which is 58 hex.
    QTest::newRow("Shape -128 becomes -50")
        << "Shape" << -128 << -50 << "knShape" << -50 << "B2 10 0E";
    QTest::newRow("Coarse 30 becomes 24") << "Coarse" << 30 << 24 << "knCoarse" << 24 << "B2 06 58";
    QTest::newRow("Coarse -30 becomes -24")
        << "Coarse" << -30 << -24 << "knCoarse" << -24 << "B2 06 28";
    QTest::newRow("PortaSwitch 1 becomes 64")
        << "PortaSwitch" << 1 << 64 << "buPorta" << 1 << "B2 41 40";
    QTest::newRow("PortaTime 200 becomes 127")
        << "PortaTime" << 200 << 127 << "sePorta" << 127 << "B2 05 7F";
    // Pitch sensitivity is sent without the offset of 64 that Coarse has, although both use B2 06:
    // 24 goes out as 18 hex.
    QTest::newRow("PitchSens 99 becomes 24")
        << "PitchSens" << 99 << 24 << "sePitchSens" << 24 << "B2 06 18";
    QTest::newRow("Channel 200 becomes 15")
        << "Channel" << 200 << 15 << "seChannel" << 16 << "F0 47 10 42 5D 40 13 02 0F F7";
    QTest::newRow("Level 200 becomes 127")
        << "Level" << 200 << 127 << "knLevel" << 127 << "F0 47 10 42 5D 40 13 19 7F F7";
    QTest::newRow("ReverbSend 255 becomes 127")
        << "ReverbSend" << 255 << 127 << "knReverb" << 127 << "B2 5B 7F";
    QTest::newRow("Program 200 becomes 127")
        << "Program" << 200 << 127 << "seProgNr" << 128 << "C2 7F";
    QTest::newRow("Bank 9 becomes 1") << "Bank" << 9 << 1 << "seBank" << 1 << "B2 00 01";
    // An unknown drum mode falls back to 0, melodic, and not to the nearest valid mode, 2.
    QTest::newRow("DrumMode 7 loads melodic")
        << "DrumMode" << 7 << 0 << "cbDrum1" << 0 << "F0 41 10 42 12 40 13 15 00 18 F7";
    // A muted part sends 7F in the place of its channel. The empty control name makes the test
    // skip the check of a control, so the 0 after it is not used.
    QTest::newRow("Muted 5 is muted")
        << "Muted" << 5 << 1 << "" << 0 << "F0 47 10 42 5D 40 13 02 7F F7";
    // The address byte is the block with the bit 10 hex set, not added. Block 17 is 11 hex and
    // already has that bit, so it goes out as 11 and not 21; block 111 is 6F hex and goes out as
    // 7F.
    QTest::newRow("Block 17 is kept")
        << "Block" << 17 << 17 << "" << 0 << "F0 47 10 42 5D 40 11 02 02 F7";
    QTest::newRow("Block 111 is kept")
        << "Block" << 111 << 111 << "" << 0 << "F0 47 10 42 5D 40 7F 02 02 F7";
    // 128 with that bit set would be 90 hex, which is no data byte, so the part gets the block
    // that belongs to its slot: 3 for slot 2.
    QTest::newRow("Block 128 takes the slot's")
        << "Block" << 128 << 3 << "" << 0 << "F0 47 10 42 5D 40 13 02 02 F7";
    QTest::newRow("Block 200 takes the slot's")
        << "Block" << 200 << 3 << "" << 0 << "F0 47 10 42 5D 40 13 02 02 F7";
    QTest::newRow("Index 40 takes the slot's")
        << "Index" << 40 << 2 << "" << 0 << "F0 47 10 42 5D 40 13 02 02 F7";
}

// A stored record may hold anything. It is brought into the controls' ranges before anything of
// it is sent, and every parameter still goes out once.
void TstEditorBehaviourParts::storedValuesComeBackInRange() {
    QFETCH(QString, field);
    QFETCH(int, stored);
    QFETCH(int, loaded);
    QFETCH(QString, control);
    QFETCH(int, shown);
    QFETCH(QString, message);

    TEditorRig rig;
    StartEditing(rig, true, 0);
    // Slot 0 is being edited, so slot 2 can be given a bad value behind the controls' back. The
    // correction happens in the load that the click below starts.
    TSgPart &part = rig.Window().PartSlots().Slot(2);
    part.Set(FieldNamed(field), stored);

    Click(rig, "paPart2");

    QCOMPARE(part.Get(FieldNamed(field)), loaded);
    if (!control.isEmpty())
        QCOMPARE(Shown(rig, control), shown);
    const QStringList sent = rig.Sent();
    QVERIFY2(sent.contains(message), qPrintable(sent.join(", ")));
    QVERIFY(OnlyDataBytes(sent));
    // The total of 56 is the same for each row, the muted part and the rejected drum mode
    // included, so correcting a value neither adds nor drops a message.
    QCOMPARE(sent.size(), 3 + 42 + 11);
    QCOMPARE(ShownErrors().Errors, QStringList());
}

void TstEditorBehaviourParts::storedDrumValuesComeBackInRange() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    TSgPart &part = rig.Window().PartSlots().Slot(9);
    // Slot 9 starts in drum mode 1, so kit 1 is the one that this load corrects and sends.
    part.SetDrum(1, 40, TDrumField::Pitch, 100);
    // The kit not in use and the notes without drum NRPNs keep what they hold.
    part.SetDrum(2, 41, TDrumField::Pan, -100);
    part.SetDrum(1, 71, TDrumField::Pitch, 100);
    part.Set(PartField::DrumNote, 120);

    Click(rig, "paPart9");

    QCOMPARE(part.GetDrum(1, 40, TDrumField::Pitch), 50);
    QCOMPARE(part.GetDrum(2, 41, TDrumField::Pan), -100);
    QCOMPARE(part.GetDrum(1, 71, TDrumField::Pitch), 100);
    QCOMPARE(part.Get(PartField::DrumNote), 95);
    QCOMPARE(rig.Find<TSpinEdit>("seDrNote")->Text(), QStringLiteral("95"));
    const QStringList sent = rig.Sent();
    QVERIFY(OnlyDataBytes(sent));
    // Note 40 is the 54th note sent, after the six messages before the notes.
    QCOMPARE(sent.mid(6 + 16 * 53, 4), QStringList({"B9 63 18", "B9 62 28", "B9 06 72", "pause"}));
    // This is 1094 entries: 6 messages before the notes, 67 notes of 16 entries each, and 16 more
    // for the note shown at the end. A note's 16 entries are four NRPNs, each of three messages
    // and a pause.
    QCOMPARE(sent.size(), 3 + 807 + 268 + 12 + 4);
    QCOMPARE(ShownErrors().Errors, QStringList());

    // The other kit's entry is brought into range where it is shown and sent.
    TypeInto(rig, "seDrNote", "41");
    // Typing the note has already sent its kit 1 entry, which must not be mistaken for what the
    // change of kit sends.
    rig.ClearSent();
    Click(rig, "cbDrum2");
    QCOMPARE(part.GetDrum(2, 41, TDrumField::Pan), -50);
    QCOMPARE(rig.Find<TKnob>("knDrPan")->Value(), -50);
    // Joining the trace checks that the three messages follow each other directly. 1C selects pan,
    // 29 hex is note 41, and 0E is 64 - 50.
    QVERIFY(rig.Sent().join(", ").contains(QLatin1String("B9 63 1C, B9 62 29, B9 06 0E")));
    QVERIFY(OnlyDataBytes(rig.Sent()));
    QCOMPARE(ShownErrors().Errors, QStringList());
}

void TstEditorBehaviourParts::melodicPartKeepsItsDrumNoteUntilItIsShown() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    TSgPart &part = rig.Window().PartSlots().Slot(2);
    part.Set(PartField::DrumNote, 120);
    part.SetDrum(1, 40, TDrumField::Pitch, 100);

    Click(rig, "paPart2");
    // A melodic load sends no drum data, so it leaves the out-of-range drum values as they are.
    QCOMPARE(part.Get(PartField::DrumNote), 120);
    QCOMPARE(part.GetDrum(1, 40, TDrumField::Pitch), 100);

    // As a drum part it shows its drum note, and the entries as they are shown.
    Click(rig, "cbDrum1");
    QCOMPARE(part.Get(PartField::DrumNote), 95);
    // Switching to drum mode sends just the entry of the note shown, now 95. Note 40 is not sent,
    // so its pitch of 100 may stay, and the check for data bytes below still holds.
    QCOMPARE(part.GetDrum(1, 40, TDrumField::Pitch), 100);
    QVERIFY(OnlyDataBytes(rig.Sent()));
    QCOMPARE(ShownErrors().Errors, QStringList());
}

void TstEditorBehaviourParts::drumPartView() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    TFrmAkai &window = rig.Window();
    const QStringList soundGroups{"gbController", "gbTuning", "gbLFO", "gbEnvelope", "gbFilter"};
    const QStringList soundOnly{"knReverb", "meReverb", "seProgNr", "seBank"};

    // Every group shown lies wholly inside the client area: none shows only its title or frame.
    const auto groupsShownWhole = [&] {
        const QRect client(QPoint(0, 0), window.ClientSize());
        // Only direct children are looked at, because geometry() is relative to the parent and a
        // nested group could not be compared with the client rectangle.
        for (const QGroupBox *group : rig.Find<QWidget>("paBack")->findChildren<QGroupBox *>(
                 QString(), Qt::FindDirectChildrenOnly))
            if (group->isVisible() && !client.contains(group->geometry()))
                return group->objectName();
        // An empty string means that no group is cut off. Otherwise the name of the first
        // offending group appears in the failure.
        return QString();
    };
    auto *logo = rig.Find<QGroupBox>("gbWhat");
    QVERIFY(logo->isVisible());

    Click(rig, "paPart9");
    // The drum view is 86 pixels lower than the melodic one, 267 against 353, so a melodic group
    // left visible could be cut off at the bottom.
    QCOMPARE(window.ClientSize(), QSize(531, 267));
    QVERIFY(!logo->isVisible());
    QCOMPARE(groupsShownWhole(), QString());
    auto *drums = rig.Find<QGroupBox>("gbDrums");
    QVERIFY(drums->isVisible());
    QCOMPARE(drums->pos(), QPoint(6, 176));
    for (const QString &group : soundGroups)
        QVERIFY2(!rig.Find<QGroupBox>(group)->isVisible(), qPrintable(group));
    for (const QString &control : soundOnly)
        QVERIFY2(!rig.Find<QWidget>(control)->isEnabled(), qPrintable(control));
    QVERIFY(rig.Find<QCheckBox>("cbDrum1")->isChecked());

    // Going back to a melodic part has to undo each change of the drum view: size, logo, groups,
    // enabled controls and check box.
    Click(rig, "paPart0");
    QCOMPARE(window.ClientSize(), QSize(531, 353));
    QVERIFY(logo->isVisible());
    QCOMPARE(groupsShownWhole(), QString());
    QVERIFY(!drums->isVisible());
    for (const QString &group : soundGroups)
        QVERIFY2(rig.Find<QGroupBox>(group)->isVisible(), qPrintable(group));
    for (const QString &control : soundOnly)
        QVERIFY2(rig.Find<QWidget>(control)->isEnabled(), qPrintable(control));
    QVERIFY(!rig.Find<QCheckBox>("cbDrum1")->isChecked());
}

void TstEditorBehaviourParts::drumModeBoxes() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    TFrmAkai &window = rig.Window();
    // A reference to the slot's own record, so each Get below reads the state after the latest
    // click.
    const TSgPart &part = window.ActivePart();
    auto *drum1 = rig.Find<QCheckBox>("cbDrum1");
    auto *drum2 = rig.Find<QCheckBox>("cbDrum2");
    // DrumNrpns writes its messages for channel 10, while part 1 plays on channel 1. Replacing B9
    // throughout is unambiguous because a data byte is never above 7F.
    const auto onChannel1 = [](QStringList sent) { return sent.replaceInStrings("B9 ", "B0 "); };

    Click(rig, "cbDrum1");
    QCOMPARE(part.Get(PartField::DrumMode), 1);
    QCOMPARE(rig.Sent(), QStringList({"F0 41 10 42 12 40 11 15 01 19 F7", "B0 7B 00", "B0 00 00"}) +
                             onChannel1(DrumNrpns("1B")));
    QVERIFY(rig.Find<QGroupBox>("gbDrums")->isVisible());
    QCOMPARE(window.ClientSize(), QSize(531, 267));
    // Gives kit 1 a value that differs from kit 2, so that the checks after the change of kit can
    // tell the two apart.
    DragKnob(rig, "knDrPitch", 2);
    QCOMPARE(part.GetDrum(1, 27, TDrumField::Pitch), 2);

    // The other box is unchecked without its handler, which would have sent the part melodic.
    rig.ClearSent();
    Click(rig, "cbDrum2");
    QVERIFY(!drum1->isChecked());
    QVERIFY(drum2->isChecked());
    QCOMPARE(part.Get(PartField::DrumMode), 2);
    QCOMPARE(rig.Sent(), QStringList({"F0 41 10 42 12 40 11 15 02 18 F7", "B0 7B 00", "B0 00 00"}) +
                             onChannel1(DrumNrpns("1B")));
    // Each kit keeps its own entries.
    QCOMPARE(rig.Find<TKnob>("knDrPitch")->Value(), 0);
    QCOMPARE(part.GetDrum(1, 27, TDrumField::Pitch), 2);

    // Unchecking makes the part melodic and touches no drum entry.
    rig.ClearSent();
    Click(rig, "cbDrum2");
    QCOMPARE(part.Get(PartField::DrumMode), 0);
    // Back in melodic mode the program is sent again as C0 00, which the two switches to a drum
    // mode above do not do.
    QCOMPARE(rig.Sent(),
             QStringList({"F0 41 10 42 12 40 11 15 00 1A F7", "B0 7B 00", "B0 00 00", "C0 00"}));
    QVERIFY(!rig.Find<QGroupBox>("gbDrums")->isVisible());
    QCOMPARE(window.ClientSize(), QSize(531, 353));
    QCOMPARE(part.GetDrum(1, 27, TDrumField::Pitch), 2);
}

void TstEditorBehaviourParts::noteLabels_data() {
    QTest::addColumn<QString>("keys");
    // The octave is the note number divided by 12, less 2: note 40 is 3 times 12 plus 4, so E 1,
    // and note 5 falls in octave -2.
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("pitchKnob");

    // Note 40 holds pitch 3 and is selected before.
    QTest::newRow("27") << "27"
                        << "D#0" << DrumNrpns("1B") << 0;
    QTest::newRow("36") << "36"
                        << "C 1" << DrumNrpns("24") << 0;
    // Notes 71 and 89 can be selected and get a label, but have no drum entry to send, so the knob
    // goes to 0.
    QTest::newRow("71, no NRPNs") << "71"
                                  << "B 3" << QStringList() << 0;
    QTest::newRow("89, no NRPNs") << "89"
                                  << "F 5" << QStringList() << 0;
    QTest::newRow("95") << "95"
                        << "B 5" << DrumNrpns("5F") << 0;
    // Note 5 lies below the first drum note, 27. The label follows the typing, while the knob
    // keeps the 3 of note 40 until a full note is typed.
    QTest::newRow("5, on the way to another note") << "5"
                                                   << "F -2" << QStringList() << 3;
}

void TstEditorBehaviourParts::noteLabels() {
    QFETCH(QString, keys);
    QFETCH(QString, label);
    QFETCH(QStringList, sent);
    QFETCH(int, pitchKnob);

    TEditorRig rig;
    StartEditing(rig, true, 9);
    const TSgPart &part = rig.Window().ActivePart();
    TypeInto(rig, "seDrNote", "40");
    DragKnob(rig, "knDrPitch", 3);
    QCOMPARE(part.GetDrum(1, 40, TDrumField::Pitch), 3);
    // Taken after the drag, so the copies include the pitch of note 40 and any later difference
    // comes from selecting a note.
    const std::vector<std::uint8_t> kit1 = KitBytes(part, 1);
    const std::vector<std::uint8_t> kit2 = KitBytes(part, 2);
    rig.ClearSent();

    TypeInto(rig, "seDrNote", keys);

    QCOMPARE(rig.Find<QLabel>("laNote")->text(), label);
    QCOMPARE(rig.Sent(), sent);
    QCOMPARE(rig.Find<TKnob>("knDrPitch")->Value(), pitchKnob);
    // Selecting a note never changes what any note holds.
    QVERIFY(KitBytes(part, 1) == kit1);
    QVERIFY(KitBytes(part, 2) == kit2);
}

void TstEditorBehaviourParts::drumNoteKeptAcrossLoads() {
    TEditorRig rig;
    StartEditing(rig, true, 9);
    TypeInto(rig, "seDrNote", "40");
    // A volume of 3 goes out as 64 + 3, the 43 hex in the entry expected at the end.
    DragKnob(rig, "knDrVol", 3);

    Click(rig, "paPart0");
    rig.ClearSent();
    Click(rig, "paPart9");

    QCOMPARE(rig.Find<TSpinEdit>("seDrNote")->Text(), QStringLiteral("40"));
    QCOMPARE(rig.Find<QLabel>("laNote")->text(), QStringLiteral("E 1"));
    QCOMPARE(rig.Find<TKnob>("knDrVol")->Value(), 3);
    QCOMPARE(rig.Window().ActivePart().Get(PartField::DrumNote), 40);
    // The load ends with the note shown in the drum editor.
    QCOMPARE(rig.Sent().mid(rig.Sent().size() - 16), DrumNrpns("28", {"40", "43", "40", "40"}));
}

void TstEditorBehaviourParts::drumKnobsOnNotesWithoutNrpns_data() {
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("stored");

    QTest::newRow("71") << "71" << QStringList() << 0;
    QTest::newRow("89") << "89" << QStringList() << 0;
    // A drag of two pixels makes two steps, and each step sends the note's whole entry: pan 41
    // hex, then 42. This row shows that the silence of the other two comes from the note and not
    // from the drag.
    QTest::newRow("70 for comparison")
        << "70"
        << DrumNrpns("46", {"40", "40", "41", "40"}) + DrumNrpns("46", {"40", "40", "42", "40"})
        << 2;
}

void TstEditorBehaviourParts::drumKnobsOnNotesWithoutNrpns() {
    QFETCH(QString, note);
    QFETCH(QStringList, sent);
    QFETCH(int, stored);

    TEditorRig rig;
    StartEditing(rig, true, 9);
    TypeInto(rig, "seDrNote", note);
    rig.ClearSent();

    DragKnob(rig, "knDrPan", 2);

    // The knob turns on any of these notes, even where nothing is stored or sent.
    QCOMPARE(rig.Find<TKnob>("knDrPan")->Value(), 2);
    QCOMPARE(rig.Sent(), sent);
    QCOMPARE(rig.Window().ActivePart().GetDrum(1, note.toInt(), TDrumField::Pan), stored);
}

// A send that fails ends the drum editor's routine; the busy flag and the updating guard are
// free again afterwards, so the next turn of a drum knob is stored and sent.
void TstEditorBehaviourParts::drumEditorGoesOnAfterAFailedSend() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    TSgPart &part = rig.Window().ActivePart();
    // The port fails from the first pause on: the entry's second NRPN fails while the drum
    // editor is busy with it.
    rig.Driver.OnPause = [&rig] { rig.Driver.SendFailure = TMidiErrorCode::DriverError; };
    // The first NRPN goes out whole, and the pause after it arms the failure, so the trace ends at
    // that pause and the second NRPN never appears in it.
    Click(rig, "cbDrum2");
    // Both have to be reset: with the callback still set, the first pause of the drag below would
    // make the port fail again.
    rig.Driver.OnPause = nullptr;
    rig.Driver.SendFailure.reset();
    // One failure shows one error; the NRPNs left in the entry are not tried and add none.
    QCOMPARE(ShownErrors().Errors.size(), 1);
    QCOMPARE(rig.Sent(), QStringList({"F0 41 10 42 12 40 11 15 02 18 F7", "B0 7B 00", "B0 00 00",
                                      "B0 63 18", "B0 62 1B", "B0 06 40", "pause"}));

    rig.ClearSent();
    DragKnob(rig, "knDrVol", 1);
    QCOMPARE(rig.Sent(),
             QStringList({"B0 63 18", "B0 62 1B", "B0 06 40", "pause", "B0 63 1A", "B0 62 1B",
                          "B0 06 41", "pause", "B0 63 1C", "B0 62 1B", "B0 06 40", "pause",
                          "B0 63 1D", "B0 62 1B", "B0 06 40", "pause"}));
    // The volume lands in kit 2, so the part took drum mode 2 although its load failed halfway.
    QCOMPARE(part.GetDrum(2, 27, TDrumField::Volume), 1);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstEditorBehaviourParts>(argc, argv);
}

#include "tst_editor_behaviour_parts.moc"
