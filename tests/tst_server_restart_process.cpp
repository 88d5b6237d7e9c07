#include "harness/JackClients.h"
#include "harness/JackPeerProcess.h"
#include "harness/JackTools.h"
#include "harness/MessageLists.h"
#include "harness/ProgramHome.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <memory>

#include <signal.h>

// The built program on a JACK server of the test's own that stops and starts again under its
// name, with the synthesiser a program of its own: the program takes the new server up by
// itself and sends the whole set-up to the synthesiser's new port.
namespace {

using Harness::TJackPeerProcess;

// The whole set-up, some 1600 messages, leaves within this even on a loaded machine.
constexpr int SetUpDeadlineMs = 30000;
constexpr int EndDeadlineMs = 20000;
constexpr int ServerPeriod = 1024;

QString Prefix() {
    return QStringLiteral("pultrion-restart-%1").arg(QCoreApplication::applicationPid());
}

// Waits for the whole stream at the synthesiser while the program runs; not QTRY, which would
// wait three times as long on a failure.
bool WholeStreamArrives(TJackPeerProcess &synth, const QProcess &program, qsizetype count) {
    QElapsedTimer waited;
    waited.start();
    while (synth.Messages().size() < count && program.state() == QProcess::Running &&
           waited.elapsed() < SetUpDeadlineMs)
        QTest::qWait(50);
    return synth.Messages().size() >= count;
}

} // namespace

class TstServerRestartProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void serverThatComesBackGetsTheSetUp();
};

void TstServerRestartProcess::initTestCase() {
    qputenv("JACK_NO_START_SERVER", "1");
    if (!Harness::ProgramMidiSystemIsJack())
        QSKIP("The program's MIDI system here is not a JACK server (tools/test.sh starts one)");
    QVERIFY(QFile::exists(Harness::TProgramHome::ProgramPath()));
}

void TstServerRestartProcess::serverThatComesBackGetsTheSetUp() {
    auto server = std::make_unique<Harness::TPrivateJackServer>(Prefix(), ServerPeriod);
    const auto endServer = qScopeGuard([&] { server.reset(); });
    QVERIFY(server->Start());
    const QString name = Prefix() + "-synth";
    auto synth = std::make_unique<TJackPeerProcess>(TJackPeerProcess::TRole::Receiver, name);
    QVERIFY(synth->IsReady());
    const QString port = synth->Port();

    const Harness::TProgramHome home;
    QVERIFY(home.IsValid());
    QVERIFY(home.Plant({{QStringLiteral("Global/Out"), port},
                        {QStringLiteral("About/First start"), QStringLiteral("0")}}));
    QProcess program;
    home.Start(program);
    QVERIFY(program.waitForStarted());
    const auto endProgram = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(EndDeadlineMs);
        }
    });
    const QStringList expected = Harness::WithoutPauses(Harness::FirstStartStream());
    QVERIFY(WholeStreamArrives(*synth, program, expected.size()));

    // The server stops (a patchbay program restarting it), and its clients with it.
    server.reset();
    synth.reset();
    QCOMPARE(program.state(), QProcess::Running);

    // The same server again, and the synthesiser on its port: the whole set-up arrives there.
    server = std::make_unique<Harness::TPrivateJackServer>(Prefix(), ServerPeriod);
    QVERIFY(server->Start());
    synth = std::make_unique<TJackPeerProcess>(TJackPeerProcess::TRole::Receiver, name);
    QVERIFY(synth->IsReady());
    QCOMPARE(synth->Port(), port);
    QVERIFY2(WholeStreamArrives(*synth, program, expected.size()),
             qPrintable(QStringLiteral("%1 of %2 messages arrived")
                            .arg(synth->Messages().size())
                            .arg(expected.size())));
    const QString difference = Harness::FirstDifference(synth->Messages(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    QCOMPARE(program.state(), QProcess::Running);
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(EndDeadlineMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstServerRestartProcess>(argc, argv);
}

#include "tst_server_restart_process.moc"
