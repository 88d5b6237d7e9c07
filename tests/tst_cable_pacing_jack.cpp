#include "harness/FirstStartSender.h"
#include "harness/JackPeerProcess.h"
#include "harness/JackTools.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "model/SetupSender.h"
#include "platform/JackMidiDriver.h"
#include "platform/MidiOut.h"

#include <jack/jack.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <optional>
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
    void atOnceGoesBetweenMessagesOfAStreamNeverInsideAGroup_data();
    void atOnceGoesBetweenMessagesOfAStreamNeverInsideAGroup();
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

    Harness::TFirstStartSender firstStart(output);
    TSetupSender &sender = firstStart.Sender;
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

void TstCablePacingJack::atOnceGoesBetweenMessagesOfAStreamNeverInsideAGroup_data() {
    QTest::addColumn<bool>("passThrough");
    QTest::newRow("pass-through") << true;
    QTest::newRow("panic") << false;
}

// Paced for a cable, the first start's stream stands queued seconds ahead of the wire; input
// passed through and a panic, sent while it goes out, overtake what waits, but never stand
// inside a parameter number.
void TstCablePacingJack::atOnceGoesBetweenMessagesOfAStreamNeverInsideAGroup() {
    QFETCH(bool, passThrough);
    Harness::TJackPeerProcess receiver(Harness::TJackPeerProcess::TRole::Receiver,
                                       Prefix() + "-receiver");
    QVERIFY(receiver.IsReady());
    TJackMidiDriver driver(Prefix().toStdString());
    driver.SetCablePacing(TCablePacing::On);
    TMidiOutput output(driver);
    output.SetProductName(receiver.Port());
    output.Open();
    QVERIFY(output.IsOpen());

    Harness::TFirstStartSender firstStart(output);
    TSetupSender &sender = firstStart.Sender;
    const QStringList atOnce{"9F 3C 64", "8F 3C 00", "9F 3E 64", "8F 3E 00"};
    int sentAt = -1;
    int queuedAt = -1;
    // Handled while the stream goes out, a while after it was queued.
    QTimer::singleShot(300, [&] {
        sentAt = static_cast<int>(receiver.Messages().size());
        queuedAt = static_cast<int>(output.MessagesHandedOver());
        for (const QString &message : atOnce) {
            const QByteArray bytes = QByteArray::fromHex(message.toLatin1());
            const std::optional<TMidiOutput::TPassingThrough> thru =
                passThrough ? std::make_optional<TMidiOutput::TPassingThrough>(output)
                            : std::nullopt;
            const std::optional<TMidiOutput::TSendingAtOnce> urgent =
                passThrough ? std::nullopt
                            : std::make_optional<TMidiOutput::TSendingAtOnce>(output);
            output.PutShort(static_cast<std::uint8_t>(bytes[0]),
                            static_cast<std::uint8_t>(bytes[1]),
                            static_cast<std::uint8_t>(bytes[2]));
        }
    });
    sender.SendWholeSetup();
    QTRY_VERIFY(sentAt >= 0);

    const QStringList expected = Harness::WithoutPauses(Harness::FirstStartStream());
    QTRY_COMPARE_WITH_TIMEOUT(receiver.Messages().size(), expected.size() + atOnce.size(),
                              SetUpDeadlineMs);
    QStringList received = receiver.Messages();
    const qsizetype at = received.indexOf(atOnce.front());
    QVERIFY(at > 0 && at >= sentAt);
    QCOMPARE(received.mid(at, atOnce.size()), atOnce);
    // Ahead of most of what stood queued when they were sent: of the messages the output had
    // taken then and the receiver had not yet got, hundreds on a cable, at most the few of the
    // cycles under way went out before them.
    const int waiting = queuedAt - sentAt;
    QVERIFY2(waiting >= 100, qPrintable(QString::number(waiting)));
    QVERIFY2(at - sentAt <= waiting / 4,
             qPrintable(QStringLiteral("%1 of %2 went before").arg(at - sentAt).arg(waiting)));
    received.remove(at, atOnce.size());
    QCOMPARE(received, expected);
    // The message before them ends whatever it belongs to: no parameter number's controller
    // before its data entry.
    const QStringList selects{"63", "62", "65", "64"};
    const QStringList before = received[at - 1].split(QLatin1Char(' '));
    QVERIFY2(!(before[0].startsWith(QLatin1Char('B')) && selects.contains(before[1])),
             qPrintable(received[at - 1]));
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
