#include "harness/FirstStartSender.h"
#include "harness/JackPeerProcess.h"
#include "harness/JackTools.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "model/SetupSender.h"
#include "platform/MidiOut.h"
#include "platform/RtMidiDriver.h"

#include <jack/jack.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <vector>

// The output of a MIDI system that sends each message the moment it is handed over, as the
// ALSA sequencer does through RtMidi: messages due later wait on the output's sender thread.
// RtMidi's JACK backend stands in for the sequencer, which this machine may lack; it places
// every message at the start of its cycle, so the spacing is seen across cycles only.
namespace {
constexpr int SetUpDeadlineMs = 20000;
constexpr std::int64_t CableByteMicroseconds = 320;
constexpr std::int64_t PauseMicroseconds = 1000;
constexpr std::int64_t MicrosecondsPerSecond = 1000000;

QString Prefix() {
    return QStringLiteral("pultrion-timed-%1").arg(QCoreApplication::applicationPid());
}

// The server's sample rate and period, asked by a client of the test's own.
std::pair<jack_nframes_t, jack_nframes_t> RateAndPeriod() {
    jack_client_t *client =
        jack_client_open((Prefix() + "-rate").toLatin1().constData(), JackNoStartServer, nullptr);
    if (client == nullptr)
        return {0, 0};
    const std::pair result{jack_get_sample_rate(client), jack_get_buffer_size(client)};
    jack_client_close(client);
    return result;
}
} // namespace

class TstTimedOutputJack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cablePacedStreamKeepsItsBytesAndTakesItsCableTime();
    void panicGoesBetweenMessagesOfAStreamNeverInsideAGroup();
};

void TstTimedOutputJack::initTestCase() {
    if (!Harness::JackServerReachable(Prefix()))
        QSKIP("No JACK server can be reached (tools/test.sh starts one)");
}

void TstTimedOutputJack::cablePacedStreamKeepsItsBytesAndTakesItsCableTime() {
    const auto [rate, period] = RateAndPeriod();
    QVERIFY(rate > 0);
    Harness::TJackPeerProcess receiver(Harness::TJackPeerProcess::TRole::Receiver,
                                       Prefix() + "-receiver");
    QVERIFY(receiver.IsReady());

    TRtMidiDriver driver({RtMidi::UNIX_JACK}, Prefix().toStdString());
    QCOMPARE(driver.Api(), RtMidi::UNIX_JACK);
    driver.SetCablePacing(TCablePacing::On);
    TMidiOutput output(driver);
    output.SetProductName(receiver.Port());
    output.Open();
    QVERIFY(output.IsOpen());
    QVERIFY(output.PacedForCable());

    Harness::TFirstStartSender firstStart(output);
    TSetupSender &sender = firstStart.Sender;
    sender.SendWholeSetup();

    const QStringList stream = Harness::FirstStartStream();
    const QStringList expected = Harness::WithoutPauses(stream);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.Messages().size(), expected.size(), SetUpDeadlineMs);
    QCOMPARE(receiver.Messages(), expected);

    // From the first message to the start of the last one: every byte before the last
    // message on the cable, and every pause.
    std::int64_t floor = 0;
    for (qsizetype entry = 0; entry + 1 < stream.size(); ++entry)
        floor += stream[entry] == QLatin1String("pause")
                     ? PauseMicroseconds
                     : CableByteMicroseconds * stream[entry].split(QLatin1Char(' ')).size();
    const std::vector<std::uint32_t> frames = receiver.Frames();
    const auto span = static_cast<std::int64_t>(frames.back() - frames.front());
    // Each message leaves at the start of the cycle after it was due: the span may come short
    // of the floor by one period.
    QVERIFY2(span + period >= floor * rate / MicrosecondsPerSecond,
             qPrintable(QStringLiteral("%1 frames, at least %2 due")
                            .arg(span)
                            .arg(floor * rate / MicrosecondsPerSecond - period)));
}

// A panic sent while a cable-paced stream waits on the sender thread overtakes what waits, but
// never stands inside a parameter number.
void TstTimedOutputJack::panicGoesBetweenMessagesOfAStreamNeverInsideAGroup() {
    Harness::TJackPeerProcess receiver(Harness::TJackPeerProcess::TRole::Receiver,
                                       Prefix() + "-receiver");
    QVERIFY(receiver.IsReady());
    TRtMidiDriver driver({RtMidi::UNIX_JACK}, Prefix().toStdString());
    driver.SetCablePacing(TCablePacing::On);
    TMidiOutput output(driver);
    output.SetProductName(receiver.Port());
    output.Open();
    QVERIFY(output.IsOpen());

    Harness::TFirstStartSender firstStart(output);
    TSetupSender &sender = firstStart.Sender;
    const QStringList panic{"BF 7B 00", "BF 78 00", "BF 79 00", "BF 40 00"};
    int sentAt = -1;
    int queuedAt = -1;
    QTimer::singleShot(300, [&] {
        sentAt = static_cast<int>(receiver.Messages().size());
        queuedAt = static_cast<int>(output.MessagesHandedOver());
        const TMidiOutput::TSendingAtOnce atOnce(output);
        for (const QString &message : panic) {
            const QByteArray bytes = QByteArray::fromHex(message.toLatin1());
            output.PutShort(static_cast<std::uint8_t>(bytes[0]),
                            static_cast<std::uint8_t>(bytes[1]),
                            static_cast<std::uint8_t>(bytes[2]));
        }
    });
    sender.SendWholeSetup();

    const QStringList expected = Harness::WithoutPauses(Harness::FirstStartStream());
    QTRY_COMPARE_WITH_TIMEOUT(receiver.Messages().size(), expected.size() + panic.size(),
                              SetUpDeadlineMs);
    // The panic's messages are posted one after the other, and the sender's thread may send a
    // message of the stream that is due between two of them.
    const QString fault = Harness::AtOnceFault(receiver.Messages(), panic, sentAt, queuedAt, false);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstTimedOutputJack>(argc, argv);
}

#include "tst_timed_output_jack.moc"
