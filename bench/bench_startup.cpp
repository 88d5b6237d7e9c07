// Times the whole start-up of the built program with its output open on a JACK server: from
// the start of the process until the window is ready, which is when the last message of the
// start-up (the active part sent after the GM mode message) reaches an independent receiver,
// jack_midi_dump. The time is checked against the pacing that the start-up must keep, every
// pause after a parameter number 1 to 2 ms: at most 2.2 ms per pause plus 0.5 s in all, and no
// less than 1 ms per pause. Then the program idles for 10 s, which must cost under 20 ms of
// CPU time, and its peak resident memory must stay under 80 MB.
//
// The program runs as it is started by a user, on a settings folder of its own with "Out"
// stored as the receiver's port. A JACK server must be running (the dummy driver will do);
// the receiver shows a message one JACK period late at most.
#include "platform/RtMidiDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

using TClock = std::chrono::steady_clock;

constexpr double MaxPauseMs = 2.2;
constexpr double MinPauseMs = 1.0;
constexpr double StartUpAllowanceMs = 500;
constexpr int IdleMs = 10000;
constexpr double IdleCpuLimitMs = 20;
constexpr double PeakMemoryLimitMB = 80;
constexpr int ToolDeadlineMs = 5000;
constexpr int StartUpDeadlineMs = 60000;

const QString GmSystemOn = QStringLiteral("F0 7E 7F 09 01 F7");

double Milliseconds(TClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

bool PortExists(const QString &port) {
    QProcess lsp;
    lsp.start(QStringLiteral("jack_lsp"), {});
    if (!lsp.waitForFinished(ToolDeadlineMs))
        return false;
    return QString::fromLocal8Bit(lsp.readAllStandardOutput()).split('\n').contains(port);
}

// Whether the thread runs under a real-time policy: under a real-time JACK server, that is
// the JACK client's process thread.
bool IsRealTime(const QString &taskPath) {
    QFile stat(taskPath + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces; the
    // policy is field 41, the 39th after the name.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 38 && fields.at(38).toInt() != SCHED_OTHER;
}

// CPU time of the threads of the process so far, in milliseconds of running on a CPU: all of
// them, or only the real-time ones.
double CpuMs(qint64 pid, bool realTimeOnly = false) {
    double total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString taskPath = tasks + QLatin1Char('/') + task;
        if (realTimeOnly && !IsRealTime(taskPath))
            continue;
        QFile stat(taskPath + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            total += QString::fromLatin1(stat.readAll()).section(QLatin1Char(' '), 0, 0).toDouble();
    }
    return total / 1e6;
}

// A size field of /proc/<pid>/status, such as "VmHWM", in MB; -1 when it cannot be read.
double StatusMB(qint64 pid, const QByteArray &field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

double PeakResidentMB(qint64 pid) {
    return StatusMB(pid, "VmHWM");
}

// Resident shared memory: under JACK almost all of it is the server's, which every client maps.
double SharedResidentMB(qint64 pid) {
    return StatusMB(pid, "RssShmem");
}

void Idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    qputenv("JACK_NO_START_SERVER", "1");
    const QString client = QStringLiteral("pultrion-bench-startup-%1").arg(getpid());
    {
        const TRtMidiDriver probe({RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK},
                                  (client + QStringLiteral("-probe")).toStdString());
        if (probe.Api() != RtMidi::UNIX_JACK) {
            std::fprintf(stderr, "The program's MIDI system here is not a running JACK server\n");
            return 2;
        }
    }
    const QString programPath =
        QCoreApplication::applicationDirPath() + QStringLiteral("/pultrion");
    if (!QFile::exists(programPath)) {
        std::fprintf(stderr, "%s is not built\n", qPrintable(programPath));
        return 2;
    }

    QProcess dump;
    dump.start(QStringLiteral("stdbuf"), {"-oL", "jack_midi_dump", client});
    const QString port = client + QStringLiteral(":input");
    QElapsedTimer waited;
    waited.start();
    while (!PortExists(port) && waited.elapsed() < ToolDeadlineMs)
        QThread::msleep(20);
    if (!PortExists(port)) {
        std::fprintf(stderr, "jack_midi_dump did not come up\n");
        return 2;
    }

    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    QDir().mkpath(config + QStringLiteral("/Zorvek"));
    {
        QSettings planted(config + QStringLiteral("/Zorvek/Pultrion.conf"), QSettings::IniFormat);
        planted.setValue(QStringLiteral("Global/Out"), port);
        planted.setValue(QStringLiteral("About/First start"), QStringLiteral("0"));
    }

    // Parameter numbers end with their data entry, controller 6; each is followed by a pause.
    const QRegularExpression line(QStringLiteral("^\\s*\\d+:((?: [0-9a-f]{2})+)(?: |$)"));
    const QRegularExpression dataEntry(QStringLiteral("^B[0-9A-F] 06 "));
    const QRegularExpression portamentoTime(QStringLiteral("^B[0-9A-F] 05 "));
    QByteArray pending;
    int messages = 0;
    int pauses = 0;
    bool gmModeSeen = false;
    bool ready = false;
    TClock::time_point firstAt{};
    TClock::time_point readyAt{};
    QObject::connect(&dump, &QProcess::readyReadStandardOutput, [&] {
        pending += dump.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString text = QString::fromLocal8Bit(pending.left(end));
            pending.remove(0, end + 1);
            const auto match = line.match(text);
            if (!match.hasMatch() || ready)
                continue;
            const QString message = match.captured(1).trimmed().toUpper();
            if (messages++ == 0)
                firstAt = TClock::now();
            pauses += dataEntry.match(message).hasMatch();
            if (message == GmSystemOn)
                gmModeSeen = true;
            // The active part after the GM mode message is a melodic part (the stored set-up
            // is the defaults), and its last message is its portamento time.
            else if (gmModeSeen && portamentoTime.match(message).hasMatch()) {
                ready = true;
                readyAt = TClock::now();
            }
        }
    });

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    const auto start = TClock::now();
    program.start(programPath, {});
    if (!program.waitForStarted()) {
        std::fprintf(stderr, "%s did not start\n", qPrintable(programPath));
        return 2;
    }
    const qint64 pid = program.processId();

    while (!ready && program.state() == QProcess::Running &&
           Milliseconds(TClock::now() - start) < StartUpDeadlineMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (!ready) {
        std::fprintf(stderr, "the start-up did not finish (%d messages seen)\n", messages);
        program.kill();
        program.waitForFinished();
        return 1;
    }
    const double startUpMs = Milliseconds(readyAt - start);
    const double startUpCpuMs = CpuMs(pid);

    // The receiver is a bare JACK client on the same server: what it costs is what any JACK
    // client costs there.
    const qint64 receiver = dump.processId();
    const double receiverCpuStartMs = CpuMs(receiver);
    const double realTimeCpuStartMs = CpuMs(pid, true);
    Idle(IdleMs);
    const double idleCpuMs = CpuMs(pid) - startUpCpuMs;
    const double realTimeIdleCpuMs = CpuMs(pid, true) - realTimeCpuStartMs;
    const double receiverIdleCpuMs = CpuMs(receiver) - receiverCpuStartMs;
    const double peakMB = PeakResidentMB(pid);
    const double sharedMB = SharedResidentMB(pid);
    const double receiverPeakMB = PeakResidentMB(receiver);

    const auto stopAt = TClock::now();
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    program.waitForFinished(ToolDeadlineMs);
    const double stopMs = Milliseconds(TClock::now() - stopAt);
    dump.terminate();
    dump.waitForFinished(ToolDeadlineMs);

    const double budgetMs = pauses * MaxPauseMs + StartUpAllowanceMs;
    const double floorMs = pauses * MinPauseMs;
    const bool startUpOk = startUpMs <= budgetMs && startUpMs >= floorMs;
    const bool idleOk = idleCpuMs < IdleCpuLimitMs;
    const bool memoryOk = peakMB > 0 && peakMB < PeakMemoryLimitMB;
    std::printf("start-up: %d messages, %d pauses, ready after %.0f ms (pacing floor %.0f ms, "
                "budget %.0f ms = %d x %.1f ms + %.0f ms): %s\n",
                messages, pauses, startUpMs, floorMs, budgetMs, pauses, MaxPauseMs,
                StartUpAllowanceMs, startUpOk ? "ok" : "FAILED");
    std::printf("first message after %.0f ms, the stream took %.0f ms; start-up CPU %.0f ms\n",
                Milliseconds(firstAt - start), Milliseconds(readyAt - firstAt), startUpCpuMs);
    std::printf("idle %d s: %.1f ms CPU (limit %.0f ms): %s; a bare JACK client: %.1f ms\n",
                IdleMs / 1000, idleCpuMs, IdleCpuLimitMs, idleOk ? "ok" : "FAILED",
                receiverIdleCpuMs);
    std::printf("of the idle CPU, %.1f ms ran on real-time threads (the JACK client's process "
                "thread, under a real-time server): %.1f ms on the others\n",
                realTimeIdleCpuMs, idleCpuMs - realTimeIdleCpuMs);
    std::printf("peak resident memory: %.1f MB (limit %.0f MB): %s; a bare JACK client: %.1f MB\n",
                peakMB, PeakMemoryLimitMB, memoryOk ? "ok" : "FAILED", receiverPeakMB);
    std::printf("of the peak, %.1f MB is resident shared memory (the JACK server's, mapped into "
                "every client): %.1f MB is the program's own\n",
                sharedMB, peakMB - sharedMB);
    std::printf("SIGTERM: the program stored everything and ended with %d after %.0f ms\n",
                program.exitCode(), stopMs);
    return startUpOk && idleOk && memoryOk && program.exitCode() == 0 ? 0 : 1;
}
