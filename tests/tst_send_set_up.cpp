/*
 * Tests sending the whole set-up again, by comparing message streams recorded by a fake MIDI
 * driver. A rig starts the editor on planted settings, and the stream of that start-up is the
 * reference for what the File menu or a newly chosen output sends later. The last test compares it
 * with TSetupSendCommand, which sends from the same stored values without a window. The order
 * matters throughout: settings are planted before the start, and the start-up's stream is copied
 * before the record is cleared or another send begins.
 */
#include "app/SetupSendCommand.h"
#include "editor/DeviceWatcher.h"
#include "editor/FrmMain.h"
#include "harness/DefaultParts.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/MessageLists.h"
#include "harness/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QTest>

#include <memory>
#include <optional>
#include <utility>

// The whole set-up sent again on the fake MIDI system: from the File menu, and to an output
// device chosen while the program runs. Either stream is the start-up's, message for message.
namespace {
using Harness::FirstDifference;
using Harness::TEditorRig;

constexpr char OtherOutput[] = "Second synth";

void Plant(TEditorRig &rig, const QString &key, const QString &text) {
    rig.Settings.Values.insert(key, text);
}

// Meant for the function handed to the rig, so that the values are there when the editor reads
// them. The second output and the stored device are set in either case; stored adds the
// module-wide settings. PartNr counts from 0, so "3" is P 4.
void PlantSetUp(TEditorRig &rig, bool stored) {
    rig.Driver.Outputs.append(QLatin1String(OtherOutput));
    Plant(rig, QStringLiteral("Global/Out"), QLatin1String(TEditorRig::OutputDevice));
    if (!stored)
        return;
    Plant(rig, QStringLiteral("Global/Multi"), QStringLiteral("1"));
    Plant(rig, QStringLiteral("Global/PartNr"), QStringLiteral("3"));
    Plant(rig, QStringLiteral("Global/RevNum"), QStringLiteral("4"));
    Plant(rig, QStringLiteral("Global/Reverb"), QStringLiteral("0"));
    Plant(rig, QStringLiteral("Global/Master"), QStringLiteral("90"));
}

using TStoredValues = QMap<QString, QVariant>;

// The slot's default block with bytes put at the offsets given.
QByteArray Damaged(int slot, const QList<QPair<int, int>> &bytes) {
    QByteArray block = Harness::DefaultBlock(slot);
    // Values above 127 keep their bit pattern in the cast: 200 is stored as the byte C8. An offset
    // has to lie inside the default block.
    for (const auto &[offset, value] : bytes)
        block[offset] = static_cast<char>(value);
    return block;
}

// The place of one field of a note's drum entry within a part's block: where the entry starts plus
// the field's enumerator value. The result serves as an offset for Damaged.
int DrumOffset(int note, TDrumField field) {
    return static_cast<int>(TSgPart::DrumEntryOffset(1, note)) + static_cast<int>(field);
}

} // namespace

class TstSendSetUp : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row. The list of shown errors outlives a rig, so the
    // message provoked by choosingNoOutputSendsNothing would otherwise fail a later check for an
    // empty list.
    void init() { Harness::ShownErrors().Errors.clear(); }
    void sendSetUpRepeatsTheStartUpAndChangesNothing_data();
    void sendSetUpRepeatsTheStartUpAndChangesNothing();
    void choosingAnotherOutputSendsTheSetUpToIt();
    void choosingNoOutputSendsNothing();
    void theReverbFollowsTheModeReset_data();
    void theReverbFollowsTheModeReset();
    void theSendWithoutAWindowTakesADamagedStoreAsTheStartUp_data();
    void theSendWithoutAWindowTakesADamagedStoreAsTheStartUp();
};

void TstSendSetUp::sendSetUpRepeatsTheStartUpAndChangesNothing_data() {
    QTest::addColumn<bool>("stored");
    QTest::newRow("defaults") << false;
    QTest::newRow("multi mode, P 4 active, module-wide settings stored") << true;
}

void TstSendSetUp::sendSetUpRepeatsTheStartUpAndChangesNothing() {
    QFETCH(bool, stored);
    TEditorRig rig([stored](TEditorRig &r) { PlantSetUp(r, stored); });
    const QStringList startUp = rig.Sent();
    // Guards the comparison below, which two empty streams would pass as well.
    QVERIFY(startUp.size() > 1000);
    const auto storedBefore = rig.Settings.Values;
    auto *outputs = rig.Find<QComboBox>("cbOutDev");
    const QString selected = outputs->currentText();
    // From here on the record and the settings log hold only what showing the window and the menu
    // command cause.
    rig.ClearSent();
    rig.Settings.Log.clear();

    QVERIFY(rig.Show());
    // Ctrl+T is pressed as a user would, so the shortcut is tested along with the send; it needs
    // the window to be shown.
    QTest::keyClick(&rig.Window(), Qt::Key_T, Qt::ControlModifier);
    const QString difference = FirstDifference(rig.Sent(), startUp);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(rig.Settings.Log, QStringList());
    QCOMPARE(outputs->currentText(), selected);
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());

    // Nothing changed: the program's next start finds the same set-up and sends the same.
    rig.Stop();
    QCOMPARE(rig.Settings.Values.value("Global/Out"), storedBefore.value("Global/Out"));
    rig.ClearSent();
    rig.Start();
    QCOMPARE(rig.Sent(), startUp);
}

void TstSendSetUp::choosingAnotherOutputSendsTheSetUpToIt() {
    TEditorRig rig([](TEditorRig &r) { PlantSetUp(r, true); });
    const QStringList startUp = rig.Driver.Trace(QLatin1String(TEditorRig::OutputDevice));
    QVERIFY(startUp.size() > 1000);

    auto *outputs = rig.Find<QComboBox>("cbOutDev");
    const int other = outputs->findText(QLatin1String(OtherOutput));
    QVERIFY(other >= 0);
    outputs->setCurrentIndex(other);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it itself.
    emit outputs->activated(other);
    // The change of device need not be complete when the signal returns, so the test waits for the
    // output to open.
    QTRY_VERIFY(rig.Driver.IsOutputOpen(QLatin1String(OtherOutput)));
    const QString difference =
        FirstDifference(rig.Driver.Trace(QLatin1String(OtherOutput)), startUp);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The driver keeps a trace for each device. The old one must still hold the start-up alone,
    // with nothing added by the change.
    QCOMPARE(rig.Driver.Trace(QLatin1String(TEditorRig::OutputDevice)), startUp);
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

void TstSendSetUp::choosingNoOutputSendsNothing() {
    TEditorRig rig([](TEditorRig &r) { PlantSetUp(r, false); });
    rig.ClearSent();
    auto *outputs = rig.Find<QComboBox>("cbOutDev");
    const int none = outputs->findText(QStringLiteral("[None]"));
    outputs->setCurrentIndex(none);
    emit outputs->activated(none);
    // Waits for the close, so that the menu command below meets an editor without an output.
    QTRY_VERIFY(!rig.Driver.IsOutputOpen(QLatin1String(TEditorRig::OutputDevice)));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
    // Asked for, the set-up that cannot go out says so.
    rig.Find<QAction>("mnSendSetUp")->trigger();
    QCOMPARE(rig.Sent(), QStringList());
    // Exactly one message is expected: choosing [None] is silent, and only the explicit command
    // complains.
    QCOMPARE(Harness::ShownErrors().Errors,
             QStringList("No MIDI output is open, so the set-up was not sent. Choose a device in "
                         "MIDI Out."));
}

void TstSendSetUp::theReverbFollowsTheModeReset_data() {
    QTest::addColumn<QString>("revNum");
    QTest::addColumn<QString>("reverb");
    // The messages from the reverb type to the master volume (90) in either stream.
    QTest::addColumn<QStringList>("expected");
    // The number before F7 is the value in hexadecimal: type 4 is 04, and the master volume 90 is
    // 5A.
    QTest::newRow("type 4, off") << "4"
                                 << "0"
                                 << QStringList{"F0 47 10 42 5D 40 01 30 04 F7",
                                                "F0 47 10 42 5D 40 00 06 00 F7",
                                                "F0 47 10 42 5D 40 00 04 5A F7"};
    // 29 in decimal is 1D in hexadecimal.
    QTest::newRow("last type, on")
        << "29"
        << "1"
        << QStringList{"F0 47 10 42 5D 40 01 30 1D F7", "F0 47 10 42 5D 40 00 06 01 F7",
                       "F0 47 10 42 5D 40 00 04 5A F7"};
    // With -1 there is no type message at all, so two messages are expected here instead of three.
    QTest::newRow("no type selected")
        << "-1"
        << "1" << QStringList{"F0 47 10 42 5D 40 00 06 01 F7", "F0 47 10 42 5D 40 00 04 5A F7"};
}

// The GM mode message that opens the start-up resets the module's reverb, so the start-up and
// "Send set-up" send the reverb as the window shows it, once, after every slot.
void TstSendSetUp::theReverbFollowsTheModeReset() {
    QFETCH(QString, revNum);
    QFETCH(QString, reverb);
    QFETCH(QStringList, expected);
    TEditorRig rig([&](TEditorRig &r) {
        // PlantSetUp comes first because it stores a reverb of its own; the two calls after it
        // replace those values, while its master volume of 90 stays.
        PlantSetUp(r, true);
        Plant(r, QStringLiteral("Global/RevNum"), revNum);
        Plant(r, QStringLiteral("Global/Reverb"), reverb);
    });
    const QString output = QLatin1String(TEditorRig::OutputDevice);
    const QStringList startUp = rig.Driver.Trace(output);
    rig.ClearSent();
    QVERIFY(rig.Show());
    QTest::keyClick(&rig.Window(), Qt::Key_T, Qt::ControlModifier);
    const QStringList sentAgain = rig.Driver.Trace(output);

    for (const QStringList &stream : {startUp, sentAgain}) {
        QCOMPARE(stream.value(0), QStringLiteral("F0 7E 7F 09 01 F7"));
        const qsizetype master = stream.indexOf(expected.last());
        // A position beyond 1000 shows that the master volume follows the long run of part
        // messages, not the mode reset at the start.
        QVERIFY(master > 1000);
        // Takes as many messages as expected has, ending with the master volume. With three
        // expected and the volume at index 1500, these are 1498 to 1500.
        QCOMPARE(stream.mid(master + 1 - expected.size(), expected.size()), expected);
        // Everything in expected but the switch and the volume is a type message: 3 - 2 = 1 with a
        // type selected, 2 - 2 = 0 without. A reverb sent twice would fail here.
        QCOMPARE(stream.filter(QStringLiteral("F0 47 10 42 5D 40 01 30 ")).size(),
                 expected.size() - 2);
        QCOMPARE(stream.filter(QStringLiteral("F0 47 10 42 5D 40 00 06 ")).size(), 1);
    }
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

void TstSendSetUp::theSendWithoutAWindowTakesADamagedStoreAsTheStartUp_data() {
    QTest::addColumn<TStoredValues>("stored");
    const auto field = [](TPartField part) { return static_cast<int>(part.Offset); };
    // The largest value of a signed 32-bit integer, which any further addition would overflow.
    QTest::newRow("master volume far above its range")
        << TStoredValues{{"Global/Master", "2147483647"}};
    QTest::newRow("master volume below its range") << TStoredValues{{"Global/Master", "-5"}};
    QTest::newRow("active part and reverb type that do not exist")
        << TStoredValues{{"Global/PartNr", "99"}, {"Global/RevNum", "99"}};
    // 0x78 (120) and 3 are below 128, so looking for bytes above 127 would not catch these two;
    // the other three values exceed it.
    QTest::newRow("part bytes above 127")
        << TStoredValues{{"Part03", Damaged(3, {{field(PartField::Channel), 0xFF},
                                                {field(PartField::Program), 200},
                                                {field(PartField::Level), 0xC8},
                                                {field(PartField::CutOff), 0x78},
                                                {field(PartField::PortaSwitch), 3}})}};
    QTest::newRow("index and block that name no part")
        << TStoredValues{{"Part05", Damaged(5, {{field(PartField::Index), 200},
                                                {field(PartField::Block), 0xF0},
                                                {field(PartField::Muted), 9}})}};
    // Pitch and Volume are damaged in the entries of two different notes, 36 and 38. 0x80 is 128,
    // one more than a MIDI data byte can hold.
    QTest::newRow("drum part with its note and an entry out of range")
        << TStoredValues{{"Part09", Damaged(9, {{field(PartField::DrumMode), 1},
                                                {field(PartField::DrumNote), 200},
                                                {DrumOffset(36, TDrumField::Pitch), 0x7F},
                                                {DrumOffset(38, TDrumField::Volume), 0x80}})}};
    QTest::newRow("drum mode that does not exist")
        << TStoredValues{{"Part02", Damaged(2, {{field(PartField::DrumMode), 7}})}};
    // Multi "0" selects single mode, so the damaged slot 16, the one after the sixteen parts 0 to
    // 15, is the part in use.
    QTest::newRow("single part damaged, in single mode") << TStoredValues{
        {"Global/Multi", "0"},
        {"Part16",
         Damaged(16, {{field(PartField::Level), 0xFF}, {field(PartField::Coarse), 0x40}})}};
}

// What the window's start-up sends for a damaged store, the send without a window sends too:
// the same stream but the start-up's last step, which sends the active part once more.
void TstSendSetUp::theSendWithoutAWindowTakesADamagedStoreAsTheStartUp() {
    QFETCH(TStoredValues, stored);
    TStoredValues planted;
    planted.insert(QStringLiteral("Global/Out"), QLatin1String(TEditorRig::OutputDevice));
    // Merges the row's values into the map that already holds the output, so both runs below start
    // from identical settings.
    planted.insert(stored);

    TEditorRig rig([&](TEditorRig &r) { r.Settings.Values.insert(planted); });
    const QStringList startUp = rig.Driver.Trace(QLatin1String(TEditorRig::OutputDevice));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());

    // The second run gets its own driver, pump and store, so nothing the editor corrected or wrote
    // back can reach it.
    TFakeMidiDriver driver({}, {QLatin1String(TEditorRig::OutputDevice)});
    Harness::TFakeEventPump pump;
    TMemorySettingsBackend backend;
    backend.Values = planted;
    TSettingsStore store(backend);
    // "-" takes the set-up from the store instead of a file, and without a port named the output
    // comes from Global/Out. A result of 0 means success.
    QCOMPARE(TSetupSendCommand(driver, pump, store).Run(QStringLiteral("-"), std::nullopt), 0);
    const QStringList sent = driver.Trace(QLatin1String(TEditorRig::OutputDevice));

    QVERIFY(sent.size() > 1000);
    // The start-up is the longer stream, so only its first sent.size() messages are compared.
    const QString difference = FirstDifference(startUp.mid(0, sent.size()), sent);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    const QStringList onceMore = startUp.mid(sent.size());
    QVERIFY(onceMore.size() > 10);
    // What the start-up has beyond that must repeat the end of the other stream. With 1600 against
    // 1550 messages, the last 50 of each are compared.
    QCOMPARE(onceMore, sent.mid(sent.size() - onceMore.size()));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstSendSetUp>(argc, argv);
}

#include "tst_send_set_up.moc"
