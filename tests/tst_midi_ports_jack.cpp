#include "harness/EncoderRig.h"
#include "harness/JackTools.h"
#include "harness/TestMain.h"
#include "module/ModuleEncoder.h"
#include "platform/MidiBytes.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"
#include "platform/QtEventPump.h"
#include "platform/RtMidiDriver.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The real ports on a JACK server: the program's RtMidi backend with JACK chosen (also where
// the ALSA sequencer is there), jack_midi_dump as an independent receiver, and a plain RtMidi
// client as the sender. Every name carries the process id, so that test programs running at
// the same time on the same server do not meet.
namespace {
constexpr int ToolDeadlineMs = 5000;

QString Prefix() {
    return QStringLiteral("pultrion-test-%1").arg(QCoreApplication::applicationPid());
}

using Harness::JackConnect;
using Harness::JackPortExists;
using Harness::RunJackTool;
using Harness::TJackDump;

std::vector<std::uint8_t> SysEx(std::size_t length) {
    std::vector<std::uint8_t> bytes(length, 0x11);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

QString Hex(const TMyMidiEvent &event) {
    if (event.HasExclusiveData())
        return MidiBytes::Hex(event.ExclusiveData);
    const std::vector<std::uint8_t> bytes{event.StatusByte, event.FirstData, event.SecondData};
    return MidiBytes::Hex(
        std::span(bytes).first(1 + static_cast<std::size_t>(MidiBytes::DataByteCount(bytes[0]))));
}

} // namespace

class TstMidiPortsJack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { Harness::ShownErrors().Errors.clear(); }

    void outputReachesAnIndependentReceiver_data();
    void outputReachesAnIndependentReceiver();
    void tooLongMessageIsRefusedWithAClearError();
    void inputFromASenderArrivesThroughTheComponent();
    void receiverThatVanishesClosesTheOutputWithAnError();
    void portThatMovesInTheListIsStillThere();
    void outputOpensTheNamedPortWhileOthersComeAndGo();
    void serverThatStopsFreezesNothing();
};

void TstMidiPortsJack::initTestCase() {
    if (!Harness::JackServerReachable(Prefix()))
        QSKIP("No JACK server can be reached (tools/test.sh starts one)");
    const QString missing = Harness::MissingJackTool();
    QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" is missing")));
}

void TstMidiPortsJack::outputReachesAnIndependentReceiver_data() {
    QTest::addColumn<bool>("mapper");
    QTest::newRow("receiver chosen by name") << false;
    QTest::newRow("program's own port connected to it") << true;
}

void TstMidiPortsJack::outputReachesAnIndependentReceiver() {
    QFETCH(bool, mapper);
    TJackDump dump(Prefix() + "-dump");
    QVERIFY(dump.Start());
    QTRY_VERIFY(JackPortExists(dump.Port()));

    TRtMidiDriver driver({RtMidi::UNIX_JACK}, Prefix().toStdString());
    TMidiOutput output(driver);
    if (mapper) {
        output.SetDeviceID(TMidiOutput::MapperID);
        output.Open();
        QVERIFY(output.IsOpen());
        QVERIFY(JackConnect(Prefix() + ":MIDI out", dump.Port()));
    } else {
        output.SetProductName(dump.Port());
        output.Open();
        QVERIFY(output.IsOpen());
    }

    Harness::TTestGate gate;
    TQtEventPump pump;
    TModuleEncoder encoder(gate, output, pump);
    output.SetCompletionHandler([&] { encoder.OutputDone(); });
    encoder.SendMidi(0xB2, 0x06, 0x45);
    encoder.SendModuleParameter(0x00, 0x04, 0x64);
    encoder.SendMidi(0xC3, 0x05, 0x00);
    QTRY_COMPARE(dump.Messages(),
                 QStringList({"B2 06 45", "F0 47 10 42 5D 40 00 04 64 F7", "C3 05"}));
    QVERIFY(!encoder.SysExInFlight());
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

void TstMidiPortsJack::tooLongMessageIsRefusedWithAClearError() {
    TJackDump dump(Prefix() + "-dump");
    QVERIFY(dump.Start());
    QTRY_VERIFY(JackPortExists(dump.Port()));
    TRtMidiDriver driver({RtMidi::UNIX_JACK}, Prefix().toStdString());
    TMidiOutput output(driver);
    output.SetProductName(dump.Port());
    output.Open();
    QVERIFY(output.IsOpen());

    try {
        output.PutLong(SysEx(16380));
        QFAIL("a message longer than JACK takes was sent");
    } catch (const EmidioutputError &error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 "Invalid parameter for the MIDI port: a message of 16380 bytes is longer than "
                 "the 16379 bytes that a JACK MIDI output takes at once");
    }
    QVERIFY(output.IsOpen());
    // jack_midi_dump itself skips messages above 4096 bytes.
    output.PutLong(SysEx(4096));
    output.PutShort(0xF8, 0, 0);
    QTRY_COMPARE(dump.Messages(), QStringList({MidiBytes::Hex(SysEx(4096)), "F8"}));
}

void TstMidiPortsJack::inputFromASenderArrivesThroughTheComponent() {
    const QString senderClient = Prefix() + "-sender";
    auto sender = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, senderClient.toStdString());
    sender->openVirtualPort("out");
    QTRY_VERIFY(JackPortExists(senderClient + ":out"));

    TRtMidiDriver driver({RtMidi::UNIX_JACK}, Prefix().toStdString());
    TMidiInput input(driver);
    input.SetSysexBufferSize(4096);
    input.SetProductName(senderClient + ":out");
    QStringList received;
    input.OnMidiInput = [&](QObject *) {
        while (const auto event = input.GetMidiEvent())
            received.append(Hex(*event));
    };
    input.Open();
    input.Start();
    QVERIFY(input.IsOpen());

    // System exclusive, timing clock and active sensing come through too.
    const std::vector<std::vector<unsigned char>> messages{
        {0x92, 0x3C, 0x64},
        {0xF8},
        {0xF0, 0x47, 0x10, 0x42, 0x5D, 0x40, 0x00, 0x04, 0x64, 0xF7},
        {0xFE},
        {0xC3, 0x05},
    };
    for (auto message : messages)
        sender->sendMessage(&message);
    QTRY_COMPARE(received,
                 QStringList({"92 3C 64", "F8", "F0 47 10 42 5D 40 00 04 64 F7", "FE", "C3 05"}));

    // The longest message that JACK takes from the program's own port, looped back to its
    // input, arrives in one piece.
    TMidiOutput output(driver);
    output.Open();
    QVERIFY(output.IsOpen());
    QVERIFY(JackConnect(Prefix() + ":MIDI out", Prefix() + " input:MIDI in"));
    received.clear();
    output.PutLong(SysEx(16379));
    QTRY_COMPARE(received, QStringList({MidiBytes::Hex(SysEx(16379))}));
    QCOMPARE(input.DroppedCount(), std::uint64_t{0});

    // A sender that goes away while the input is open closes it with an error.
    sender.reset();
    QTRY_VERIFY(!input.IsOpen());
    QCOMPARE(Harness::ShownErrors().Errors,
             QStringList({"MIDI Input Device " + senderClient +
                          ":out is no longer available; it has been closed"}));
}

void TstMidiPortsJack::receiverThatVanishesClosesTheOutputWithAnError() {
    TJackDump dump(Prefix() + "-dump");
    QVERIFY(dump.Start());
    QTRY_VERIFY(JackPortExists(dump.Port()));
    TRtMidiDriver driver({RtMidi::UNIX_JACK}, Prefix().toStdString());
    TMidiOutput output(driver);
    output.SetProductName(dump.Port());
    output.Open();
    QVERIFY(output.IsOpen());
    output.PutShort(0xB0, 0x07, 0x64);
    QTRY_COMPARE(dump.Messages(), QStringList({"B0 07 64"}));

    dump.Stop();
    QTRY_VERIFY(!output.IsOpen());
    QCOMPARE(Harness::ShownErrors().Errors,
             QStringList({"MIDI output Device " + dump.Port() +
                          " is no longer available; it has been closed"}));
    QVERIFY(!output.IsOpen());
}

void TstMidiPortsJack::portThatMovesInTheListIsStillThere() {
    // The device's port is checked at the place where it was found: when a port before it
    // goes, it moves up, and the check must find it there rather than call it vanished.
    TJackDump before(Prefix() + "-before");
    QVERIFY(before.Start());
    QTRY_VERIFY(JackPortExists(before.Port()));
    TJackDump device(Prefix() + "-device");
    QVERIFY(device.Start());
    QTRY_VERIFY(JackPortExists(device.Port()));
    TRtMidiDriver driver({RtMidi::UNIX_JACK}, Prefix().toStdString());
    QVERIFY(driver.OutputDevices().indexOf(before.Port()) <
            driver.OutputDevices().indexOf(device.Port()));
    const auto connection = driver.OpenOutput(device.Port());
    QVERIFY(connection->IsPresent());

    before.Stop();
    QTRY_VERIFY(!JackPortExists(before.Port()));
    QVERIFY(connection->IsPresent());
    QVERIFY(connection->IsPresent());
    const std::vector<std::uint8_t> note{0x90, 0x3C, 0x64};
    connection->Send(note);
    QTRY_COMPARE(device.Messages(), QStringList({"90 3C 64"}));

    device.Stop();
    QTRY_VERIFY(!JackPortExists(device.Port()));
    QVERIFY(!connection->IsPresent());
}

void TstMidiPortsJack::outputOpensTheNamedPortWhileOthersComeAndGo() {
    constexpr int Opens = 30;
    constexpr int ChurnMs = 15;
    // The churning client's port is registered first, so that each time it comes or goes
    // the target moves by one place in the port list.
    TJackDump churn(Prefix() + "-churn");
    QVERIFY(churn.Start());
    QTRY_VERIFY(JackPortExists(churn.Port()));
    TJackDump target(Prefix() + "-target");
    QVERIFY(target.Start());
    QTRY_VERIFY(JackPortExists(target.Port()));

    bool churnRunning = true;
    QTimer churning;
    churning.setInterval(ChurnMs);
    connect(&churning, &QTimer::timeout, [&] {
        if (churnRunning)
            churn.Stop();
        else
            churn.Start();
        churnRunning = !churnRunning;
    });
    churning.start();

    TRtMidiDriver driver({RtMidi::UNIX_JACK}, Prefix().toStdString());
    QStringList sent;
    for (int open = 0; open < Opens; ++open) {
        const auto connection = driver.OpenOutput(target.Port());
        const std::vector<std::uint8_t> note{0x90, 0x3C, static_cast<std::uint8_t>(open)};
        connection->Send(note);
        sent.append(MidiBytes::Hex(note));
        QTRY_COMPARE(target.Messages(), sent);
    }
    churning.stop();
    QVERIFY(churn.Messages().isEmpty());
}

void TstMidiPortsJack::serverThatStopsFreezesNothing() {
    // A server of this test's own, so that stopping it disturbs no other test.
    const QString server = Prefix() + "-server";
    QProcess jackd;
    jackd.start("jackd",
                {"--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"});
    QVERIFY(jackd.waitForStarted(ToolDeadlineMs));
    const auto stopServer = qScopeGuard([&] {
        jackd.kill();
        jackd.waitForFinished(ToolDeadlineMs);
        // The program's client never got to close on the stopped server; its semaphore would
        // stay behind in shared memory.
        QDir shared(QStringLiteral("/dev/shm"));
        for (const QString &file : shared.entryList({"jack_sem.*" + server + "*"}, QDir::Files))
            shared.remove(file);
    });
    QVERIFY(RunJackTool("jack_wait", {"-s", server, "-w", "-t", "4"}));
    const QByteArray previous = qgetenv("JACK_DEFAULT_SERVER");
    qputenv("JACK_DEFAULT_SERVER", server.toLocal8Bit());
    const auto restoreServer = qScopeGuard([&] {
        if (previous.isEmpty())
            qunsetenv("JACK_DEFAULT_SERVER");
        else
            qputenv("JACK_DEFAULT_SERVER", previous);
    });

    TRtMidiDriver driver({RtMidi::UNIX_JACK}, Prefix().toStdString());
    QCOMPARE(driver.Api(), RtMidi::UNIX_JACK);
    TMidiOutput output(driver);
    output.Open();
    QVERIFY(output.IsOpen());
    output.PutShort(0xB0, 0x07, 0x64);

    jackd.terminate();
    QVERIFY(jackd.waitForFinished(ToolDeadlineMs));
    // Far more than RtMidi's JACK buffer holds: once it is full a send gives up within its
    // deadline, and the output closes with an error instead of waiting for ever.
    QString error;
    for (int i = 0; i < 100 && error.isEmpty(); ++i) {
        try {
            output.PutLong(SysEx(1000));
        } catch (const EmidioutputError &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    QCOMPARE(error, "MIDI output Device Pultrion virtual port is no longer available; it has "
                    "been closed");
    QVERIFY(!output.IsOpen());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstMidiPortsJack>(argc, argv);
}

#include "tst_midi_ports_jack.moc"
