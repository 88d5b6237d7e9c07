#include "harness/FrameSpacing.h"
#include "harness/JackPeerProcess.h"
#include "harness/JackTools.h"
#include "harness/ProgramHome.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

// The built program's --send-setup on a real JACK port, logged with the frame of every message
// by a receiver of our own in a process of its own: the stored cable pacing, or the one that
// --cable-pacing gives instead, spaces the stream.
namespace {

// The whole set-up takes 2.2 s paced for a cable; it leaves within this even on a loaded
// machine.
constexpr int SendDeadlineMs = 30000;
constexpr int ArrivalDeadlineMs = 5000;

QString Prefix() {
    static const quint32 run = QRandomGenerator::global()->generate();
    return QStringLiteral("pultrion-sendpace-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(run, 8, 16, QLatin1Char('0'));
}

// Runs the program on the home to its end, as a script runs it where there is no display;
// false when it did not end in time.
bool Run(const Harness::TProgramHome &home, const QStringList &arguments, QProcess &program) {
    QProcessEnvironment environment = home.Environment();
    for (const char *display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(display));
    program.setProcessEnvironment(environment);
    program.start(Harness::TProgramHome::ProgramPath(), arguments);
    return program.waitForFinished(SendDeadlineMs);
}

} // namespace

class TstCablePacingProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theSendIsPacedAsStoredOrAsGiven_data();
    void theSendIsPacedAsStoredOrAsGiven();
};

void TstCablePacingProcess::initTestCase() {
    if (!Harness::ProgramMidiSystemIsJack())
        QSKIP("The program's MIDI system here is not a JACK server (tools/test.sh starts one)");
    QVERIFY(QFile::exists(Harness::TProgramHome::ProgramPath()));
}

void TstCablePacingProcess::theSendIsPacedAsStoredOrAsGiven_data() {
    // Empty for none.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("given");
    // The receiver's port is marked as the port of a MIDI interface is.
    QTest::addColumn<bool>("physical");
    QTest::addColumn<bool>("cable");

    QTest::newRow("on given, software port") << QString() << "on" << false << true;
    QTest::newRow("off given over a stored on") << "on"
                                                << "off" << false << false;
    QTest::newRow("stored on, software port") << "on" << QString() << false << true;
    QTest::newRow("automatic, software port") << QString() << QString() << false << false;
    QTest::newRow("automatic, physical port") << "auto" << QString() << true << true;
    QTest::newRow("off given, physical port") << QString() << "off" << true << false;
}

// Paced for a cable, no message comes before the bytes of the one before have left a cable;
// unpaced, messages come back to back, closer than a cable carries them, and every parameter
// number is still followed by its pause.
void TstCablePacingProcess::theSendIsPacedAsStoredOrAsGiven() {
    QFETCH(QString, stored);
    QFETCH(QString, given);
    QFETCH(bool, physical);
    QFETCH(bool, cable);
    const jack_nframes_t rate = Harness::ServerSampleRate(Prefix() + "-rate");
    QVERIFY(rate > 0);
    Harness::TJackPeerProcess receiver(Harness::TJackPeerProcess::TRole::Receiver,
                                       Prefix() + "-receiver", physical);
    QVERIFY(receiver.IsReady());

    const Harness::TProgramHome home;
    QMap<QString, QVariant> values{{QStringLiteral("Global/Out"), receiver.Port()}};
    if (!stored.isEmpty())
        values.insert(QStringLiteral("Global/CablePacing"), stored);
    QVERIFY(home.Plant(values));
    QStringList arguments{QStringLiteral("--send-setup"), QStringLiteral("-")};
    if (!given.isEmpty())
        arguments << QStringLiteral("--cable-pacing=") + given;

    QProcess program;
    QVERIFY(Run(home, arguments, program));
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(program.exitCode() == 0, qPrintable(error));

    const QStringList stream = Harness::FirstStartSetupStream();
    const QStringList expected = Harness::WithoutPauses(stream);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.Messages().size(), expected.size(), ArrivalDeadlineMs);
    QCOMPARE(receiver.Messages(), expected);
    const std::vector<std::uint32_t> frames = receiver.Frames();
    const QString fault = Harness::SpacingFault(stream, frames, rate, cable);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    if (!cable)
        QVERIFY(!Harness::SpacingFault(stream, frames, rate, true).isEmpty());
    // The command leaves the stored choice as it was.
    QCOMPARE(home.Stored().value(QStringLiteral("Global/CablePacing")).toString(), stored);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstCablePacingProcess>(argc, argv);
}

#include "tst_cable_pacing_process.moc"
