#include "harness/JackClients.h"
#include "harness/JackTools.h"
#include "harness/MessageLists.h"
#include "harness/ProgramHome.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "module/SetupFile.h"
#include "platform/MidiDriver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <optional>

#include <signal.h>
#include <sys/stat.h>

namespace {

constexpr int SendDeadlineMs = 30000;
// Far shorter than the stream takes to go out, and some JACK cycles long.
constexpr int WentOutDeadlineMs = 200;
// Limits only the wait for messages that are still on their way after the program has ended.
constexpr int ArrivalDeadlineMs = 5000;

// The process number alone comes round again on a busy machine; a random part keeps the names
// of the ports the test's own.
QString Prefix() {
    static const quint32 run = QRandomGenerator::global()->generate();
    return QStringLiteral("pultrion-send-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(run, 8, 16, QLatin1Char('0'));
}

// The program with a store of its own in a fresh home folder.
class TProgramRun {
public:
    QString File(const QString &name) const { return m_home.Path() + QLatin1Char('/') + name; }
    // Has to be called before Run, since the program reads its store while it runs. The result
    // tells whether the value could be planted.
    bool Store(const QString &key, const QString &value) const {
        return m_home.Plant({{key, value}});
    }

    // Runs the program to its end; false when it did not end in time.
    bool Run(const QStringList &arguments) {
        Start(arguments);
        return Finish();
    }
    // ignored: a signal that the program is started with set to be ignored, as a shell starts
    // a background job.
    void Start(const QStringList &arguments, int ignored = 0) {
        QProcessEnvironment environment = m_home.Environment();
        // Sending a set-up must work where there is no display at all.
        for (const char *display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(display));
        m_process.setProcessEnvironment(environment);
        if (ignored != 0)
            m_process.setChildProcessModifier([ignored] { ::signal(ignored, SIG_IGN); });
        m_process.start(Harness::TProgramHome::ProgramPath(), arguments);
    }
    bool Finish() { return m_process.waitForFinished(SendDeadlineMs); }
    bool Signal(int signal) const {
        return ::kill(static_cast<pid_t>(m_process.processId()), signal) == 0;
    }
    bool EndedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    int ExitCode() const { return m_process.exitCode(); }
    // Everything written to standard error so far.
    QString Error() {
        m_error += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_error;
    }
    // Waits until a line of standard error begins with the text; returns the rest of it.
    std::optional<QString> AwaitErrorLine(const QString &beginning) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < SendDeadlineMs) {
            for (const QString &line : Error().split(QLatin1Char('\n')))
                if (line.startsWith(beginning) && Error().contains(line + QLatin1Char('\n')))
                    return line.mid(beginning.size());
            if (m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            m_process.waitForReadyRead(100);
        }
        return std::nullopt;
    }

private:
    Harness::TProgramHome m_home;
    QProcess m_process;
    QString m_error;
};

} // namespace

class TstSendSetupProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void deliversTheWholeSetupStream_data();
    void deliversTheWholeSetupStream();
    void failsWithAClearMessage_data();
    void failsWithAClearMessage();
    void aSignalStopsTheSendAfterTheMessageUnderWay_data();
    void aSignalStopsTheSendAfterTheMessageUnderWay();
    void toTheProgramsOwnPortOnlyWithWait_data();
    void toTheProgramsOwnPortOnlyWithWait();
};

// A skip or failure here applies to the whole class, as QTest then runs none of its test
// functions.
void TstSendSetupProcess::initTestCase() {
    if (!Harness::ProgramMidiSystemIsJack())
        QSKIP("The program's MIDI system here is not a JACK server (tools/test.sh starts one)");
    QVERIFY(QFile::exists(Harness::TProgramHome::ProgramPath()));
}

void TstSendSetupProcess::deliversTheWholeSetupStream_data() {
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<bool>("portNamed");
    // Stored as "RevNum" when not empty.
    QTest::addColumn<QString>("revNum");
    QTest::newRow("set-up file to the port named") << true << true << QString();
    // An empty store holds the set-up of a first start.
    QTest::newRow("stored set-up to the stored output") << false << false << QString();
    // The window shows no reverb type then, and none goes out.
    QTest::newRow("stored set-up without a reverb type") << false << false << "-1";
    // The last type is 29, so 30 is the first number past the end. It is expected to act like -1:
    // the type message is left out and the rest goes out.
    QTest::newRow("stored reverb type that does not exist") << false << false << "30";
}

void TstSendSetupProcess::deliversTheWholeSetupStream() {
    QFETCH(bool, fromFile);
    QFETCH(bool, portNamed);
    QFETCH(QString, revNum);
    Harness::TJackReceiver receiver(Prefix() + QStringLiteral("-receiver"));
    QVERIFY(receiver.IsOpen());
    QTRY_VERIFY(Harness::JackPortExists(receiver.Port()));

    TProgramRun program;
    QStringList arguments{QStringLiteral("--send-setup")};
    if (fromFile) {
        SetupFile::Write(program.File(QStringLiteral("first.pultrion")),
                         Harness::FirstStartSetup());
        arguments << program.File(QStringLiteral("first.pultrion"));
    } else {
        arguments << QStringLiteral("-");
    }
    if (portNamed)
        arguments << QStringLiteral("--out") << receiver.Port();
    else
        QVERIFY(program.Store(QStringLiteral("Global/Out"), receiver.Port()));
    if (!revNum.isEmpty())
        QVERIFY(program.Store(QStringLiteral("Global/RevNum"), revNum));

    QVERIFY(program.Run(arguments));
    const QString error = program.Error();
    QVERIFY2(program.ExitCode() == 0, qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("Sending part 17 of 17")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("The whole set-up went out.")), qPrintable(error));

    QStringList expected = Harness::WithoutPauses(Harness::FirstStartSetupStream());
    if (!revNum.isEmpty())
        QCOMPARE(expected.removeAll(QStringLiteral("F0 47 10 42 5D 40 01 30 00 F7")), 1);
    // The command ends once the whole stream has gone out, which takes some 0.5 s on the wire:
    // the last of it arrives in the cycles right after the end.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.Messages().size() >= expected.size(), WentOutDeadlineMs);
    const QString difference = Harness::FirstDifference(receiver.Messages(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TstSendSetupProcess::failsWithAClearMessage_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("error");
    QTest::newRow("file missing") << "absent.pultrion"
                                  << "receiver"
                                  << "pultrion: Cannot open the set-up \"%1\"";
    QTest::newRow("file broken") << "broken.pultrion"
                                 << "receiver"
                                 << "pultrion: Cannot open the set-up \"%1\": it is not readable";
    QTest::newRow("port missing") << "first.pultrion"
                                  << "nobody:in"
                                  << "pultrion: MIDI output device \"nobody:in\" is not available.";
    QTest::newRow("no output stored") << "first.pultrion"
                                      << ""
                                      << "pultrion: No MIDI output is stored; name one with --out.";
    QTest::newRow("FIFO") << "fifo.pultrion"
                          << "receiver"
                          << "pultrion: Cannot open the set-up \"%1\": it is not a regular file.";
    QTest::newRow("endless device")
        << "/dev/zero"
        << "receiver"
        << "pultrion: Cannot open the set-up \"/dev/zero\": it is not a regular file.";
}

void TstSendSetupProcess::failsWithAClearMessage() {
    QFETCH(QString, file);
    QFETCH(QString, port);
    QFETCH(QString, error);
    Harness::TJackReceiver receiver(Prefix() + QStringLiteral("-receiver"));
    QVERIFY(receiver.IsOpen());

    TProgramRun program;
    SetupFile::Write(program.File(QStringLiteral("first.pultrion")), Harness::FirstStartSetup());
    QFile broken(program.File(QStringLiteral("broken.pultrion")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{\"Format\": \"pultrion-setup\", \"Vers");
    broken.close();

    QCOMPARE(::mkfifo(QFile::encodeName(program.File(QStringLiteral("fifo.pultrion"))).constData(),
                      0600),
             0);

    const QString path = file.startsWith(QLatin1Char('/')) ? file : program.File(file);
    QStringList arguments{QStringLiteral("--send-setup"), path};
    if (port == QLatin1String("receiver"))
        arguments << QStringLiteral("--out") << receiver.Port();
    else if (!port.isEmpty())
        arguments << QStringLiteral("--out") << port;
    QVERIFY(program.Run(arguments));
    const QString shown = program.Error();
    QCOMPARE(program.ExitCode(), 1);
    QVERIFY2(shown.contains(error.contains(QStringLiteral("%1")) ? error.arg(path) : error),
             qPrintable(shown));
    QCOMPARE(receiver.Messages(), QStringList());
    // The ALSA library's and RtMidi's own lines, where there is no ALSA sequencer, stay off.
    QVERIFY2(!shown.contains(QStringLiteral("ALSA lib")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("MidiInAlsa")), qPrintable(shown));
}

void TstSendSetupProcess::aSignalStopsTheSendAfterTheMessageUnderWay_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("ignored");
    QTest::newRow("SIGINT") << SIGINT << false;
    QTest::newRow("SIGTERM") << SIGTERM << false;
    QTest::newRow("SIGHUP") << SIGHUP << false;
    QTest::newRow("SIGHUP ignored, as in a background job") << SIGHUP << true;
    QTest::newRow("SIGINT ignored") << SIGINT << true;
}

// Sent once the first messages have arrived, the signal stops the send on a message boundary
// and the program says so; one that the caller ignores leaves the send to go on.
void TstSendSetupProcess::aSignalStopsTheSendAfterTheMessageUnderWay() {
    QFETCH(int, signal);
    QFETCH(bool, ignored);
    Harness::TJackReceiver receiver(Prefix() + QStringLiteral("-receiver"));
    QVERIFY(receiver.IsOpen());
    QTRY_VERIFY(Harness::JackPortExists(receiver.Port()));

    TProgramRun program;
    QVERIFY(program.Store(QStringLiteral("Global/Out"), receiver.Port()));
    program.Start({QStringLiteral("--send-setup"), QStringLiteral("-")}, ignored ? signal : 0);
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.Messages().isEmpty(), SendDeadlineMs);
    QVERIFY(program.Signal(signal));
    QVERIFY(program.Finish());
    QVERIFY(program.EndedNormally());
    const QString error = program.Error();

    const QStringList whole = Harness::WithoutPauses(Harness::FirstStartSetupStream());
    if (ignored) {
        QVERIFY2(program.ExitCode() == 0, qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.Messages().size(), whole.size(), ArrivalDeadlineMs);
        QCOMPARE(receiver.Messages(), whole);
        return;
    }
    QCOMPARE(program.ExitCode(), 128 + signal);
    QVERIFY2(error.endsWith(QStringLiteral(
                 "pultrion: The send was stopped before the whole set-up went out.\n")),
             qPrintable(error));
    // What arrived is the stream's beginning, in whole messages.
    const QStringList arrived = receiver.Messages();
    QVERIFY(arrived.size() < whole.size());
    QCOMPARE(arrived, whole.mid(0, arrived.size()));
}

// The program's own port is there only while the command runs: without --wait nothing could be
// connected to it, so the command refuses; with it, the first program that connects within the
// time gets the whole set-up, and when none does the command fails.
void TstSendSetupProcess::toTheProgramsOwnPortOnlyWithWait_data() {
    QTest::addColumn<QString>("wait");
    QTest::addColumn<bool>("connects");
    // A pattern of what standard error shows.
    QTest::addColumn<QString>("error");
    QTest::newRow("without --wait")
        << QString() << false
        << QRegularExpression::escape(
               "pultrion: \"Pultrion virtual port\" is there only while this command runs: add "
               "--wait SECONDS to wait for a program to connect to it.\n");
    QTest::newRow("nobody connects")
        << "1" << false
        << "\npultrion: No program connected to \\S+:MIDI out within 1 s; nothing was sent\\.\n";
    QTest::newRow("a synthesiser connects")
        << "20" << true << "Sending part 17 of 17\nThe whole set-up went out\\.\n";
}

void TstSendSetupProcess::toTheProgramsOwnPortOnlyWithWait() {
    QFETCH(QString, wait);
    QFETCH(bool, connects);
    QFETCH(QString, error);
    Harness::TJackReceiver receiver(Prefix() + QStringLiteral("-listener"));
    QVERIFY(receiver.IsOpen());

    TProgramRun program;
    SetupFile::Write(program.File(QStringLiteral("first.pultrion")), Harness::FirstStartSetup());
    QStringList arguments{QStringLiteral("--send-setup"), program.File("first.pultrion"),
                          QStringLiteral("--out"), QLatin1String(MidiDevices::MapperName)};
    if (!wait.isEmpty())
        arguments << QStringLiteral("--wait") << wait;
    program.Start(arguments);
    if (!wait.isEmpty()) {
        const std::optional<QString> port = program.AwaitErrorLine(
            QStringLiteral("Waiting up to %1 s for a program to connect to ").arg(wait));
        QVERIFY2(port.has_value(), qPrintable(program.Error()));
        if (connects)
            QVERIFY(Harness::JackConnect(*port, receiver.Port()));
    }
    QVERIFY(program.Finish());
    const QString shown = program.Error();
    QVERIFY2(shown.contains(QRegularExpression(error)), qPrintable(shown));
    QCOMPARE(program.ExitCode(), connects ? 0 : 1);
    if (!connects) {
        QCOMPARE(receiver.Messages(), QStringList());
        return;
    }
    const QStringList expected = Harness::WithoutPauses(Harness::FirstStartSetupStream());
    QTRY_VERIFY_WITH_TIMEOUT(receiver.Messages().size() >= expected.size(), ArrivalDeadlineMs);
    const QString difference = Harness::FirstDifference(receiver.Messages(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstSendSetupProcess>(argc, argv);
}

#include "tst_send_setup_process.moc"
