/*
 * Tests the MIDI input and output components against a fake driver whose device lists, refusals
 * and send failures a test can change while it runs. On the way in, an injected message goes into
 * the input's queue at once, while the notification waits for the event loop, after which the test
 * takes events one by one. On the way out, the fake driver records the bytes during the call and
 * the report of a sent long message follows through the event loop. That is why checks of queues
 * and traces are plain comparisons, while checks of notifications wait. The last tests cover
 * device naming, error codes and drivers that have no MIDI system behind them.
 */
#include "harness/DriverErrors.h"
#include "harness/EncoderRig.h"
#include "harness/FakeMidiDriver.h"
#include "harness/TestMain.h"
#include "module/ModuleEncoder.h"
#include "platform/MidiBytes.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"
#include "platform/MidiSystemError.h"
#include "platform/QtEventPump.h"
#include "platform/RtMidiDriver.h"
#include "platform/SwitchableMidiDriver.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <thread>

namespace {
// The name both sides report for device ID -1. It is also the key under which the fake driver
// files what is sent through an output that was left on its initial choice.
const QString Mapper = QStringLiteral("Pultrion virtual port");

// Two keyboards on the input side, a synth and the module on the output side.
struct TPorts {
    // Has to stay the first member: both ports are built from it and read its device lists in
    // their constructors, and members are destroyed in reverse order, so the driver outlives them.
    TFakeMidiDriver Driver{{"Keys", "Pads"}, {"Synth", "Module"}};
    TMidiInput Input{Driver};
    TMidiOutput Output{Driver};
};

// Turns an exception into its text so that success and failure can be compared in one expression:
// an empty result means the action raised nothing. Only exceptions derived from std::exception are
// caught; others go on to the caller.
QString ErrorOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// Builds a recognisable system-exclusive message of exactly the given length, both end bytes
// included: SysEx(6) is F0 01 02 03 04 F7. The length must be at least 2, since the first and last
// byte are overwritten after the fill. Counting modulo 0x80 keeps what lies between within the
// seven bits allowed for data.
std::vector<std::uint8_t> SysEx(std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 0x80);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

QString Hex(const std::vector<std::uint8_t> &bytes) {
    return MidiBytes::Hex(bytes);
}

// Sizes of messages to inject: 0 is a note-on, anything else a system-exclusive message of
// that many bytes.
QList<int> Repeat(int count, int size) {
    // The parentheses matter: they make a list of count equal entries, while braces would make a
    // list of the two numbers themselves.
    return QList<int>(count, size);
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so a new pair must keep the two names in step.
class TstMidiPorts : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every row. The list of shown errors is shared by the whole
    // process, and the test of vanished devices compares all of it, so an entry left by an earlier
    // row would make it fail.
    void init() { Harness::ShownErrors().Errors.clear(); }

    void deviceIdSelectsTheName_data();
    void deviceIdSelectsTheName();
    void productNameSelectsTheDevice_data();
    void productNameSelectsTheDevice();
    void changesWhileOpenAreRefused_data();
    void changesWhileOpenAreRefused();
    void devicesAreTakenWhenTheComponentIsCreated();
    void failedOpenLeavesTheDeviceClosedSilently_data();
    void failedOpenLeavesTheDeviceClosedSilently();

    void closedOutputRefusesToSend();
    void shortMessagesCarryTheDataBytesOfTheirStatus_data();
    void shortMessagesCarryTheDataBytesOfTheirStatus();
    void longMessageIsCopiedAndReportedAfterwards();
    void driverErrorsRaiseTheSystemText_data();
    void driverErrorsRaiseTheSystemText();
    void encoderSendsThroughTheOutput();
    void vanishedDeviceIsClosedWithAnError_data();
    void vanishedDeviceIsClosedWithAnError();

    void inputArrivesOnlyBetweenStartAndClose();
    void eventsAreTakenOldestFirstWithTheirBytes();
    void oneNotificationForManyWaitingEvents();
    void queueLimitsDropAndCountNewInput_data();
    void queueLimitsDropAndCountNewInput();
    void sysExOf64KiBArrivesWholeAndFreesItsRoom();
    void inputFromTheDriverThreadKeepsOrderAndCount();

    void deviceNamesAreStableAcrossStarts_data();
    void deviceNamesAreStableAcrossStarts();
    void rtMidiErrorTypesGetTheProgramsCodes_data();
    void rtMidiErrorTypesGetTheProgramsCodes();
    void switchableDriverWithoutASystemOpensNothing();
    void noMidiSystemLeavesOnlyTheMapper_data();
    void noMidiSystemLeavesOnlyTheMapper();
};

// The rows with an error expect the name that was selected before the call, which shows the
// initial choice too: device 0 on the input, the virtual port on the output. With two devices the
// valid IDs run from -1 to 1, so 2 and -2 are the nearest values on either side that are refused.
void TstMidiPorts::deviceIdSelectsTheName_data() {
    QTest::addColumn<bool>("output");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("input 0") << false << 0 << "Keys"
                             << "";
    QTest::newRow("input 1") << false << 1 << "Pads"
                             << "";
    QTest::newRow("input at the count") << false << 2 << "Keys"
                                        << "Invalid device ID";
    QTest::newRow("input -1 is the virtual port") << false << -1 << Mapper << "";
    QTest::newRow("input -2") << false << -2 << "Keys"
                              << "Invalid device ID";
    QTest::newRow("output -1 is the mapper") << true << -1 << Mapper << "";
    QTest::newRow("output 1") << true << 1 << "Module"
                              << "";
    QTest::newRow("output at the count") << true << 2 << Mapper << "Invalid device ID";
    QTest::newRow("output -2") << true << -2 << Mapper << "Invalid device ID";
}

void TstMidiPorts::deviceIdSelectsTheName() {
    QFETCH(bool, output);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, error);
    TPorts ports;
    QCOMPARE(ports.Input.NumDevs(), 2);
    QCOMPARE(ports.Output.NumDevs(), 2);
    // Read from the component so that the last check holds for either side: a refused ID must
    // leave the earlier selection in force.
    const int before = output ? ports.Output.DeviceID() : ports.Input.DeviceID();
    QCOMPARE(ErrorOf([&] {
                 if (output)
                     ports.Output.SetDeviceID(id);
                 else
                     ports.Input.SetDeviceID(id);
             }),
             error);
    QCOMPARE(output ? ports.Output.ProductName() : ports.Input.ProductName(), name);
    QCOMPARE(output ? ports.Output.DeviceID() : ports.Input.DeviceID(),
             error.isEmpty() ? id : before);
}

// In the rows with an error the ID is the one a fresh component starts with, 0 for input and -1
// for output. An empty name is refused like any unknown one; it does not stand for the virtual
// port or for the first device.
void TstMidiPorts::productNameSelectsTheDevice_data() {
    QTest::addColumn<bool>("output");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("error");
    QTest::newRow("input by name") << false << "Pads" << 1 << "";
    QTest::newRow("input not there")
        << false << "Nope" << 0 << "MIDI input device \"Nope\" is not available.";
    QTest::newRow("input empty name")
        << false << "" << 0 << "MIDI input device \"\" is not available.";
    QTest::newRow("input virtual port") << false << Mapper << -1 << "";
    QTest::newRow("output mapper") << true << Mapper << -1 << "";
    QTest::newRow("output by name") << true << "Module" << 1 << "";
    QTest::newRow("output not there")
        << true << "Nope" << -1 << "MIDI output device \"Nope\" is not available.";
    QTest::newRow("output empty name")
        << true << "" << -1 << "MIDI output device \"\" is not available.";
}

void TstMidiPorts::productNameSelectsTheDevice() {
    QFETCH(bool, output);
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(QString, error);
    TPorts ports;
    QCOMPARE(ErrorOf([&] {
                 if (output)
                     ports.Output.SetProductName(name);
                 else
                     ports.Input.SetProductName(name);
             }),
             error);
    QCOMPARE(output ? ports.Output.DeviceID() : ports.Input.DeviceID(), id);
    // After a refusal the requested name is not the selected one, so only the unchanged ID is
    // checked there.
    if (error.isEmpty())
        QCOMPARE(output ? ports.Output.ProductName() : ports.Input.ProductName(), name);
}

// The buffer size has a row for the input only, since the output side of the change below knows
// just the ID and the name.
void TstMidiPorts::changesWhileOpenAreRefused_data() {
    QTest::addColumn<bool>("output");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("error");
    QTest::newRow("input DeviceID") << false << "DeviceID"
                                    << "Change to DeviceID while device was open";
    QTest::newRow("input ProductName") << false << "ProductName"
                                       << "Change to ProductName while device was open";
    QTest::newRow("input SysexBufferSize") << false << "SysexBufferSize"
                                           << "Change to SysexBufferSize while device was open";
    QTest::newRow("output DeviceID") << true << "DeviceID"
                                     << "Change to DeviceID while device was open";
    QTest::newRow("output ProductName") << true << "ProductName"
                                        << "Change to ProductName while device was open";
}

void TstMidiPorts::changesWhileOpenAreRefused() {
    QFETCH(bool, output);
    QFETCH(QString, property);
    QFETCH(QString, error);
    TPorts ports;
    // The output starts on the virtual port. Moving it to Synth makes ID 0 and the name Synth its
    // present values, which the changes to \"the same value\" below depend on.
    ports.Output.SetDeviceID(0);
    // With true it sets a value that differs from the present one, with false the present value
    // again. The buffer size is tested first because it concerns the input whatever the output
    // flag says.
    const auto change = [&](bool toOther) {
        if (property == "SysexBufferSize")
            ports.Input.SetSysexBufferSize(toOther ? 1024 : TMidiInput::DefaultSysexBufferSize);
        else if (property == "DeviceID" && output)
            ports.Output.SetDeviceID(toOther ? 1 : 0);
        else if (property == "DeviceID")
            ports.Input.SetDeviceID(toOther ? 1 : 0);
        else if (output)
            ports.Output.SetProductName(toOther ? "Module" : "Synth");
        else
            ports.Input.SetProductName(toOther ? "Pads" : "Keys");
    };
    ports.Input.Open();
    ports.Output.Open();
    QVERIFY(ports.Input.IsOpen() && ports.Output.IsOpen());

    QCOMPARE(ErrorOf([&] { change(true); }), error);
    QCOMPARE(ErrorOf([&] { change(false); }), QString()); // the same value is no change
    // Neither the refused change nor the repeated value may disturb anything: both selections and
    // both connections in the driver must be as they were.
    QCOMPARE(ports.Input.ProductName(), "Keys");
    QCOMPARE(ports.Output.ProductName(), "Synth");
    QVERIFY(ports.Driver.IsInputOpen("Keys") && ports.Driver.IsOutputOpen("Synth"));

    // Once closed, the very change that was refused goes through, so it was the open device that
    // stood in the way and not the value.
    ports.Input.Close();
    ports.Output.Close();
    QCOMPARE(ErrorOf([&] { change(true); }), QString());
}

// Each component keeps the device list it read when it was built. Devices added to the driver
// afterwards can be neither counted nor selected by it; only a component created later sees them,
// here Sampler as ID 2.
void TstMidiPorts::devicesAreTakenWhenTheComponentIsCreated() {
    TPorts ports;
    ports.Driver.Inputs.append("Drums");
    ports.Driver.Outputs.append("Sampler");
    QCOMPARE(ports.Input.NumDevs(), 2);
    QCOMPARE(ports.Output.NumDevs(), 2);
    QCOMPARE(ErrorOf([&] { ports.Output.SetProductName("Sampler"); }),
             "MIDI output device \"Sampler\" is not available.");

    TMidiInput laterInput(ports.Driver);
    TMidiOutput laterOutput(ports.Driver);
    QCOMPARE(laterInput.NumDevs(), 3);
    laterOutput.SetDeviceID(2);
    QCOMPARE(laterOutput.ProductName(), "Sampler");
}

// The refuse flag chooses how opening fails: true keeps the devices listed but has the driver turn
// them down, false takes them out of the driver after they were selected.
void TstMidiPorts::failedOpenLeavesTheDeviceClosedSilently_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("refuse");
    QTest::newRow("busy devices") << "Pads"
                                  << "Module" << true;
    QTest::newRow("devices gone since the list was taken") << "Pads"
                                                           << "Module" << false;
    QTest::newRow("mapper refused") << "Pads" << Mapper << true;
}

void TstMidiPorts::failedOpenLeavesTheDeviceClosedSilently() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(bool, refuse);
    TPorts ports;
    // The selection has to come before the driver is changed. The components check names against
    // their own lists, so they go on holding a name that the driver no longer has.
    ports.Input.SetProductName(input);
    ports.Output.SetProductName(output);
    if (refuse) {
        ports.Driver.Refused = {input, output};
    } else {
        ports.Driver.Inputs.removeAll(input);
        ports.Driver.Outputs.removeAll(output);
    }
    // All three calls run in one action, so this also proves that Start on an input that failed to
    // open raises nothing. A caller learns of the failure from IsOpen.
    QCOMPARE(ErrorOf([&] {
                 ports.Input.Open();
                 ports.Input.Start();
                 ports.Output.Open();
             }),
             QString());
    QVERIFY(!ports.Input.IsOpen());
    QVERIFY(!ports.Output.IsOpen());
    // Inject returns false when the driver has no open input of that name, which confirms from the
    // driver's side that no connection was left behind.
    QVERIFY(!ports.Driver.Inject(input, {0x90, 0x3C, 0x64}));
    QCOMPARE(ports.Input.MessageCount(), 0);
    // Opening stays quiet, but sending does not: the first message to an output that is not open
    // raises an error.
    QCOMPARE(ErrorOf([&] { ports.Output.PutShort(0x90, 0x3C, 0x64); }),
             "MIDI Output device not open");
}

void TstMidiPorts::closedOutputRefusesToSend() {
    TPorts ports;
    TMyMidiEvent event;
    event.ExclusiveData = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    // The ways to hand something to the output, kept as a list so that the same set can be tried
    // on an output that was never opened and on one that was closed again. The lambdas refer to
    // the ports and the event above and see their state at the time of the call.
    const std::vector<std::function<void()>> sends{
        [&] { ports.Output.PutShort(0xB0, 0x07, 0x64); },
        [&] { ports.Output.SendShort(0xB0, 0x07, 0x64); },
        [&] { ports.Output.PutLong(event.ExclusiveData); },
        [&] { ports.Output.SendLong(event.ExclusiveData); },
        [&] { ports.Output.PutMidiEvent(event); },
    };
    int reports = 0;
    ports.Output.Onmidioutput = [&](QObject *) { ++reports; };
    for (const auto &send : sends)
        QCOMPARE(ErrorOf(send), "MIDI Output device not open");

    // The second Close must do nothing harmful, as closing an output that is already closed is
    // allowed.
    ports.Output.Open();
    ports.Output.Close();
    ports.Output.Close();
    for (const auto &send : sends)
        QCOMPARE(ErrorOf(send), "MIDI Output device not open");
    // Reports come through the event loop, so it has to run once before a count of 0 means
    // anything.
    QCoreApplication::processEvents();
    QCOMPARE(reports, 0);
    QVERIFY(ports.Driver.Sent.empty());
}

// Each row sends the same data bytes, 3C and 64, and differs in status alone. The status decides
// how many go out: two for 96, E6 and F2, one for C6, D6 and F3, none for F8 and FE.
void TstMidiPorts::shortMessagesCarryTheDataBytesOfTheirStatus_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("sent");
    QTest::newRow("note on") << 0x96 << "96 3C 64";
    QTest::newRow("pitch bend") << 0xE6 << "E6 3C 64";
    QTest::newRow("program change") << 0xC6 << "C6 3C";
    QTest::newRow("channel aftertouch") << 0xD6 << "D6 3C";
    QTest::newRow("song position") << 0xF2 << "F2 3C 64";
    QTest::newRow("song select") << 0xF3 << "F3 3C";
    QTest::newRow("timing clock") << 0xF8 << "F8";
    QTest::newRow("active sensing") << 0xFE << "FE";
}

void TstMidiPorts::shortMessagesCarryTheDataBytesOfTheirStatus() {
    QFETCH(int, status);
    QFETCH(QString, sent);
    TPorts ports;
    ports.Output.Open();
    TMyMidiEvent event;
    event.StatusByte = static_cast<std::uint8_t>(status);
    event.FirstData = 0x3C;
    event.SecondData = 0x64;
    // The event and the direct call carry the same three values and must be cut to the same
    // length, hence the expected text appears twice in the trace.
    ports.Output.PutMidiEvent(event);
    ports.Output.SendShort(event.StatusByte, 0x3C, 0x64);
    QCOMPARE(ports.Driver.Trace(Mapper), QStringList({sent, sent}));
}

void TstMidiPorts::longMessageIsCopiedAndReportedAfterwards() {
    TPorts ports;
    ports.Output.SetProductName("Module");
    ports.Output.Open();
    QList<QObject *> senders;
    // Collects the senders instead of counting, so that both the number of reports and the object
    // they name can be checked.
    ports.Output.Onmidioutput = [&](QObject *sender) { senders.append(sender); };

    std::vector<std::uint8_t> message{0xF0, 0x47, 0x10, 0x42, 0x5D, 0x40, 0x00, 0x04, 0x64, 0xF7};
    ports.Output.PutLong(message);
    // Changes the caller's buffer after the call. The trace below still has 64 in that place, so
    // the output must not depend on the buffer once PutLong has returned.
    message[8] = 0x00;
    QVERIFY(senders.isEmpty()); // queued, never from inside the send

    // A short message between two long ones: it appears in the trace but brings no report, so
    // three sends give two reports.
    ports.Output.PutShort(0xB2, 0x06, 0x45);
    ports.Output.SendLong(SysEx(6));
    // Bytes that were handed over are reported even when the device closes before the report.
    ports.Output.Close();
    // The wait ends as soon as two reports are in; running the event loop once more gives a
    // surplus third one the chance to show up.
    QTRY_COMPARE(senders.size(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(senders, QList<QObject *>({&ports.Output, &ports.Output}));
    QCOMPARE(ports.Driver.Trace("Module"),
             QStringList({"F0 47 10 42 5D 40 00 04 64 F7", "B2 06 45", "F0 01 02 03 04 F7"}));
}

void TstMidiPorts::driverErrorsRaiseTheSystemText_data() {
    QTest::addColumn<TMidiErrorCode>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("driver error") << TMidiErrorCode::DriverError << "MIDI driver error";
    QTest::newRow("invalid device") << TMidiErrorCode::InvalidDevice << "Invalid MIDI device";
    QTest::newRow("a kind the program does not know")
        << TMidiErrorCode::Unrecognised << "Specified error number is out of range";
}

// The output passes a driver failure on as an exception with the text for its code. Such a failure
// concerns the single message: the output stays open and works again once the driver does.
void TstMidiPorts::driverErrorsRaiseTheSystemText() {
    QFETCH(TMidiErrorCode, code);
    QFETCH(QString, text);
    TPorts ports;
    ports.Output.Open();
    int reports = 0;
    ports.Output.Onmidioutput = [&](QObject *) { ++reports; };
    // Stays in force for every send until it is reset, so the short and the long message both meet
    // it.
    ports.Driver.SendFailure = code;
    QCOMPARE(ErrorOf([&] { ports.Output.PutShort(0xB0, 0x07, 0x64); }), text);
    QCOMPARE(ErrorOf([&] { ports.Output.PutLong(SysEx(10)); }), text);
    QVERIFY(ports.Output.IsOpen());

    ports.Driver.SendFailure.reset();
    ports.Output.PutLong(SysEx(10));
    QTRY_COMPARE(reports, 1);
    QCoreApplication::processEvents();
    QCOMPARE(reports, 1); // none for the message that failed
}

void TstMidiPorts::encoderSendsThroughTheOutput() {
    TPorts ports;
    Harness::TTestGate gate;
    TQtEventPump pump;
    TModuleEncoder encoder(gate, ports.Output, pump);

    // Sending to a closed output directly raises an error, as other tests here show. The encoder
    // must not let one through: an exception from this call would end the test.
    encoder.SendModuleParameter(0x00, 0x04, 0x64);
    QVERIFY(ports.Driver.Sent.empty()); // closed: dropped without a word

    ports.Output.Open();
    encoder.SendModuleParameter(0x00, 0x04, 0x64);
    // The arguments can be followed into the bytes: channel 2 gives status B2, then 1 goes out
    // under controller 63, 32 as hex 20 under controller 62, and 69 as hex 45 under controller 06.
    encoder.SendNRPN(2, 1, 32, 69);
    QCOMPARE(ports.Driver.Trace(Mapper),
             QStringList({"F0 47 10 42 5D 40 00 04 64 F7", "B2 63 01", "B2 62 20", "B2 06 45"}));
    // The pause after the parameter number is the connection's to keep.
    QCOMPARE(ports.Driver.Pauses, std::vector<std::size_t>{4});
}

// A lost device is noticed in one of two ways. Without a send it comes up while the event loop
// runs and the message is shown to the user; with a send the same message is raised to the caller.
void TstMidiPorts::vanishedDeviceIsClosedWithAnError_data() {
    QTest::addColumn<bool>("output");
    QTest::addColumn<bool>("noticedBySend");
    QTest::addColumn<QString>("error");
    QTest::newRow("input") << false << false
                           << "MIDI Input Device Pads is no longer available; it has been closed";
    QTest::newRow("output")
        << true << false << "MIDI output Device Module is no longer available; it has been closed";
    QTest::newRow("output noticed by a send")
        << true << true << "MIDI output Device Module is no longer available; it has been closed";
}

void TstMidiPorts::vanishedDeviceIsClosedWithAnError() {
    QFETCH(bool, output);
    QFETCH(bool, noticedBySend);
    QFETCH(QString, error);
    TPorts ports;
    ports.Input.SetProductName("Pads");
    ports.Output.SetProductName("Module");
    ports.Input.Open();
    ports.Input.Start();
    ports.Output.Open();
    // Leaves one event waiting in the input, so that the end of the test can show that closing a
    // vanished input discards what it had queued.
    QVERIFY(ports.Driver.Inject("Pads", {0x90, 0x3C, 0x64}));

    if (output)
        ports.Driver.Outputs.removeAll("Module");
    else
        ports.Driver.Inputs.removeAll("Pads");
    if (noticedBySend)
        QCOMPARE(ErrorOf([&] { ports.Output.PutShort(0x90, 0x3C, 0x64); }), error);
    else
        QTRY_COMPARE(Harness::ShownErrors().Errors, QStringList({error}));
    // Only the port whose device went away is closed. The other one must stay open, both in the
    // component and in the driver.
    QCOMPARE(ports.Output.IsOpen(), !output);
    QCOMPARE(ports.Input.IsOpen(), output);
    QCOMPARE(ports.Driver.IsOutputOpen("Module"), !output);
    QCOMPARE(ports.Driver.IsInputOpen("Pads"), output);
    if (output) {
        // From here on the output is an ordinary closed one: the message about the lost device is
        // not repeated.
        QCOMPARE(ErrorOf([&] { ports.Output.PutShort(0x90, 0x3C, 0x64); }),
                 "MIDI Output device not open");
    } else {
        QCOMPARE(ports.Input.MessageCount(), 0);
        QVERIFY(!ports.Driver.Inject("Pads", {0x90, 0x3C, 0x64}));
    }
}

void TstMidiPorts::inputArrivesOnlyBetweenStartAndClose() {
    TPorts ports;
    int notifications = 0;
    // When the comparison fails it leaves only this lambda, having marked the test as failed, and
    // the notification is not counted.
    ports.Input.OnMidiInput = [&](QObject *sender) {
        QCOMPARE(sender, &ports.Input);
        ++notifications;
    };
    ports.Input.Open();
    // Inject succeeds because the driver connection exists from Open on, yet the input throws the
    // message away: it takes events only after Start.
    QVERIFY(ports.Driver.Inject("Keys", {0x90, 0x3C, 0x64}));
    QCoreApplication::processEvents();
    QCOMPARE(ports.Input.MessageCount(), 0);
    QCOMPARE(notifications, 0);

    ports.Input.Start();
    ports.Driver.Inject("Keys", {0x90, 0x3C, 0x64});
    ports.Driver.Inject("Keys", {0x80, 0x3C, 0x40});
    QTRY_COMPARE(notifications, 1);
    QCOMPARE(ports.Input.MessageCount(), 2);

    // Queues an event and its notification, then closes before the event loop can deliver it.
    // Close has to empty the queue and also keep the handler from being called for events that are
    // gone.
    ports.Driver.Inject("Keys", {0x90, 0x3E, 0x64});
    ports.Input.Close();
    QVERIFY(!ports.Driver.IsInputOpen("Keys"));
    QCOMPARE(ports.Input.MessageCount(), 0);
    QVERIFY(ports.Input.GetMidiEvent() == nullptr);
    QCoreApplication::processEvents();
    QCOMPARE(notifications, 1); // the notification that was on its way finds the input closed

    // Reopened, the input starts with an empty queue.
    ports.Input.Open();
    ports.Input.Start();
    ports.Driver.Inject("Keys", {0xF8});
    // The counter goes on from 1, so reaching 2 means that only the new message was announced.
    QTRY_COMPARE(notifications, 2);
    QCOMPARE(ports.Input.MessageCount(), 1);
    QCOMPARE(ports.Input.GetMidiEvent()->StatusByte, 0xF8);
}

void TstMidiPorts::eventsAreTakenOldestFirstWithTheirBytes() {
    TPorts ports;
    ports.Input.Open();
    ports.Input.Start();
    // Mixes short, one-byte and system-exclusive messages with two entries that are not messages,
    // the one without status and the empty one. Eight go in and six come out.
    const std::vector<std::vector<std::uint8_t>> sent{
        {0x92, 0x3C, 0x64},
        {0xF8},
        {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
        {0xFE},
        {0xC3, 0x05},
        {0x3C, 0x64}, // a data byte without status is no message and is left out
        {},
        {0xE1, 0x00, 0x40},
    };
    for (const auto &message : sent)
        ports.Driver.Inject("Keys", message);
    QCOMPARE(ports.Input.MessageCount(), 6);

    // What an event should hold: a short message fills the two data fields, with 0 for bytes it
    // does not have, while a system-exclusive one leaves both at 0 and keeps all its bytes, F0 and
    // F7 included.
    struct TExpected {
        int Status, First, Second;
        QString Exclusive;
    };
    const std::vector<TExpected> expected{
        {0x92, 0x3C, 0x64, ""}, {0xF8, 0, 0, ""},    {0xF0, 0, 0, "F0 43 10 4C 00 00 7E 00 F7"},
        {0xFE, 0, 0, ""},       {0xC3, 0x05, 0, ""}, {0xE1, 0x00, 0x40, ""},
    };
    std::int32_t lastTime = 0;
    for (const auto &want : expected) {
        const auto event = ports.Input.GetMidiEvent();
        QVERIFY(event != nullptr);
        QCOMPARE(event->StatusByte, want.Status);
        QCOMPARE(event->FirstData, want.First);
        QCOMPARE(event->SecondData, want.Second);
        QCOMPARE(Hex(event->ExclusiveData), want.Exclusive);
        QCOMPARE(event->ExclusiveLength(), event->ExclusiveData.size());
        // Equal times are allowed, as messages injected in quick succession can share one.
        // Starting from 0 also rules out negative times.
        QVERIFY(event->TimeStamp >= lastTime);
        lastTime = event->TimeStamp;
    }
    QVERIFY(ports.Input.GetMidiEvent() == nullptr);
    // What was left out for not being a message does not count as dropped; that count is for input
    // that found no room.
    QCOMPARE(ports.Input.DroppedCount(), std::uint64_t{0});
}

void TstMidiPorts::oneNotificationForManyWaitingEvents() {
    TPorts ports;
    int notifications = 0;
    // While this is false the handler leaves the events in the queue, which shows that the
    // notification is not repeated merely because events are still waiting.
    bool take = false;
    ports.Input.OnMidiInput = [&](QObject *) {
        ++notifications;
        while (take && ports.Input.GetMidiEvent())
            ;
    };
    ports.Input.Open();
    ports.Input.Start();
    for (int i = 0; i < 500; ++i)
        ports.Driver.Inject("Keys", {0x90, static_cast<std::uint8_t>(i % 128), 0x64});
    QTRY_COMPARE(notifications, 1);
    QCoreApplication::processEvents();
    QCOMPARE(notifications, 1);
    QCOMPARE(ports.Input.MessageCount(), 500);

    // Events that come after the notification was handled are announced anew.
    take = true;
    // A single new event brings a new notification although 500 older ones are still there. The
    // handler now takes until the queue returns null, so it removes all 501.
    ports.Driver.Inject("Keys", {0xF8});
    QTRY_COMPARE(notifications, 2);
    QCOMPARE(ports.Input.MessageCount(), 0);
}

// Two limits apply together: the number of events, and the total of system-exclusive bytes, which
// is buffer size times buffer count, 65536 for 4096 and 16. Sixteen messages of 4096 fill that
// exactly, so the 2-byte one is dropped, yet the note-on still enters because short messages use
// none of it. With 100 times 2, the 150 fits although it exceeds one buffer, 60 more would make
// 210 and is dropped, and 50 then fits to make 200.
void TstMidiPorts::queueLimitsDropAndCountNewInput_data() {
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<int>("bufferCount");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("dropped");
    QTest::newRow("1024 events, then new ones dropped")
        << 1024 << 4096 << 16 << Repeat(1030, 0) << 1024 << 6;
    QTest::newRow("64 KiB of system exclusive waiting")
        << 1024 << 4096 << 16 << Repeat(16, 4096) + QList<int>{2, 0} << 17 << 1;
    QTest::newRow("one system exclusive of 64 KiB")
        << 1024 << 4096 << 16 << QList<int>{65536, 0} << 2 << 0;
    QTest::newRow("one system exclusive above 64 KiB")
        << 1024 << 4096 << 16 << QList<int>{65537, 0} << 1 << 1;
    QTest::newRow("room is size times count")
        << 1024 << 100 << 2 << QList<int>{150, 60, 50} << 2 << 1;
    QTest::newRow("capacity 4") << 4 << 4096 << 16 << QList<int>{0, 10, 0, 10, 0, 10} << 4 << 2;
}

void TstMidiPorts::queueLimitsDropAndCountNewInput() {
    QFETCH(int, capacity);
    QFETCH(int, bufferSize);
    QFETCH(int, bufferCount);
    QFETCH(QList<int>, sizes);
    QFETCH(int, queued);
    QFETCH(int, dropped);
    TPorts ports;
    // The limits are set before Open, since the buffer size cannot be changed on an open input.
    ports.Input.SetCapacity(capacity);
    ports.Input.SetSysexBufferSize(bufferSize);
    ports.Input.SetSysexBufferCount(bufferCount);
    int overflows = 0;
    int notifications = 0;
    ports.Input.OnOverflow = [&](QObject *) { ++overflows; };
    ports.Input.OnMidiInput = [&](QObject *) { ++notifications; };
    ports.Input.Open();
    ports.Input.Start();
    // The event loop does not run during this loop and the handler takes nothing, so the limits
    // meet the full load and the counts are exact.
    for (const int size : sizes)
        ports.Driver.Inject("Keys", size == 0 ? std::vector<std::uint8_t>{0x90, 0x3C, 0x64}
                                              : SysEx(static_cast<std::size_t>(size)));
    QCOMPARE(ports.Input.MessageCount(), queued);
    QCOMPARE(ports.Input.DroppedCount(), static_cast<std::uint64_t>(dropped));
    QTRY_COMPARE(notifications, 1);
    // One overflow report covers a whole run of dropped messages, six in the first row, and is
    // expected to have arrived by the time the input notification has.
    QCOMPARE(overflows, dropped > 0 ? 1 : 0);
}

void TstMidiPorts::sysExOf64KiBArrivesWholeAndFreesItsRoom() {
    TPorts ports;
    ports.Input.Open();
    ports.Input.Start();
    // Large enough to take up all the room for system-exclusive data: the note-on before it still
    // enters, but the ten bytes sent after it are dropped.
    const std::vector<std::uint8_t> big = SysEx(65536);
    ports.Driver.Inject("Keys", {0x90, 0x3C, 0x64});
    ports.Driver.Inject("Keys", big);
    ports.Driver.Inject("Keys", SysEx(10));
    QCOMPARE(ports.Input.MessageCount(), 2);
    QCOMPARE(ports.Input.DroppedCount(), std::uint64_t{1});

    QCOMPARE(ports.Input.GetMidiEvent()->StatusByte, 0x90);
    const auto whole = ports.Input.GetMidiEvent();
    QCOMPARE(whole->StatusByte, 0xF0);
    QCOMPARE(whole->FirstData, 0);
    QCOMPARE(whole->SecondData, 0);
    QCOMPARE(whole->ExclusiveLength(), std::size_t{65536});
    QVERIFY(whole->ExclusiveData == big);

    // The room it took is free again; the third message below runs over the end of the ring.
    ports.Driver.Inject("Keys", SysEx(40000));
    ports.Driver.Inject("Keys", SysEx(20000));
    ports.Driver.Inject("Keys", SysEx(30000));
    QCOMPARE(ports.Input.DroppedCount(), std::uint64_t{2});
    QVERIFY(ports.Input.GetMidiEvent()->ExclusiveData == SysEx(40000));
    ports.Driver.Inject("Keys", SysEx(30000));
    QVERIFY(ports.Input.GetMidiEvent()->ExclusiveData == SysEx(20000));
    QVERIFY(ports.Input.GetMidiEvent()->ExclusiveData == SysEx(30000));
    QCOMPARE(ports.Input.DroppedCount(), std::uint64_t{2});
}

// Lets a second thread inject numbered messages while this one takes them. The queue is kept small
// so that it can overflow; whatever is dropped, the rest must arrive undamaged, in order and once,
// and the dropped ones must be counted.
void TstMidiPorts::inputFromTheDriverThreadKeepsOrderAndCount() {
    TPorts ports;
    ports.Input.SetCapacity(64);
    ports.Input.SetSysexBufferSize(256);
    ports.Input.SetSysexBufferCount(4);
    std::vector<int> received;
    bool intact = true;
    // Runs from the event loop of the test's own thread, so the list and the flag are touched by
    // one thread only and need no lock.
    ports.Input.OnMidiInput = [&](QObject *) {
        while (const auto event = ports.Input.GetMidiEvent()) {
            const auto &data = event->ExclusiveData;
            if (event->StatusByte != 0xF0) {
                // Puts the number together again from two seven-bit halves: 301 is sent as 2 and
                // 45, and 2 times 128 plus 45 gives 301.
                received.push_back(event->FirstData << 7 | event->SecondData);
                continue;
            }
            // F0, the number in two bytes, its low byte repeated, F7.
            const int number = data.size() > 3 ? data[1] << 7 | data[2] : -1;
            // The length follows from the number, so a message that was cut short or joined with
            // another one shows up here, and the loop below finds foreign bytes in the filling.
            intact = intact && data.size() == 4 + static_cast<std::size_t>(number % 300) &&
                     data.back() == 0xF7;
            for (std::size_t i = 3; intact && i + 1 < data.size(); ++i)
                intact = data[i] == (number & 0x7F);
            // Recorded even when the message is damaged, so that the total is still reached and
            // the fault is reported by the check of the flag, not by a timeout.
            received.push_back(number);
        }
    };
    ports.Input.Open();
    ports.Input.Start();

    // Must stay below 16384, the most that two seven-bit data bytes can number. The highest upper
    // half here is 124.
    constexpr int Count = 16000;
    std::thread sender([&] {
        for (int number = 0; number < Count; ++number) {
            const auto high = static_cast<std::uint8_t>(number >> 7);
            const auto low = static_cast<std::uint8_t>(number & 0x7F);
            // Every fifth number goes out as a system-exclusive message, 4 to 299 bytes long. The
            // shortest still has room for F0, both halves and F7; the longest exceeds one buffer
            // of 256 but not the 1024 of all four.
            if (number % 5 == 0) {
                std::vector<std::uint8_t> message(4 + static_cast<std::size_t>(number % 300), low);
                message[0] = 0xF0;
                message[1] = high;
                message.back() = 0xF7;
                ports.Driver.Inject("Keys", message);
            } else {
                ports.Driver.Inject("Keys", {0x90, high, low});
            }
            // Gives the receiving thread a chance to run, so that events are taken during the
            // sending and not only after it.
            if (number % 32 == 0)
                std::this_thread::yield();
        }
    });
    // The GUI thread takes events while the sender is still sending.
    QTRY_COMPARE(static_cast<std::uint64_t>(received.size()) + ports.Input.DroppedCount(),
                 static_cast<std::uint64_t>(Count));
    // The thread works on the ports of this function, so it has to be finished before they are
    // destroyed.
    sender.join();
    QVERIFY(intact);
    // Sorted and without equal neighbours means strictly rising: gaps from dropped messages are
    // allowed, repeats and swaps are not.
    QVERIFY(std::is_sorted(received.begin(), received.end()));
    QVERIFY(std::adjacent_find(received.begin(), received.end()) == received.end());
    // More than the queue holds at one time, which is possible only if events were taken while
    // others were still coming in.
    QVERIFY(received.size() > 64);
}

// ALSA port names end in a client and port number that can differ from one start to the next, so a
// saved name must not contain it. Only the last such part goes: the (1234:0) inside a name stays.
// If two names become equal that way, the second gets (2). With the flag off, an ending such as
// 2:1 belongs to the name and is kept.
void TstMidiPorts::deviceNamesAreStableAcrossStarts_data() {
    QTest::addColumn<bool>("alsa");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("ALSA address left out")
        << true << QStringList{"Midi Through:Midi Through Port-0 14:0"}
        << QStringList{"Midi Through:Midi Through Port-0"};
    QTest::newRow("only the address at the end")
        << true << QStringList{"Soft Synth (1234):Synth input port (1234:0) 128:0"}
        << QStringList{"Soft Synth (1234):Synth input port (1234:0)"};
    QTest::newRow("the same interface twice")
        << true << QStringList{"USB MIDI:USB MIDI Port 1 20:0", "USB MIDI:USB MIDI Port 1 24:0"}
        << QStringList{"USB MIDI:USB MIDI Port 1", "USB MIDI:USB MIDI Port 1 (2)"};
    QTest::newRow("names without an address as they are")
        << false << QStringList{"system:midi_capture_1", "synth:in 2:1"}
        << QStringList{"system:midi_capture_1", "synth:in 2:1"};
}

void TstMidiPorts::deviceNamesAreStableAcrossStarts() {
    QFETCH(bool, alsa);
    QFETCH(QStringList, ports);
    QFETCH(QStringList, names);
    std::vector<std::string> raw;
    for (const auto &port : ports)
        raw.push_back(port.toStdString());
    // The naming is a static function over a plain list, so these rows need neither a MIDI system
    // nor real ports.
    QCOMPARE(TRtMidiDriver::DeviceNames(raw, alsa), names);
}

// Both kinds of warning share one code. The last row makes a value just past the highest type
// named here, which must end in the code for unknown errors and not in that of a neighbour.
void TstMidiPorts::rtMidiErrorTypesGetTheProgramsCodes_data() {
    QTest::addColumn<RtMidiError::Type>("type");
    QTest::addColumn<TMidiErrorCode>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("warning") << RtMidiError::WARNING << TMidiErrorCode::Warning
                             << "MIDI port warning";
    QTest::newRow("debug warning")
        << RtMidiError::DEBUG_WARNING << TMidiErrorCode::Warning << "MIDI port warning";
    QTest::newRow("unspecified") << RtMidiError::UNSPECIFIED << TMidiErrorCode::Unspecified
                                 << "Unspecified MIDI port error";
    QTest::newRow("no devices") << RtMidiError::NO_DEVICES_FOUND << TMidiErrorCode::NoDevicesFound
                                << "No MIDI devices found";
    QTest::newRow("invalid device")
        << RtMidiError::INVALID_DEVICE << TMidiErrorCode::InvalidDevice << "Invalid MIDI device";
    QTest::newRow("memory") << RtMidiError::MEMORY_ERROR << TMidiErrorCode::MemoryError
                            << "Not enough memory for the MIDI port";
    QTest::newRow("invalid parameter")
        << RtMidiError::INVALID_PARAMETER << TMidiErrorCode::InvalidParameter
        << "Invalid parameter for the MIDI port";
    QTest::newRow("invalid use") << RtMidiError::INVALID_USE << TMidiErrorCode::InvalidUse
                                 << "Invalid use of the MIDI port";
    QTest::newRow("driver error") << RtMidiError::DRIVER_ERROR << TMidiErrorCode::DriverError
                                  << "MIDI driver error";
    QTest::newRow("system error") << RtMidiError::SYSTEM_ERROR << TMidiErrorCode::SystemError
                                  << "MIDI system error";
    QTest::newRow("thread error") << RtMidiError::THREAD_ERROR << TMidiErrorCode::ThreadError
                                  << "MIDI thread error";
    QTest::newRow("a type of a later RtMidi")
        << static_cast<RtMidiError::Type>(RtMidiError::THREAD_ERROR + 1)
        << TMidiErrorCode::Unrecognised << "Specified error number is out of range";
}

void TstMidiPorts::rtMidiErrorTypesGetTheProgramsCodes() {
    QFETCH(RtMidiError::Type, type);
    QFETCH(TMidiErrorCode, code);
    QFETCH(QString, text);
    QCOMPARE(TRtMidiDriver::ErrorCode(type), code);
    // The exception text is made of the program's wording for the code, a colon and the detail
    // given by the library.
    const EMidiDriverError error(TRtMidiDriver::ErrorCode(type), "the port library's message");
    QCOMPARE(QString::fromUtf8(error.what()), text + ": the port library's message");
}

// Every opening fails with the same error while no MIDI system is in use.
void TstMidiPorts::switchableDriverWithoutASystemOpensNothing() {
    // The factory yields no driver for any system, so Select raises an error and the switchable
    // driver is left with nothing to pass calls on to.
    TSwitchableMidiDriver systems([](TMidiSystem) { return nullptr; });
    QVERIFY_THROWS_EXCEPTION(EMidiSystemError, systems.Select(TMidiSystem::Jack));
    Harness::TIgnoringSink sink;
    // Covers devices and virtual ports on both sides, so that no way of opening reaches for a
    // driver that is not there.
    const std::vector<std::function<void()>> openings{
        [&] { systems.OpenOutput("Synth"); }, [&] { systems.OpenMapper(); },
        [&] { systems.OpenInput("Keys", sink); }, [&] { systems.OpenVirtualInput(sink); }};
    for (const std::function<void()> &open : openings) {
        const std::optional<EMidiDriverError> error = Harness::DriverErrorOf(open);
        QVERIFY(error);
        QCOMPARE(error->Code, TMidiErrorCode::NoDevicesFound);
        QCOMPARE(QString::fromUtf8(error->what()),
                 "No MIDI devices found: no MIDI system is in use");
    }
}

// The second row relies on RtMidi being built without its Windows interface; both rows must end
// with the API reported as unspecified.
void TstMidiPorts::noMidiSystemLeavesOnlyTheMapper_data() {
    QTest::addColumn<bool>("uncompiledApi");
    QTest::newRow("no API to try") << false;
    QTest::newRow("an API that is not compiled in") << true;
}

void TstMidiPorts::noMidiSystemLeavesOnlyTheMapper() {
    QFETCH(bool, uncompiledApi);
    TRtMidiDriver driver(uncompiledApi ? std::vector{RtMidi::WINDOWS_MM}
                                       : std::vector<RtMidi::Api>{});
    QCOMPARE(driver.Api(), RtMidi::UNSPECIFIED);
    TMidiInput input(driver);
    TMidiOutput output(driver);
    QCOMPARE(input.NumDevs(), 0);
    QCOMPARE(output.NumDevs(), 0);
    // With no devices at all the output still has the virtual port as its selection, while on the
    // input an empty name is refused as usual.
    QCOMPARE(output.ProductName(), Mapper);
    QCOMPARE(ErrorOf([&] { input.SetProductName(""); }),
             "MIDI input device \"\" is not available.");
    // Opening fails as quietly as it does for a busy device, even for the output's virtual port,
    // so the program can start on a computer without MIDI.
    QCOMPARE(ErrorOf([&] {
                 input.Open();
                 input.Start();
                 output.Open();
             }),
             QString());
    QVERIFY(!input.IsOpen());
    QVERIFY(!output.IsOpen());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstMidiPorts>(argc, argv);
}

#include "tst_midi_ports.moc"
