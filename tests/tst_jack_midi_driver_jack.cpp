#include "controls/Led.h"
#include "controls/SpinEdit.h"
#include "editor/AkaiGauge.h"
#include "editor/FrmMain.h"
#include "harness/DriverErrors.h"
#include "harness/EncoderRig.h"
#include "harness/JackClients.h"
#include "harness/JackEditorRig.h"
#include "harness/JackTools.h"
#include "harness/MessageWaits.h"
#include "harness/ProcessCpu.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "module/ModuleEncoder.h"
#include "module/SgPart.h"
#include "platform/JackMidiClient.h"
#include "platform/JackMidiDriver.h"
#include "platform/MidiBytes.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"
#include "platform/MidiOutputError.h"
#include "platform/QtEventPump.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// The program's own JACK backend on a real JACK server, checked with clients of our own on
// libjack. Every name carries the process id, so that test programs running at the same time
// on the same server do not meet.
namespace {
using Harness::TJackReceiver;
using Harness::TJackSender;
using TBytes = std::vector<std::uint8_t>;

constexpr int StallMs = 5000;
constexpr int StallClickSpacingMs = 500;
constexpr double StallCpuLimitSeconds = 0.05 * StallMs / 1000.0;
// The whole set-up, some 1600 messages, leaves within this even on a loaded machine.
constexpr int SetUpDeadlineMs = 20000;
constexpr int ClickDeadlineMs = 1000;
constexpr int PassThroughMs = Harness::TJackEditorRig::PassThroughDeadlineMs;

QString Prefix() {
    return QStringLiteral("pultrion-jack-%1").arg(QCoreApplication::applicationPid());
}

TBytes SysEx(std::size_t length) {
    TBytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 0x80);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

// The ports of a client, from jack_lsp.
QStringList PortsOf(const QString &client) {
    QString ports;
    if (!Harness::RunJackTool(QStringLiteral("jack_lsp"), {}, &ports))
        return {};
    return ports.split('\n').filter(
        QRegularExpression("^" + QRegularExpression::escape(client) + ":"));
}

// The program's parameter numbers in what a receiver got: each selection of a parameter number
// must have its other half and its data entry right behind it, on the same channel.
QString BrokenParameterNumber(const QStringList &messages) {
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QString &message = messages[i];
        const bool selects = message.size() == 8 && message.startsWith('B') &&
                             (message.mid(3, 2) == "63" || message.mid(3, 2) == "65");
        if (!selects)
            continue;
        const QString status = message.left(2);
        const QString lsb = message.mid(3, 2) == "63" ? "62" : "64";
        if (i + 2 >= messages.size() || !messages[i + 1].startsWith(status + " " + lsb) ||
            !messages[i + 2].startsWith(status + " 06"))
            return messages.mid(i, 3).join(" | ");
    }
    return QString();
}
} // namespace

class TstJackMidiDriverJack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { Harness::ShownErrors().Errors.clear(); }

    void oneClientWithOneInputAndOneOutputPort();
    void outputReachesOurReceiver_data();
    void outputReachesOurReceiver();
    void sendsKeepTheirSpacingAndOrder();
    void inputArrivesAsWholeMessages();
    void outputOpensTheNamedPortWhileOthersComeAndGo();
    void windowPassesInputThroughInTheSameCycle();
    void passedThroughInputStandsOutsideParameterNumbers();
    void portsAndConnectionsAreNotified();
    void fullBufferGivesOneSendError();
    void failuresCarryTheirKindAndText();
    void serverThatStallsAndStopsIsReportedOnce();
};

void TstJackMidiDriverJack::initTestCase() {
    if (!Harness::JackServerReachable(Prefix()))
        QSKIP("No JACK server can be reached (tools/test.sh starts one)");
}

void TstJackMidiDriverJack::oneClientWithOneInputAndOneOutputPort() {
    TJackReceiver receiver(Prefix() + "-receiver");
    TJackSender sender(Prefix() + "-sender");
    QVERIFY(receiver.IsOpen() && sender.IsOpen());
    Harness::TJackEditorRig rig(Prefix().toStdString());
    TJackMidiDriver &driver = rig.Driver;
    QCOMPARE(driver.ClientName(), Prefix().toStdString());
    const QStringList ports{Prefix() + ":MIDI in", Prefix() + ":MIDI out"};
    QCOMPARE(PortsOf(Prefix()), ports);
    // The program's own ports are no devices of its lists.
    QVERIFY(driver.InputDevices().contains(sender.Port()));
    QVERIFY(driver.OutputDevices().contains(receiver.Port()));
    QVERIFY(driver.InputDevices().filter(Prefix() + ":").isEmpty());
    QVERIFY(driver.OutputDevices().filter(Prefix() + ":").isEmpty());

    // Devices of both directions open on the same two ports.
    QVERIFY(rig.ChooseDevices(sender.Port(), receiver.Port()));
    QVERIFY(rig.Find<TMidiInput>("miMIDI")->IsOpen());
    QVERIFY(rig.Find<TMidiOutput>("moMIDI")->IsOpen());
    QCOMPARE(PortsOf(Prefix()), ports);
    QTRY_COMPARE(receiver.Connections(), 1);
    QTRY_COMPARE(sender.Connections(), 1);
    // "[None]" disconnects both.
    QVERIFY(rig.ChooseDevices("[None]", "[None]"));
    QTRY_COMPARE(receiver.Connections(), 0);
    QTRY_COMPARE(sender.Connections(), 0);
    QCOMPARE(PortsOf(Prefix()), ports);
}

void TstJackMidiDriverJack::outputReachesOurReceiver_data() {
    QTest::addColumn<bool>("mapper");
    QTest::newRow("receiver chosen by name") << false;
    QTest::newRow("program's own port connected to it by the user") << true;
}

void TstJackMidiDriverJack::outputReachesOurReceiver() {
    QFETCH(bool, mapper);
    TJackReceiver receiver(Prefix() + "-receiver");
    QVERIFY(receiver.IsOpen());
    TJackMidiDriver driver(Prefix().toStdString());
    TMidiOutput output(driver);
    if (mapper) {
        output.SetDeviceID(TMidiOutput::MapperID);
        QCOMPARE(output.ProductName(), "Pultrion virtual port");
        output.Open();
        QVERIFY(Harness::JackConnect(Prefix() + ":MIDI out", receiver.Port()));
    } else {
        output.SetProductName(receiver.Port());
        output.Open();
    }
    QVERIFY(output.IsOpen());
    // Other clients see a connection once the server's graph has changed, at a cycle's start.
    QTRY_COMPARE(receiver.Connections(), 1);

    Harness::TTestGate gate;
    TQtEventPump pump;
    TModuleEncoder encoder(gate, output, pump);
    encoder.SendMidi(0xB2, 0x06, 0x45);
    encoder.SendModuleParameter(0x00, 0x04, 0x64);
    encoder.SendMidi(0xC3, 0x05, 0x00);
    encoder.SendMidi(0xF8, 0x00, 0x00);
    encoder.SendNRPN(0x01, 0x01, 0x20, 0x45);
    // One byte more than the longest is refused whole, with a clear error; the output goes on.
    try {
        output.PutLong(SysEx(TJackMidiClient::LongestMessage + 1));
        QFAIL("a message longer than the JACK output takes was sent");
    } catch (const EmidioutputError &error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 "Invalid parameter for the MIDI port: a message of 65537 bytes is longer than "
                 "the 65536 bytes that the JACK MIDI output takes");
    }
    QVERIFY(output.IsOpen());
    const TBytes longest = SysEx(TJackMidiClient::LongestMessage);
    output.PutLong(longest);
    encoder.SendMidi(0x91, 0x3C, 0x00);
    QTRY_COMPARE(
        receiver.Messages(),
        QStringList({"B2 06 45", "F0 47 10 42 5D 40 00 04 64 F7", "C3 05", "F8", "B1 63 01",
                     "B1 62 20", "B1 06 45", MidiBytes::Hex(longest), "91 3C 00"}));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());

    // Closing takes back only the connection that the program made itself.
    output.Close();
    QTRY_COMPARE(receiver.Connections(), mapper ? 1 : 0);
}

void TstJackMidiDriverJack::sendsKeepTheirSpacingAndOrder() {
    TJackReceiver receiver(Prefix() + "-receiver");
    QVERIFY(receiver.IsOpen());
    TJackMidiDriver driver(Prefix().toStdString());
    TMidiOutput output(driver);
    output.SetProductName(receiver.Port());
    output.Open();
    QVERIFY(output.IsOpen());

    // Two milliseconds apart, 96 frames at 48 kHz: more than ten to a cycle of 1024 frames.
    constexpr int Count = 40;
    constexpr auto Spacing = std::chrono::milliseconds(2);
    constexpr jack_nframes_t SpacingFrames = 96;
    QStringList expected;
    for (int note = 0; note < Count; ++note) {
        output.PutShort(0x90, static_cast<std::uint8_t>(note), 0x40);
        expected.append(MidiBytes::Hex(TBytes{0x90, static_cast<std::uint8_t>(note), 0x40}));
        std::this_thread::sleep_for(Spacing);
    }
    QTRY_COMPARE(receiver.Messages(), expected);
    // Each leaves at its own frame, after the one before it, and together they span at least
    // about the time in which they were sent (sleeping may take longer, never shorter).
    const std::vector<Harness::TJackEvent> events = receiver.Events();
    for (int i = 1; i < Count; ++i)
        QVERIFY2(static_cast<std::int32_t>(events[i].Frame - events[i - 1].Frame) > 0,
                 qPrintable(QString("note %1 at frame %2, the one before at %3")
                                .arg(i)
                                .arg(events[i].Frame)
                                .arg(events[i - 1].Frame)));
    QVERIFY(events.back().Frame - events.front().Frame >= (Count - 1) * SpacingFrames / 2);
}

void TstJackMidiDriverJack::inputArrivesAsWholeMessages() {
    auto owned = std::make_unique<TJackSender>(Prefix() + "-sender");
    TJackSender &sender = *owned;
    QVERIFY(sender.IsOpen());
    const QString senderPort = sender.Port();
    TJackMidiDriver driver(Prefix().toStdString());
    TMidiInput input(driver);
    input.SetSysexBufferSize(4096);
    input.SetProductName(senderPort);
    QStringList received;
    bool passedOn = false;
    input.OnMidiInput = [&](QObject *) {
        while (const auto event = input.GetMidiEvent()) {
            received.append(
                event->HasExclusiveData()
                    ? MidiBytes::Hex(event->ExclusiveData)
                    : MidiBytes::Hex(TBytes{event->StatusByte, event->FirstData, event->SecondData})
                          .left(3 * (1 + MidiBytes::DataByteCount(event->StatusByte)) - 1));
            passedOn = passedOn || event->PassedOn;
        }
    };
    input.Open();
    input.Start();
    QVERIFY(input.IsOpen());

    // Running status in one event, a system exclusive in three pieces with an active sensing
    // byte between them.
    QVERIFY(sender.SendInOneCycle({{0, {0x92, 0x3C, 0x64, 0x3E, 0x64}},
                                   {10, {0xF8}},
                                   {20, {0xF0, 0x47, 0x10}},
                                   {30, {0x42, 0x5D}},
                                   {35, {0xFE}},
                                   {40, {0x40, 0x00, 0x04, 0x64, 0xF7}},
                                   {50, {0xC3, 0x05}}}) != 0);
    QTRY_COMPARE(received, QStringList({"92 3C 64", "92 3E 64", "F8", "FE",
                                        "F0 47 10 42 5D 40 00 04 64 F7", "C3 05"}));

    // The longest message, in pieces over several cycles.
    received.clear();
    const TBytes longest = SysEx(TJackMidiClient::LongestMessage);
    constexpr std::size_t Piece = 8192;
    for (std::size_t at = 0; at < longest.size(); at += 2 * Piece)
        QVERIFY(
            sender.SendInOneCycle({{0, TBytes(longest.begin() + at, longest.begin() + at + Piece)},
                                   {1, TBytes(longest.begin() + at + Piece,
                                              longest.begin() + at + 2 * Piece)}}) != 0);
    QTRY_COMPARE(received, QStringList({MidiBytes::Hex(longest)}));
    QCOMPARE(input.DroppedCount(), std::uint64_t{0});
    // Without an output nothing was passed on.
    QVERIFY(!passedOn);

    // A sender that goes away while the input is open closes it with an error.
    owned.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!input.IsOpen(), 3 * TMidiInput::PresenceCheckMs);
    QCOMPARE(Harness::ShownErrors().Errors,
             QStringList({"MIDI Input Device " + senderPort +
                          " is no longer available; it has been closed"}));
}

void TstJackMidiDriverJack::outputOpensTheNamedPortWhileOthersComeAndGo() {
    constexpr int Opens = 30;
    constexpr int ChurnMs = 15;
    // The churning client comes and goes all the time that the target is opened, sent to and
    // checked: none of it may be taken for the target, nor make the target look gone.
    std::unique_ptr<TJackReceiver> churn;
    TJackReceiver target(Prefix() + "-target");
    QVERIFY(target.IsOpen());
    qsizetype churnMessages = 0;
    QTimer churning;
    churning.setInterval(ChurnMs);
    connect(&churning, &QTimer::timeout, [&] {
        if (churn) {
            churnMessages += churn->Messages().size();
            churn.reset();
        } else {
            churn = std::make_unique<TJackReceiver>(Prefix() + "-churn");
        }
    });
    churning.start();

    TJackMidiDriver driver(Prefix().toStdString());
    QStringList sent;
    for (int open = 0; open < Opens; ++open) {
        const auto connection = driver.OpenOutput(target.Port());
        const TBytes note{0x90, 0x3C, static_cast<std::uint8_t>(open)};
        connection->Send(note);
        sent.append(MidiBytes::Hex(note));
        QTRY_COMPARE(target.Messages(), sent);
        QVERIFY(connection->IsPresent());
    }
    churning.stop();
    if (churn)
        churnMessages += churn->Messages().size();
    QCOMPARE(churnMessages, qsizetype{0});
}

void TstJackMidiDriverJack::windowPassesInputThroughInTheSameCycle() {
    TJackSender sender(Prefix() + "-sender");
    TJackReceiver receiver(Prefix() + "-receiver");
    QVERIFY(sender.IsOpen() && receiver.IsOpen());
    Harness::TJackEditorRig rig(Prefix().toStdString());
    QVERIFY(rig.ChooseDevices(sender.Port(), receiver.Port()));
    // The user sets the active part's channel to 7 (index 6); the window sends it.
    rig.Find<TSpinEdit>("seChannel")->SetValue(7);
    QTRY_VERIFY(!receiver.Messages().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(rig.Idle(), SetUpDeadlineMs);
    receiver.Clear();

    struct TRow {
        jack_nframes_t Offset;
        TBytes In;
        QStringList Out;
    };
    const std::vector<TRow> rows{
        {100, {0x92, 0x3C, 0x64}, {"96 3C 64"}},
        {200, {0x82, 0x3C, 0x00}, {"86 3C 00"}},
        {300, {0xE1, 0x00, 0x40}, {"E6 00 40"}},
        {400, {0xC5, 0x05}, {"C6 05"}},
        {500, {0xB3, 0x07, 0x64, 0x0A, 0x40}, {"B6 07 64", "B6 0A 40"}},
        {600, {0xD2, 0x30}, {"D6 30"}},
        {700, {0xF8}, {"F8"}},
        {800, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {"F0 7E 7F 09 01 F7"}},
    };
    std::vector<std::pair<jack_nframes_t, TBytes>> events;
    QStringList expected;
    std::vector<jack_nframes_t> offsets;
    for (const TRow &row : rows) {
        events.emplace_back(row.Offset, row.In);
        expected += row.Out;
        for (qsizetype i = 0; i < row.Out.size(); ++i)
            offsets.push_back(row.Offset);
    }
    const jack_nframes_t cycle = sender.SendInOneCycle(events);
    QVERIFY(cycle != 0);
    QString missing =
        Harness::WaitForMessages([&] { return receiver.Messages(); }, expected, PassThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // Passed on in the cycle in which it came, at its own frame.
    const std::vector<Harness::TJackEvent> received = receiver.Events();
    for (std::size_t i = 0; i < received.size(); ++i)
        QCOMPARE(received[i].Frame, cycle + offsets[i]);

    // The window shows the activity and takes every event, but sends none of them again.
    auto *input = rig.Find<TMidiInput>("miMIDI");
    QTRY_VERIFY(rig.Find<TLED>("ledIn")->LedOn() && input->MessageCount() == 0);
    QVERIFY(rig.Find<TLED>("ledOut")->LedOn());
    QTRY_VERIFY(!rig.Find<TLED>("ledOut")->LedOn());
    QCOMPARE(receiver.Messages(), expected);

    // The next event follows the active part's new channel at once.
    rig.Find<TSpinEdit>("seChannel")->SetValue(1);
    QTRY_VERIFY(receiver.Messages().size() > expected.size());
    receiver.Clear();
    QVERIFY(sender.SendInOneCycle({{0, {0x92, 0x3C, 0x64}}}) != 0);
    missing =
        Harness::WaitForMessages([&] { return receiver.Messages(); }, {"90 3C 64"}, PassThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

void TstJackMidiDriverJack::passedThroughInputStandsOutsideParameterNumbers() {
    TJackSender sender(Prefix() + "-sender");
    TJackReceiver receiver(Prefix() + "-receiver");
    QVERIFY(sender.IsOpen() && receiver.IsOpen());
    Harness::TJackEditorRig rig(Prefix().toStdString());
    QVERIFY(rig.ChooseDevices(sender.Port(), receiver.Port()));

    // Notes in every cycle, spread over it, while the window sends a whole part again and
    // again (each time some twenty parameter numbers of three messages each); the notes carry
    // their number in both bytes and come out on the active part's channel.
    const auto noteOn =
        static_cast<std::uint8_t>(0x90 | rig.Window().ActivePart().Get(PartField::Channel));
    const QRegularExpression isNote("^" + MidiBytes::Hex(std::array{noteOn}) + " ");
    std::atomic<bool> playing{true};
    std::atomic<int> played{0};
    std::thread player([&] {
        for (int id = 0; playing && id < 127 * 127; id += 4) {
            std::vector<std::pair<jack_nframes_t, TBytes>> cycle;
            for (int n = 0; n < 4; ++n)
                cycle.emplace_back(n * 250, TBytes{0x90, static_cast<std::uint8_t>((id + n) % 127),
                                                   static_cast<std::uint8_t>((id + n) / 127)});
            if (sender.SendInOneCycle(cycle) != 0)
                played += 4;
        }
    });
    constexpr int PartSends = 10;
    for (int i = 0; i < PartSends; ++i)
        rig.Window().Sender().SendActivePart();
    // The notes go on while the parts go out.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Find<TMidiOutput>("moMIDI")->HasWaiting(), SetUpDeadlineMs);
    playing = false;
    player.join();

    const QString missing = Harness::WaitForMessageCount(
        [&] { return receiver.Messages().filter(isNote); }, played.load(), PassThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(receiver.Messages().filter(isNote).size(), qsizetype{played.load()});
    const QStringList messages = receiver.Messages();
    QVERIFY2(messages.filter(QRegularExpression("^B[0-9A-F] 63 ")).size() >= PartSends,
             "the part was not sent");
    QCOMPARE(BrokenParameterNumber(messages), QString());
    // Each note once, in the order played, and some of them between parameter numbers.
    const QStringList notes = messages.filter(isNote);
    for (int i = 0; i < notes.size(); ++i)
        QCOMPARE(notes[i], MidiBytes::Hex(TBytes{noteOn, static_cast<std::uint8_t>(i % 127),
                                                 static_cast<std::uint8_t>(i / 127)}));
    // Notes stood between the parameter numbers, not only before or after them all.
    const qsizetype firstNumber = messages.indexOf(QRegularExpression("B[0-9A-F] 63 .."));
    const qsizetype lastNumber = messages.lastIndexOf(QRegularExpression("B[0-9A-F] 06 .."));
    QVERIFY(firstNumber >= 0 && lastNumber > firstNumber);
    QVERIFY(std::any_of(messages.begin() + firstNumber, messages.begin() + lastNumber,
                        [&](const QString &message) { return message.contains(isNote); }));
}

void TstJackMidiDriverJack::portsAndConnectionsAreNotified() {
    TJackMidiDriver driver(Prefix().toStdString());
    int portChanges = 0;
    int connectionChanges = 0;
    driver.SetNotifications({.Stopped = {},
                             .PortsChanged = [&] { ++portChanges; },
                             .ConnectionsChanged = [&] { ++connectionChanges; },
                             .Started = {}});
    TJackReceiver receiver(Prefix() + "-receiver");
    QVERIFY(receiver.IsOpen());
    QTRY_VERIFY(portChanges > 0);
    QCOMPARE(connectionChanges, 0);
    QVERIFY(Harness::JackConnect(Prefix() + ":MIDI out", receiver.Port()));
    QTRY_VERIFY(connectionChanges > 0);
}

void TstJackMidiDriverJack::fullBufferGivesOneSendError() {
    Harness::TPrivateJackServer server(Prefix() + "-server", 1024);
    QVERIFY(server.Start());
    TJackReceiver receiver(Prefix() + "-receiver");
    QVERIFY(receiver.IsOpen());
    Harness::TJackEditorRig rig(Prefix().toStdString());
    QVERIFY(rig.ChooseDevices("[None]", receiver.Port()));
    auto *output = rig.Find<TMidiOutput>("moMIDI");
    QVERIFY(output->IsOpen());
    // Clients of a paused server would wait for it when they close: it ends before them.
    const auto endServer = qScopeGuard([&] { server.Kill(); });

    // A server that takes nothing: sends fill the buffer, and then one fails.
    server.Pause();
    int sent = 0;
    QStringList errors;
    for (; sent < 1000 && output->IsOpen(); ++sent) {
        const TBytes message = SysEx(1000);
        try {
            rig.Window().SendSysEx(message, message.size());
        } catch (const EmidioutputError &error) {
            errors.append(QString::fromUtf8(error.what()));
        }
    }
    QVERIFY2(sent < 1000 && sent > 100, qPrintable(QString::number(sent)));
    QCOMPARE(errors, QStringList({"MIDI output Device " + receiver.Port() +
                                  " is no longer available; it has been closed"}));
    // Closed, the output takes no more, and says nothing more.
    rig.ClickPanic();
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());

    // A server that has stalled is not woken again (a client of it would wait for its answers
    // long after): it ends, which is told on its own.
    server.Kill();
    QTRY_COMPARE(Harness::ShownErrors().Errors,
                 QStringList({"The JACK server has stopped; MIDI input and output are closed."}));
}

// The driver names each of its failures with the program's own code for its kind, under the
// text that the user reads.
void TstJackMidiDriverJack::failuresCarryTheirKindAndText() {
    struct TFailure {
        const char *Case;
        std::function<void()> Action;
        TMidiErrorCode Code;
        QString Text;
    };
    const QByteArray previousServer = qgetenv("JACK_DEFAULT_SERVER");
    const bool serverSet = qEnvironmentVariableIsSet("JACK_DEFAULT_SERVER");
    qputenv("JACK_DEFAULT_SERVER", (Prefix() + "-none").toLocal8Bit());
    {
        const auto restoreServer = qScopeGuard([&] {
            if (serverSet)
                qputenv("JACK_DEFAULT_SERVER", previousServer);
            else
                qunsetenv("JACK_DEFAULT_SERVER");
        });
        TJackMidiDriver noServer(Prefix().toStdString());
        QVERIFY(!noServer.IsRunning());
        const std::optional<EMidiDriverError> error =
            Harness::DriverErrorOf([&] { noServer.OpenMapper(); });
        QVERIFY(error);
        QCOMPARE(error->Code, TMidiErrorCode::NoDevicesFound);
        QCOMPARE(QString::fromUtf8(error->what()),
                 "No MIDI devices found: no JACK server is running");
    }

    TJackMidiDriver driver(Prefix().toStdString());
    QVERIFY(driver.IsRunning());
    const std::unique_ptr<TMidiOutputConnection> mapper = driver.OpenMapper();
    const QString missing = Prefix() + "-nobody:in";
    Harness::TIgnoringSink sink;
    const std::vector<TFailure> failures{
        {"output device not there", [&] { driver.OpenOutput(missing); },
         TMidiErrorCode::InvalidDevice,
         "Invalid MIDI device: the MIDI device " + missing + " is not there"},
        {"input device not there", [&] { driver.OpenInput(missing, sink); },
         TMidiErrorCode::InvalidDevice,
         "Invalid MIDI device: the MIDI device " + missing + " is not there"},
        {"message too long", [&] { mapper->Send(SysEx(TJackMidiClient::LongestMessage + 1)); },
         TMidiErrorCode::InvalidParameter,
         "Invalid parameter for the MIDI port: a message of 65537 bytes is longer than the "
         "65536 bytes that the JACK MIDI output takes"}};
    for (const TFailure &failure : failures) {
        const std::optional<EMidiDriverError> error = Harness::DriverErrorOf(failure.Action);
        QVERIFY2(error, failure.Case);
        QVERIFY2(error->Code == failure.Code, failure.Case);
        QCOMPARE(QString::fromUtf8(error->what()), failure.Text);
    }
}

void TstJackMidiDriverJack::serverThatStallsAndStopsIsReportedOnce() {
    auto server = std::make_unique<Harness::TPrivateJackServer>(Prefix() + "-server", 1024);
    QVERIFY(server->Start());
    auto sender = std::make_unique<TJackSender>(Prefix() + "-sender");
    auto receiver = std::make_unique<TJackReceiver>(Prefix() + "-receiver");
    QVERIFY(sender->IsOpen() && receiver->IsOpen());
    Harness::TJackEditorRig rig(Prefix().toStdString());
    QVERIFY(rig.ChooseDevices(sender->Port(), receiver->Port()));
    auto *input = rig.Find<TMidiInput>("miMIDI");
    auto *output = rig.Find<TMidiOutput>("moMIDI");
    QVERIFY(input->IsOpen() && output->IsOpen());
    // The set-up that the choice sends is through once the window is idle.
    QTRY_VERIFY_WITH_TIMEOUT(!receiver->Messages().isEmpty() && rig.Idle(), SetUpDeadlineMs);
    receiver->Clear();
    rig.ClickPanic();
    QTRY_COMPARE(receiver->Messages().size(), qsizetype{64});
    const auto endServer = qScopeGuard([&] { server->Kill(); });

    // Stalled: the user goes on clicking, and nothing waits for the server or spins.
    server->Pause();
    const double cpuBefore = Harness::ProcessCpuSeconds();
    QElapsedTimer stalled;
    stalled.start();
    while (stalled.elapsed() < StallMs) {
        QElapsedTimer click;
        click.start();
        rig.ClickPanic();
        QVERIFY2(click.elapsed() < ClickDeadlineMs, "a click froze the window");
        QTest::qWait(StallClickSpacingMs);
    }
    const double cpu = Harness::ProcessCpuSeconds() - cpuBefore;
    QVERIFY2(cpu < StallCpuLimitSeconds,
             qPrintable(QString("%1 s of CPU in %2 s").arg(cpu).arg(stalled.elapsed() / 1000.0)));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());

    // Ended: told once, both devices closed, the window goes on.
    server->Kill();
    sender.reset();
    receiver.reset();
    const QStringList stopped{"The JACK server has stopped; MIDI input and output are closed."};
    QTRY_COMPARE(Harness::ShownErrors().Errors, stopped);
    QVERIFY(!input->IsOpen() && !output->IsOpen());
    rig.ClickPanic();
    // Long enough for the presence checks of both devices to have come had they still run.
    QTest::qWait(2 * TMidiOutput::PresenceCheckMs);
    QCOMPARE(Harness::ShownErrors().Errors, stopped);

    // A server again: the program takes it up by itself, and the program's own port can be
    // chosen once it has.
    server = std::make_unique<Harness::TPrivateJackServer>(Prefix() + "-server", 1024);
    QVERIFY(server->Start());
    receiver = std::make_unique<TJackReceiver>(Prefix() + "-receiver");
    QVERIFY(receiver->IsOpen());
    QTRY_VERIFY(rig.ChooseDevices("[None]", "Pultrion virtual port"));
    QVERIFY(output->IsOpen());
    // The set-up that the choice sends is out before the receiver is patched in: one patched in
    // while it goes out hears its rest and then the whole set-up once more.
    const auto idle = [&] {
        const TFrmGauge *progress = rig.Window().ProgressWindow();
        return (progress == nullptr || !progress->isVisible()) &&
               !rig.Find<TLED>("ledOut")->LedOn();
    };
    QTRY_VERIFY_WITH_TIMEOUT(idle(), SetUpDeadlineMs);
    QVERIFY(Harness::JackConnect(Prefix() + ":MIDI out", receiver->Port()));
    // The connection gets the whole set-up first.
    const qsizetype setUp = Harness::WithoutPauses(Harness::FirstStartStream()).size();
    QTRY_VERIFY_WITH_TIMEOUT(receiver->Messages().size() >= setUp && idle(), SetUpDeadlineMs);
    receiver->Clear();
    rig.ClickPanic();
    QTRY_COMPARE(receiver->Messages().size(), qsizetype{64});
    QCOMPARE(Harness::ShownErrors().Errors, stopped);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstJackMidiDriverJack>(argc, argv);
}

#include "tst_jack_midi_driver_jack.moc"
