#include "harness/FirstStartSender.h"
#include "harness/FrameSpacing.h"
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
constexpr int ArrivalDeadlineMs = 5000;

QString Prefix() {
    return QStringLiteral("pultrion-pacing-%1").arg(QCoreApplication::applicationPid());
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
    void aChangeOnTheOpenOutputPacesFromTheNextMessageOn_data();
    void aChangeOnTheOpenOutputPacesFromTheNextMessageOn();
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
    const jack_nframes_t rate = Harness::ServerSampleRate(Prefix() + "-rate");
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

    const QString fault =
        Harness::SpacingFault(stream, receiver.Frames(), rate, pacing == TCablePacing::On);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(stream.count(QStringLiteral("pause")) > 400);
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
    // Ahead of most of what stood queued when they were sent: of the messages the output had
    // taken then and the receiver had not yet got, hundreds on a cable, at most the few of the
    // cycles under way went out before them; together, and never inside a parameter number.
    const QString fault = Harness::AtOnceFault(receiver.Messages(), atOnce, sentAt, queuedAt, true);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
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

void TstCablePacingJack::aChangeOnTheOpenOutputPacesFromTheNextMessageOn_data() {
    QTest::addColumn<TCablePacing>("before");
    QTest::addColumn<TCablePacing>("after");
    QTest::newRow("off, then on") << TCablePacing::Off << TCablePacing::On;
    QTest::newRow("on, then off") << TCablePacing::On << TCablePacing::Off;
}

// The pacing changes on the open port while what was sent before still waits to leave: every
// message arrives once and in order, each spaced as the pacing asked when it was sent.
void TstCablePacingJack::aChangeOnTheOpenOutputPacesFromTheNextMessageOn() {
    QFETCH(TCablePacing, before);
    QFETCH(TCablePacing, after);
    const jack_nframes_t rate = Harness::ServerSampleRate(Prefix() + "-rate");
    QVERIFY(rate > 0);
    Harness::TJackPeerProcess receiver(Harness::TJackPeerProcess::TRole::Receiver,
                                       Prefix() + "-receiver");
    QVERIFY(receiver.IsReady());
    TJackMidiDriver driver(Prefix().toStdString());
    driver.SetCablePacing(before);
    TMidiOutput output(driver);
    output.SetProductName(receiver.Port());
    output.Open();
    QVERIFY(output.IsOpen());

    constexpr std::uint8_t Count = 20;
    QStringList first;
    QStringList second;
    for (std::uint8_t note = 0; note < Count; ++note) {
        output.PutShort(0x90, 0x30 + note, 0x40);
        first << QStringLiteral("90 %1 40").arg(0x30 + note, 2, 16).toUpper();
    }
    output.SetCablePacing(after);
    QCOMPARE(output.PacedForCable(), after == TCablePacing::On);
    for (std::uint8_t note = 0; note < Count; ++note) {
        output.PutShort(0x80, 0x30 + note, 0x00);
        second << QStringLiteral("80 %1 00").arg(0x30 + note, 2, 16).toUpper();
    }

    QTRY_COMPARE_WITH_TIMEOUT(receiver.Messages().size(), 2 * Count, ArrivalDeadlineMs);
    QCOMPARE(receiver.Messages(), first + second);
    // The gap after a message is the one that the pacing asked for when it was sent: before
    // the change up to the first message after it, after the change among the later ones.
    const QStringList all = first + second;
    const std::vector<std::uint32_t> frames = receiver.Frames();
    const auto check = [&](int from, int count) {
        return Harness::SpacingFault(
            all.mid(from, count),
            std::vector<std::uint32_t>(frames.begin() + from, frames.begin() + from + count), rate,
            true);
    };
    const bool pacedFirst = before == TCablePacing::On;
    const QString fault = pacedFirst ? check(0, Count + 1) : check(Count, Count);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Unpaced, the messages leave back to back, closer than a cable carries them.
    QVERIFY(!check(pacedFirst ? Count : 0, Count).isEmpty());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstCablePacingJack>(argc, argv);
}

#include "tst_cable_pacing_jack.moc"
