/*
 * Runs the editor window against a fake MIDI driver and compares what the driver was given with
 * what came in. Most tests build a Harness::TEditorRig, put raw bytes in with Inject and read the
 * result with Sent or WaitForSent; the test about a missing MIDI system puts the program together
 * by hand, since it has to switch systems while the window lives. Input is handled some time after
 * Inject returns, so results are waited for, often with a well-formed note sent last to mark that
 * everything before it is done. Errors shown to the user gather in a list that the rigs share, and
 * init empties it between tests. Most routing tests first set the active part's channel, because
 * that is the channel on which notes must leave.
 */
#include "app/EditorProgram.h"
#include "controls/FastTime.h"
#include "controls/GlyphButton.h"
#include "controls/Led.h"
#include "controls/SpinEdit.h"
#include "editor/DeviceComboBox.h"
#include "editor/DeviceList.h"
#include "editor/FrmMain.h"
#include "harness/EditorRig.h"
#include "harness/FakeEventPump.h"
#include "harness/FakeMidiDriver.h"
#include "harness/HexBytes.h"
#include "harness/MemorySettingsBackend.h"
#include "harness/MessageWaits.h"
#include "harness/TestMain.h"
#include "module/SgPart.h"
#include "platform/MidiIn.h"
#include "platform/MidiInputError.h"
#include "platform/MidiOut.h"
#include "platform/MidiOutputError.h"
#include "platform/MidiSystemError.h"
#include "platform/SwitchableMidiDriver.h"
#include "settings/SettingsStore.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

namespace {

// The longest that a wait may take, not a pause: the waits end as soon as their condition holds,
// so only a failing test uses up the time.
constexpr int PassThroughMs = Harness::TEditorRig::PassThroughDeadlineMs;

// The channel counts from 0, as in the low four bits of a status byte: with 6, an incoming 92
// leaves as 96.
void SetActiveChannel(Harness::TEditorRig &rig, int channel) {
    rig.Window().ActivePart().Set(PartField::Channel, channel);
}

// Selects the entry of a device list and runs the device change as a choice of the user does.
void Choose(Harness::TEditorRig &rig, const char *list, const QString &entry) {
    // QComboBox emits activated only for a choice made by the user, so after setting the index
    // from code the handler is called by hand. A text that is not in the list gives index -1,
    // which leaves nothing selected.
    auto *devices = rig.Find<QComboBox>(QLatin1String(list));
    devices->setCurrentIndex(devices->findText(entry));
    rig.Window().cbDeviceChange(devices);
}

// Turns a thrown error into its text, so that a case that must fail and one that must not can
// share one comparison. An empty result means that nothing was thrown; an exception not derived
// from std::exception passes through.
QString ErrorOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    }
    return QString();
}

// The texts keep the order of the list, so comparing them checks the position of each entry too.
QStringList Items(const QComboBox *list) {
    QStringList items;
    for (int n = 0; n < list->count(); ++n)
        items.append(list->itemText(n));
    return items;
}

} // namespace

// Qt Test runs the private slots one after the other. A slot whose name ends in _data fills a
// table, and the slot of the same name without that ending runs once for each row, fetching the
// columns by name and type.
class TstMidiRouting : public QObject {
    Q_OBJECT
private slots:
    void init();

    void deviceListsHoldEveryDeviceAndNone_data();
    void deviceListsHoldEveryDeviceAndNone();
    void deviceChangeOpensTheSelectedDevices_data();
    void deviceChangeOpensTheSelectedDevices();
    void outputOnlyChangeReopensTheInput();
    void ownPortsWithoutAMidiSystemAreShownNotAvailable_data();
    void ownPortsWithoutAMidiSystemAreShownNotAvailable();
    void deviceMissingFromItsListFailsAlone_data();
    void deviceMissingFromItsListFailsAlone();
    void longDeviceNamesShowWholeWhereTheBoxIsTooNarrow();

    void channelMessagesMoveToTheActivePartsChannel_data();
    void channelMessagesMoveToTheActivePartsChannel();
    void malformedInputIsDroppedAndCountedNeverCompleted_data();
    void malformedInputIsDroppedAndCountedNeverCompleted();
    void systemExclusiveUpTo64KiBPassesLongerIsDroppedAndCounted();
    void everyQueuedEventPassesInOrder();
    void theActivePartIsReadForEveryEvent();
    void systemExclusivePassesWholeAndTheNextEventFollowsIt();
    void noneAsOutputSendsNothingButFlashesBothLeds();
    void sendErrorIsShownOnceForTheBurstAndTheNextInputPasses();

    void ledsGoOffOnTheThirdTickAfterTheLastActivity_data();
    void ledsGoOffOnTheThirdTickAfterTheLastActivity();

    void testNotePlaysTheDrumNoteOnTheActivePartsChannel_data();
    void testNotePlaysTheDrumNoteOnTheActivePartsChannel();
};

// Qt Test calls this before each test function and before each row of its data, so an error shown
// in one row cannot count in the next.
void TstMidiRouting::init() {
    Harness::ShownErrors().Errors.clear();
}

void TstMidiRouting::deviceListsHoldEveryDeviceAndNone_data() {
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QStringList>("inputList");
    QTest::addColumn<QStringList>("outputList");

    // The program's own port comes first and [None] last, with the driver's devices between them
    // in the driver's order.
    QTest::newRow("devices") << QStringList{"Keys", "Pads"} << QStringList{"Synth", "Module"}
                             << QStringList{"Pultrion virtual port", "Keys", "Pads", "[None]"}
                             << QStringList{"Pultrion virtual port", "Synth", "Module", "[None]"};
    QTest::newRow("no devices") << QStringList{} << QStringList{}
                                << QStringList{"Pultrion virtual port", "[None]"}
                                << QStringList{"Pultrion virtual port", "[None]"};
}

void TstMidiRouting::deviceListsHoldEveryDeviceAndNone() {
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, outputs);
    QFETCH(QStringList, inputList);
    QFETCH(QStringList, outputList);

    Harness::TEditorRig rig(inputs, outputs);
    auto *in = rig.Find<QComboBox>("cbInDev");
    auto *out = rig.Find<QComboBox>("cbOutDev");
    // Filling the lists again gives the same lists, with the first entries selected.
    in->setCurrentIndex(-1);
    out->setCurrentIndex(-1);
    // Both selections are at -1 here, so the index 0 checked below must come from filling the
    // lists and not from the rig's set-up.
    rig.Window().FillDeviceLists();

    QCOMPARE(Items(in), inputList);
    QCOMPARE(in->currentIndex(), 0);
    QCOMPARE(Items(out), outputList);
    QCOMPARE(out->currentIndex(), 0);
}

void TstMidiRouting::deviceChangeOpensTheSelectedDevices_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    // The Tag that the input component must end with: 1 when a device is chosen, 0 for [None].
    QTest::addColumn<int>("openMark");

    QTest::newRow("both") << "Pads"
                          << "Module" << 1;
    // The input goes back to the device of the first step, so the steps are Keys, Synth, Keys
    // again and then the own port: Keys must be open at the end although it was chosen twice.
    QTest::newRow("mapper") << "Keys"
                            << "Pultrion virtual port" << 1;
    QTest::newRow("none") << "[None]"
                          << "[None]" << 0;
    QTest::newRow("the program's own ports") << "Pultrion virtual port"
                                             << "Pultrion virtual port" << 1;
}

void TstMidiRouting::deviceChangeOpensTheSelectedDevices() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(int, openMark);

    Harness::TEditorRig rig({"Keys", "Pads"}, {"Synth", "Module"});
    // Another input and output first, so that the change must close them.
    Choose(rig, "cbInDev", "Keys");
    Choose(rig, "cbOutDev", "Synth");
    Choose(rig, "cbInDev", input);
    Choose(rig, "cbOutDev", output);

    // Exactly the chosen device may be open. For Pads that means Keys closed, Pads open and the
    // own port closed; [None] equals no name here, so all three must be closed.
    for (const QString device : {"Keys", "Pads", "Pultrion virtual port"})
        QCOMPARE(rig.Driver.IsInputOpen(device), device == input);
    for (const QString device : {"Synth", "Module", "Pultrion virtual port"})
        QCOMPARE(rig.Driver.IsOutputOpen(device), device == output);
    QCOMPARE(rig.Find<TMidiInput>("miMIDI")->Tag, openMark);
    QCOMPARE(rig.Find<TMidiOutput>("moMIDI")->IsOpen(), output != "[None]");
}

// While no MIDI system is in use the program's own ports cannot open: the lists show them as
// not available, whether the system was missing at the start or chosen in the menu, and as
// they are once the system is there.
void TstMidiRouting::ownPortsWithoutAMidiSystemAreShownNotAvailable_data() {
    QTest::addColumn<bool>("missingAtStart");
    QTest::newRow("missing at the start") << true;
    QTest::newRow("chosen in the menu") << false;
}

void TstMidiRouting::ownPortsWithoutAMidiSystemAreShownNotAvailable() {
    QFETCH(bool, missingAtStart);
    // The factory stands in for the MIDI systems: null says that ALSA cannot be had, and any other
    // system gets a fake driver with one device in each direction.
    TSwitchableMidiDriver systems([](TMidiSystem system) -> std::unique_ptr<TMidiDriver> {
        if (system == TMidiSystem::Alsa)
            return nullptr;
        return std::make_unique<TFakeMidiDriver>(QStringList{"Keys"}, QStringList{"Synth"});
    });
    // Selecting the missing system throws, but the object stays in use: the program below is built
    // on it in that state.
    QCOMPARE(
        ErrorOf([&] { systems.Select(missingAtStart ? TMidiSystem::Alsa : TMidiSystem::Jack); }),
        missingAtStart ? QStringLiteral("The ALSA sequencer is not available; MIDI input and "
                                        "output are closed.")
                       : QString());
    // Both directions are stored as the program's own port, so the program starts on those entries
    // and no choice in the lists is needed.
    TMemorySettingsBackend settings;
    settings.Values.insert(QStringLiteral("Global/In"), QStringLiteral("Pultrion virtual port"));
    settings.Values.insert(QStringLiteral("Global/Out"), QStringLiteral("Pultrion virtual port"));
    TSettingsStore store(settings);
    Harness::TFakeEventPump pump;
    // Declared after the systems, the pump and the store that it is given, so it is destroyed
    // before them.
    TEditorProgram program(systems, pump, store);
    TFrmAkai &window = program.Window();
    window.SetMidiSystems(&systems);
    auto *inputs = window.findChild<QComboBox *>("cbInDev");
    auto *outputs = window.findChild<QComboBox *>("cbOutDev");
    auto *input = window.findChild<TMidiInput *>("miMIDI");
    auto *output = window.findChild<TMidiOutput *>("moMIDI");
    // This row starts with a working system, and shows that before taking it away through the
    // menu. Here the error reaches the user's error list instead of being thrown out of trigger.
    // From then on both rows are in the same state and share the checks below.
    if (!missingAtStart) {
        QCOMPARE(Items(inputs), QStringList({"Pultrion virtual port", "Keys", "[None]"}));
        QVERIFY(input->IsOpen() && output->IsOpen());
        window.findChild<QAction *>("mnMidiAlsa")->trigger();
        QCOMPARE(Harness::ShownErrors().Errors,
                 QStringList("The ALSA sequencer is not available; MIDI input and output are "
                             "closed."));
    }
    // Without a system there are no devices, so Keys and Synth are gone. The own port stays
    // selected with its mark, which keeps the user's choice for the time when a system is back.
    QCOMPARE(Items(inputs), QStringList({"Pultrion virtual port (not available)", "[None]"}));
    QCOMPARE(Items(outputs), QStringList({"Pultrion virtual port (not available)", "[None]"}));
    QCOMPARE(inputs->currentIndex(), 0);
    QCOMPARE(outputs->currentIndex(), 0);
    QVERIFY(!input->IsOpen() && !output->IsOpen());

    // The menu action alone must refill the lists, take the mark away and open both ports; the
    // test makes no new choice in either list.
    window.findChild<QAction *>("mnMidiJack")->trigger();
    QCOMPARE(Items(inputs), QStringList({"Pultrion virtual port", "Keys", "[None]"}));
    QCOMPARE(Items(outputs), QStringList({"Pultrion virtual port", "Synth", "[None]"}));
    QCOMPARE(inputs->currentIndex(), 0);
    QCOMPARE(outputs->currentIndex(), 0);
    QVERIFY(input->IsOpen() && output->IsOpen());
}

void TstMidiRouting::outputOnlyChangeReopensTheInput() {
    Harness::TEditorRig rig;
    // The input device can no longer be opened: the reopening that follows an output change
    // fails, which shows that the input was closed and opened again.
    rig.Driver.Refused.append(Harness::TEditorRig::InputDevice);
    Choose(rig, "cbOutDev", "Pultrion virtual port");

    QVERIFY(!rig.Driver.IsInputOpen(Harness::TEditorRig::InputDevice));
    QVERIFY(rig.Driver.IsOutputOpen("Pultrion virtual port"));
    QVERIFY(!rig.Driver.IsOutputOpen(Harness::TEditorRig::OutputDevice));
    // A failed opening raises nothing and leaves the input marked open.
    QCOMPARE(rig.Find<TMidiInput>("miMIDI")->Tag, 1);
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());

    // With the refusal lifted, choosing an output again is enough to bring the input back, though
    // its own list is not touched.
    rig.Driver.Refused.clear();
    Choose(rig, "cbOutDev", Harness::TEditorRig::OutputDevice);
    QVERIFY(rig.Driver.IsInputOpen(Harness::TEditorRig::InputDevice));
}

void TstMidiRouting::deviceMissingFromItsListFailsAlone_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("inputOpen");
    QTest::addColumn<bool>("outputOpen");

    // The name between the quotes is empty because a list with nothing selected has no current
    // text.
    QTest::newRow("input") << "cbInDev"
                           << "MIDI input device \"\" is not available." << false << true;
    QTest::newRow("output") << "cbOutDev"
                            << "MIDI output device \"\" is not available." << true << false;
}

void TstMidiRouting::deviceMissingFromItsListFailsAlone() {
    QFETCH(QString, list);
    QFETCH(QString, error);
    QFETCH(bool, inputOpen);
    QFETCH(bool, outputOpen);

    Harness::TEditorRig rig;
    auto *devices = rig.Find<QComboBox>(list);
    devices->setCurrentIndex(-1);
    // As the user's choice runs it: the error is shown, the other direction opens all the
    // same, and the window goes on.
    emit devices->activated(-1);

    // The whole list is compared, so the direction that still has its device must not add an error
    // of its own.
    QTRY_COMPARE(Harness::ShownErrors().Errors, QStringList{error});
    QCOMPARE(rig.Driver.IsInputOpen(Harness::TEditorRig::InputDevice), inputOpen);
    QCOMPARE(rig.Driver.IsOutputOpen(Harness::TEditorRig::OutputDevice), outputOpen);
    QCOMPARE(rig.Find<TMidiOutput>("moMIDI")->IsOpen(), outputOpen);
}

void TstMidiRouting::longDeviceNamesShowWholeWhereTheBoxIsTooNarrow() {
    const QString longName = QStringLiteral("fluidsynth-midi-from-the-studio-rack:midi_00");
    Harness::TEditorRig rig;
    // The checks below compare text with the width of the box, which is settled only when the
    // window has been laid out for showing.
    QVERIFY(rig.Show());
    auto *outputs = rig.Find<TDeviceComboBox>("cbOutDev");
    // A stored device that is gone keeps its entry, marked.
    DeviceList::SelectStored(outputs, longName);
    const QString entry = longName + QStringLiteral(" (not available)");
    QCOMPARE(outputs->currentText(), entry);

    // The closed box is too narrow for it: the name is shortened and its mark stays in sight
    // whole; the tooltip holds the entry whole.
    const QString shown = outputs->ShownText();
    QVERIFY2(shown.size() < entry.size(), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("(not available)")), qPrintable(shown));
    // The text is measured in the box's own font, so the check does not depend on which font the
    // platform supplies.
    QVERIFY(outputs->fontMetrics().horizontalAdvance(shown) < outputs->width());
    QCOMPARE(outputs->toolTip(), entry);

    // A long name that is there is shortened in its middle: its start and its end show.
    outputs->insertItem(1, longName);
    outputs->setCurrentIndex(1);
    const QString present = outputs->ShownText();
    QVERIFY2(present.startsWith(QStringLiteral("flu")) && present.endsWith(QStringLiteral("0")),
             qPrintable(present));
    QVERIFY(present.size() < longName.size());
    QCOMPARE(outputs->toolTip(), longName);
    // Looked up by its text, because inserting at 1 moves the entries that follow. It is the
    // longest entry to test the open list with, being the long name plus the mark.
    outputs->setCurrentIndex(outputs->findText(entry));

    // The open list is as wide as its longest entry.
    outputs->showPopup();
    QVERIFY(outputs->view()->isVisible());
    QVERIFY(outputs->view()->width() >= outputs->fontMetrics().horizontalAdvance(entry));
    outputs->hidePopup();
}

void TstMidiRouting::channelMessagesMoveToTheActivePartsChannel_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("output");

    // Inputs are written as hex digits, and the active channel is 6. Only the low four bits of a
    // status change: in 9F 24 7F the 9 stays, F becomes 6, and the data bytes follow untouched,
    // giving 96 24 7F.
    QTest::newRow("note on") << QByteArray("923C64") << "96 3C 64";
    QTest::newRow("note off") << QByteArray("823C40") << "86 3C 40";
    QTest::newRow("note on, channel 16") << QByteArray("9F247F") << "96 24 7F";
    QTest::newRow("key pressure") << QByteArray("A23C20") << "A6 3C 20";
    QTest::newRow("controller") << QByteArray("B00750") << "B6 07 50";
    QTest::newRow("program change") << QByteArray("C205") << "C6 05";
    QTest::newRow("channel pressure") << QByteArray("D230") << "D6 30";
    QTest::newRow("pitch bend") << QByteArray("E20040") << "E6 00 40";
    QTest::newRow("already on the channel") << QByteArray("963C64") << "96 3C 64";
    // Status bytes from F0 up carry no channel; their low four bits tell the kind of message.
    // Replacing those bits would make another message of it, F8 turning into F6, so these rows
    // must come out unchanged.
    QTest::newRow("timing clock") << QByteArray("F8") << "F8";
    QTest::newRow("active sensing") << QByteArray("FE") << "FE";
    QTest::newRow("song position") << QByteArray("F21020") << "F2 10 20";
}

void TstMidiRouting::channelMessagesMoveToTheActivePartsChannel() {
    QFETCH(QByteArray, input);
    QFETCH(QString, output);

    Harness::TEditorRig rig;
    SetActiveChannel(rig, 6);
    // Read after the channel is set, so that only the passing of the event itself is measured.
    const std::uint32_t start = rig.Pump.Now;
    const int waits = rig.Pump.Waits;
    QVERIFY(rig.Inject(Harness::HexBytes(QString::fromLatin1(input))));

    const QString missing = rig.WaitForSent({output});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // A short event is handed over without any wait.
    QCOMPARE(rig.Pump.Waits, waits);
    QCOMPARE(rig.Pump.Now, start);
    // Compares everything the output device got, so a second copy or an extra message fails the
    // row.
    QCOMPARE(rig.Driver.Trace(Harness::TEditorRig::OutputDevice), QStringList{output});
}

void TstMidiRouting::malformedInputIsDroppedAndCountedNeverCompleted_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("output");
    // Separate from the output column, since one input can both pass something on and be reported,
    // as in the rows with stray or missing data after or before a good message.
    QTest::addColumn<bool>("malformed");

    const QStringList nothing;
    QTest::newRow("program change without its program") << QByteArray("C0") << nothing << true;
    QTest::newRow("controller without its value") << QByteArray("B007") << nothing << true;
    QTest::newRow("pitch bend cut short") << QByteArray("E000") << nothing << true;
    QTest::newRow("song position cut short") << QByteArray("F210") << nothing << true;
    QTest::newRow("data bytes without a status") << QByteArray("3C64") << nothing << true;
    QTest::newRow("lone end of system exclusive") << QByteArray("F7") << nothing << true;
    QTest::newRow("undefined status") << QByteArray("F4") << nothing << true;
    // No F7 ends this message, yet the note that the test injects next must come through on its
    // own and not be swallowed as part of it.
    QTest::newRow("system exclusive never ended") << QByteArray("F0411042") << nothing << true;
    // Real-time bytes such as F8 may stand inside another message. The clock leaves first because
    // the message around it is complete only at its last byte.
    QTest::newRow("clock inside a system exclusive")
        << QByteArray("F041F842F7") << QStringList{"F8", "F0 41 42 F7"} << false;
    // Running status: 90 counts for each pair of data bytes that follows, so 40 7F, 41 7F and 42
    // 7F become three messages, each with its own status and moved to channel 6.
    QTest::newRow("running status expanded")
        << QByteArray("90407F417F427F") << QStringList{"96 40 7F", "96 41 7F", "96 42 7F"} << false;
    // The first pair makes a whole note. The 41 begins a second one under the same status but has
    // no velocity, so it is dropped, not sent with a value made up for it.
    QTest::newRow("running status cut short")
        << QByteArray("90407F41") << QStringList{"96 40 7F"} << true;
    QTest::newRow("stray data, then a message")
        << QByteArray("3C64803C00") << QStringList{"86 3C 00"} << true;
    QTest::newRow("clock inside a note")
        << QByteArray("903CF864") << QStringList{"F8", "96 3C 64"} << false;
    QTest::newRow("whole system exclusive")
        << QByteArray("F0411042F7") << QStringList{"F0 41 10 42 F7"} << false;
}

void TstMidiRouting::malformedInputIsDroppedAndCountedNeverCompleted() {
    QFETCH(QByteArray, input);
    QFETCH(QStringList, output);
    QFETCH(bool, malformed);

    Harness::TEditorRig rig;
    SetActiveChannel(rig, 6);
    QVERIFY(rig.Inject(Harness::HexBytes(QString::fromLatin1(input))));
    // A well-formed event after it shows when the input has been handled.
    QVERIFY(rig.Inject({0x80, 0x30, 0x00}));
    const QString missing = Harness::WaitForMessage([&] { return rig.Sent(); },
                                                    QStringLiteral("86 30 00"), PassThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // The closing note has a status byte of its own, so its data cannot complete what was cut
    // short: B0 07 followed by 80 30 00 must give 86 30 00 alone.
    QCOMPARE(rig.Sent(), output + QStringList{"86 30 00"});
    // One error is expected for each bad row, also where several bytes are lost, as with the stray
    // 3C 64.
    const QStringList errors =
        malformed ? QStringList{"A malformed MIDI input message was dropped."} : QStringList{};
    const QString shown = Harness::WaitForMessages([] { return Harness::ShownErrors().Errors; },
                                                   errors, PassThroughMs);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void TstMidiRouting::systemExclusiveUpTo64KiBPassesLongerIsDroppedAndCounted() {
    Harness::TEditorRig rig;
    SetActiveChannel(rig, 6);
    auto *input = rig.Find<TMidiInput>("miMIDI");
    // Makes a message of exactly the given size, with F0 and F7 counted in it, so the size must be
    // at least 2. The filler 55 is below 80 and therefore valid data.
    const auto sysEx = [](std::size_t size) {
        TBytes bytes(size, 0x55);
        bytes.front() = 0xF0;
        bytes.back() = 0xF7;
        return bytes;
    };
    QVERIFY(rig.Inject(sysEx(64 * 1024)));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Driver.Sent.size(), std::size_t{1}, PassThroughMs);
    QCOMPARE(rig.Driver.Sent.front().Bytes.size(), qsizetype{64 * 1024});

    // One byte over the limit: 65537 against the 65536 that just passed.
    QVERIFY(rig.Inject(sysEx(64 * 1024 + 1)));
    QVERIFY(rig.Inject({0x80, 0x30, 0x00}));
    // The count was 1 after the first message, so reaching 2 with the note as the last entry shows
    // that nothing of the longer message went out, not even a part.
    QTRY_COMPARE_WITH_TIMEOUT(rig.Driver.Sent.size(), std::size_t{2}, PassThroughMs);
    QCOMPARE(rig.Sent().last(), QStringLiteral("86 30 00"));
    // A dropped message counts once, whatever its length.
    QCOMPARE(input->DroppedCount(), std::uint64_t{1});
    QTRY_COMPARE_WITH_TIMEOUT(
        Harness::ShownErrors().Errors,
        QStringList{"A MIDI input message was dropped: it was too long, or more came at "
                    "once than the input holds."},
        PassThroughMs);
}

void TstMidiRouting::everyQueuedEventPassesInOrder() {
    Harness::TEditorRig rig;
    SetActiveChannel(rig, 2);
    QStringList expected;
    // All hundred are put in without waiting between them, so that they queue up. They differ in
    // the note alone, from 92 00 40 to 92 63 40, which makes any change of order visible.
    for (std::uint8_t note = 0; note < 100; ++note) {
        QVERIFY(rig.Inject({0x90, note, 0x40}));
        expected.append("92 " + QString::asprintf("%02X", note) + " 40");
    }
    const QString missing = rig.WaitForSent(expected);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

void TstMidiRouting::theActivePartIsReadForEveryEvent() {
    Harness::TEditorRig rig;
    SetActiveChannel(rig, 6);
    QVERIFY(rig.Inject({0x90, 0x3C, 0x64}));
    QString missing = rig.WaitForSent({"96 3C 64"});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));

    // Another part becomes the active one: the very next note plays it.
    rig.Window().PartSlots().Slot(16).Set(PartField::Channel, 9);
    // The slot got its channel beforehand, so this switch alone decides where the next note goes.
    rig.Window().SetActivePart(16);
    QVERIFY(rig.Inject({0x90, 0x3E, 0x64}));
    // The list covers everything sent since the rig was made: the first note keeps the channel 6
    // that it left with, and only the second goes to 9.
    missing = rig.WaitForSent({"96 3C 64", "99 3E 64"});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

void TstMidiRouting::systemExclusivePassesWholeAndTheNextEventFollowsIt() {
    Harness::TEditorRig rig;
    SetActiveChannel(rig, 6);
    // Longer than one system-exclusive input buffer.
    TBytes sysEx{0xF0, 0x41, 0x10, 0x42, 0x12};
    // The remainder keeps each data byte at 7F or below, since a higher one would be a status byte
    // inside the message. With the five bytes before and the F7 after, the message has 5006 bytes.
    for (int n = 0; n < 5000; ++n)
        sysEx.push_back(static_cast<std::uint8_t>(n % 0x80));
    sysEx.push_back(0xF7);
    // Written as the driver's record is compared: upper-case hex with a space between bytes.
    const QString sysExText =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(sysEx.data()),
                                       static_cast<qsizetype>(sysEx.size()))
                                .toHex(' ')
                                .toUpper());

    const std::uint32_t start = rig.Pump.Now;
    QVERIFY(rig.Inject(sysEx));
    QVERIFY(rig.Inject({0x92, 0x3C, 0x64}));

    const QString missing = rig.WaitForSent({sysExText, "96 3C 64"});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(rig.Driver.Sent.front().Bytes.size(), qsizetype(sysEx.size()));
    // Nothing waited for the long message's report.
    QCOMPARE(rig.Pump.Now, start);
}

void TstMidiRouting::noneAsOutputSendsNothingButFlashesBothLeds() {
    Harness::TEditorRig rig;
    Choose(rig, "cbOutDev", "[None]");
    auto *ledIn = rig.Find<TLED>("ledIn");
    auto *ledOut = rig.Find<TLED>("ledOut");
    // Waits for both LEDs to be dark, so that light left over from the device change cannot
    // satisfy the checks below.
    QTRY_VERIFY(!ledOut->LedOn() && !ledIn->LedOn());

    QVERIFY(rig.Inject({0x92, 0x3C, 0x64}));
    QTRY_VERIFY_WITH_TIMEOUT(ledIn->LedOn(), PassThroughMs);
    // Checked without a wait: the output LED must be lit by the time the input LED is, even though
    // nothing is sent.
    QVERIFY(ledOut->LedOn());
    QTRY_VERIFY(!ledOut->LedOn());

    // The second way to the output, from the window and not from the input: it must light the LED
    // before the call returns and leave the timer running that puts it out.
    rig.Window().SendModuleParameter(0x01, 0x30, 0x1D);
    QVERIFY(ledOut->LedOn());
    QVERIFY(rig.Find<TFastTimer>("ftLED")->Enabled());
    QCOMPARE(rig.Sent(), QStringList());
}

void TstMidiRouting::sendErrorIsShownOnceForTheBurstAndTheNextInputPasses() {
    Harness::TEditorRig rig;
    SetActiveChannel(rig, 6);
    rig.Driver.SendFailure = TMidiErrorCode::DriverError;
    // Injected before the window handles events: the three arrive in one notification.
    QVERIFY(rig.Inject({0x90, 0x3C, 0x64}));
    QVERIFY(rig.Inject({0x90, 0x3E, 0x64}));
    QVERIFY(rig.Inject({0x90, 0x40, 0x64}));

    // One error for all three, and none of them is left waiting.
    QTRY_COMPARE_WITH_TIMEOUT(Harness::ShownErrors().Errors.size(), 1, PassThroughMs);
    QCOMPARE(rig.Find<TMidiInput>("miMIDI")->MessageCount(), 0);
    QCOMPARE(rig.Sent(), QStringList());

    // Once the driver takes messages again, the next input must pass without the user choosing the
    // device anew.
    rig.Driver.SendFailure.reset();
    QVERIFY(rig.Inject({0x80, 0x3C, 0x00}));
    const QString missing = rig.WaitForSent({"86 3C 00"});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // The wait above ended at the first error. Looking again after another event has been handled
    // also catches a second one that came late.
    QCOMPARE(Harness::ShownErrors().Errors.size(), 1);
}

void TstMidiRouting::ledsGoOffOnTheThirdTickAfterTheLastActivity_data() {
    // The tick after which another note is injected. The list of ticks has at least one entry when
    // it is compared, so 0 means no second note.
    QTest::addColumn<int>("againAtTick");
    QTest::addColumn<int>("ticks");

    QTest::newRow("one input") << 0 << 3;
    // The note after tick 2 starts the count again, so the LEDs go dark at tick 2 + 3 = 5 and not
    // at 3.
    QTest::newRow("input again at the second tick") << 2 << 5;
}

void TstMidiRouting::ledsGoOffOnTheThirdTickAfterTheLastActivity() {
    QFETCH(int, againAtTick);
    QFETCH(int, ticks);

    Harness::TEditorRig rig;
    auto *timer = rig.Find<TFastTimer>("ftLED");
    auto *ledIn = rig.Find<TLED>("ledIn");
    auto *ledOut = rig.Find<TLED>("ledOut");
    // The set-up may have started the timer; its ticks must be over before the test counts its
    // own.
    QTRY_VERIFY(!timer->Enabled());

    // The state of both LEDs after each tick, "io" for both lit.
    QStringList afterTick;
    // The window's own handler is kept and called first by the one put in its place, so each entry
    // holds the LEDs as that tick left them.
    const TNotifyEvent tick = timer->OnTimer();
    timer->SetOnTimer([&](QObject *sender) {
        tick(sender);
        afterTick.append(QString(ledIn->LedOn() ? "i" : "") + (ledOut->LedOn() ? "o" : ""));
        if (afterTick.size() == againAtTick)
            QVERIFY(rig.Inject({0x90, 0x3C, 0x64}));
    });
    QVERIFY(rig.Inject({0x90, 0x3C, 0x64}));

    QTRY_COMPARE_WITH_TIMEOUT(afterTick.size(), ticks, PassThroughMs);
    // Lit after every tick but the last: for three ticks that is io, io and an empty text.
    QStringList expected(ticks - 1, QStringLiteral("io"));
    expected.append(QString());
    QCOMPARE(afterTick, expected);
    // The tick that puts the LEDs out must also stop the timer.
    QVERIFY(!timer->Enabled());
}

void TstMidiRouting::testNotePlaysTheDrumNoteOnTheActivePartsChannel_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("release");

    // Note 36 is 24 in hex, and 99 is a note on for channel 9. The release is a note on with
    // velocity 0, which MIDI receivers take as a note off.
    QTest::newRow("note 36") << "36"
                             << "99 24 7F"
                             << "99 24 00";
    // Values on the way to another note, outside the field's range.
    QTest::newRow("typed 5") << "5"
                             << "99 05 7F"
                             << "99 05 00";
    // The field keeps the typed 200, but a MIDI data byte ends at 7F, so note 127 is played.
    QTest::newRow("typed 200") << "200"
                               << "99 7F 7F"
                               << "99 7F 00";
}

void TstMidiRouting::testNotePlaysTheDrumNoteOnTheActivePartsChannel() {
    QFETCH(QString, typed);
    QFETCH(QString, press);
    QFETCH(QString, release);

    Harness::TEditorRig rig;
    SetActiveChannel(rig, 9);
    auto *note = rig.Find<TSpinEdit>("seDrNote");
    // Selecting the old text lets the typed digits replace it instead of being added to it.
    note->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(note, typed);
    // The value must follow the keys at once, without Enter or a change of focus.
    QCOMPARE(note->Value(), typed.toDouble());
    // Typing may already have sent something, and only the button's messages are to be compared.
    rig.ClearSent();

    auto *button = rig.Find<TGlyphButton>("buTest");
    rig.Window().buTestMouseDown(button, Qt::LeftButton);
    QCOMPARE(rig.Sent(), QStringList{press});
    // Released with a different mouse button than it was pressed with: the note must end all the
    // same, or it would go on sounding.
    rig.Window().buTestMouseUp(button, Qt::RightButton);
    QCOMPARE(rig.Sent(), QStringList({press, release}));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstMidiRouting>(argc, argv);
}

#include "tst_midi_routing.moc"
