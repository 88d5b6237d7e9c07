#include "harness/JackPeerProcess.h"
#include "harness/JackTools.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "model/SetupModel.h"
#include "model/SetupSender.h"
#include "platform/JackMidiDriver.h"
#include "platform/MidiOut.h"
#include "platform/QtEventPump.h"

#include <jack/jack.h>

#include <QCoreApplication>
#include <QTest>

#include <cstdint>
#include <vector>

namespace {
// The whole set-up takes 2.2 s paced for a cable; it leaves within this even on a loaded
// machine.
constexpr int SetUpDeadlineMs = 20000;
constexpr std::int64_t CableByteMicroseconds = 320;
constexpr std::int64_t PauseMicroseconds = 1000;
constexpr std::int64_t MicrosecondsPerSecond = 1000000;

QString Prefix() {
    return QStringLiteral("pultrion-pacing-%1").arg(QCoreApplication::applicationPid());
}

// The server's sample rate, asked by a client of the test's own.
jack_nframes_t ServerSampleRate() {
    jack_client_t *client =
        jack_client_open((Prefix() + "-rate").toLatin1().constData(), JackNoStartServer, nullptr);
    if (client == nullptr)
        return 0;
    const jack_nframes_t rate = jack_get_sample_rate(client);
    jack_client_close(client);
    return rate;
}

// Whole frames in that many microseconds, rounded down: each due time is rounded up to its
// frame, so a gap on the port is its time to within one frame.
std::int64_t FramesIn(std::int64_t microseconds, jack_nframes_t rate) {
    return microseconds * rate / MicrosecondsPerSecond;
}

int ByteCount(const QString &message) {
    return static_cast<int>(message.split(QLatin1Char(' ')).size());
}
} // namespace

class TstCablePacingJack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void wholeSetupKeepsItsBytesAndSpacing_data();
    void wholeSetupKeepsItsBytesAndSpacing();
    void automaticPacesHardwarePortsOnly_data();
    void automaticPacesHardwarePortsOnly();
};

void TstCablePacingJack::initTestCase() {
    if (!Harness::JackServerReachable(Prefix()))
        QSKIP("No JACK server can be reached (tools/test.sh starts one)");
}

void TstCablePacingJack::wholeSetupKeepsItsBytesAndSpacing_data() {
    QTest::addColumn<TCablePacing>("pacing");
    QTest::newRow("software") << TCablePacing::Off;
    QTest::newRow("cable") << TCablePacing::On;
}

// The first start's stream on a real port, logged with the frame of every message by a
// receiver in a process of its own: every byte in its order, every parameter number followed
// by at least its pause and, paced for a cable, no message before the bytes of the one before
// have left the cable.
void TstCablePacingJack::wholeSetupKeepsItsBytesAndSpacing() {
    QFETCH(TCablePacing, pacing);
    const jack_nframes_t rate = ServerSampleRate();
    QVERIFY(rate > 0);
    Harness::TJackPeerProcess receiver(Harness::TJackPeerProcess::TRole::Receiver,
                                       Prefix() + "-receiver");
    QVERIFY(receiver.IsReady());

    TJackMidiDriver driver(Prefix().toStdString());
    driver.SetCablePacing(pacing);
    TMidiOutput output(driver);
    output.SetProductName(receiver.Port());
    output.Open();
    QVERIFY(output.IsOpen());
    QCOMPARE(output.PacedForCable(), pacing == TCablePacing::On);

    TSetupModel model;
    model.ReplaceSetup(Harness::FirstStartSetup());
    TQtEventPump pump;
    TSetupSender sender(model, output, pump);
    output.SetCompletionHandler([&sender] { sender.Encoder().OutputDone(); });
    sender.OutputSelected = [] { return true; };
    sender.SendWholeSetup();

    const QStringList stream = Harness::FirstStartStream();
    const QStringList expected = Harness::WithoutPauses(stream);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.Messages().size(), expected.size(), SetUpDeadlineMs);
    QCOMPARE(receiver.Messages(), expected);

    const std::vector<std::uint32_t> frames = receiver.Frames();
    const bool cable = pacing == TCablePacing::On;
    int message = 0;
    int pauses = 0;
    for (qsizetype entry = 0; entry + 1 < stream.size(); ++entry) {
        if (stream[entry] == QLatin1String("pause"))
            continue;
        const bool pauseAfter = stream[entry + 1] == QLatin1String("pause");
        pauses += pauseAfter ? 1 : 0;
        if (message + 1 >= static_cast<int>(frames.size()))
            break;
        const std::int64_t least = (cable ? ByteCount(stream[entry]) * CableByteMicroseconds : 0) +
                                   (pauseAfter ? PauseMicroseconds : 0);
        const auto gap = static_cast<std::int32_t>(frames[static_cast<std::size_t>(message) + 1] -
                                                   frames[static_cast<std::size_t>(message)]);
        QVERIFY2(gap >= FramesIn(least, rate),
                 qPrintable(QStringLiteral("%1 frames after message %2 (%3), at least %4 due")
                                .arg(gap)
                                .arg(message)
                                .arg(stream[entry])
                                .arg(FramesIn(least, rate))));
        ++message;
    }
    QCOMPARE(message + 1, static_cast<int>(expected.size()));
    QVERIFY(pauses > 400);
}

void TstCablePacingJack::automaticPacesHardwarePortsOnly_data() {
    QTest::addColumn<TCablePacing>("pacing");
    QTest::addColumn<bool>("physical");
    QTest::addColumn<bool>("mapper");
    QTest::addColumn<bool>("paced");

    QTest::newRow("automatic, physical port") << TCablePacing::Automatic << true << false << true;
    QTest::newRow("automatic, software port") << TCablePacing::Automatic << false << false << false;
    QTest::newRow("automatic, own port") << TCablePacing::Automatic << true << true << false;
    QTest::newRow("on, software port") << TCablePacing::On << false << false << true;
    QTest::newRow("on, own port") << TCablePacing::On << false << true << true;
    QTest::newRow("off, physical port") << TCablePacing::Off << true << false << false;
}

void TstCablePacingJack::automaticPacesHardwarePortsOnly() {
    QFETCH(TCablePacing, pacing);
    QFETCH(bool, physical);
    QFETCH(bool, mapper);
    QFETCH(bool, paced);
    Harness::TJackPeerProcess receiver(Harness::TJackPeerProcess::TRole::Receiver,
                                       Prefix() + "-receiver", physical);
    QVERIFY(receiver.IsReady());

    TJackMidiDriver driver(Prefix().toStdString());
    driver.SetCablePacing(pacing);
    TMidiOutput output(driver);
    if (mapper)
        output.SetDeviceID(TMidiOutput::MapperID);
    else
        output.SetProductName(receiver.Port());
    output.Open();
    QVERIFY(output.IsOpen());
    QCOMPARE(output.PacedForCable(), paced);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstCablePacingJack>(argc, argv);
}

#include "tst_cable_pacing_jack.moc"
