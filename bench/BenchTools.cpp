/*
 * Measures running processes through /proc, starts and ends child processes within deadlines, and
 * turns measured figures into verdicts and an exit code. A figure that could not be read travels
 * as -1 from StatusMB through OwnMB to WithinRatio, which counts it as a miss. TJackBenchRig ties
 * the pieces together: it starts a TJackServer, points the process's environment at it, and only
 * then creates the receiver. WaitFor keeps Qt events flowing while it waits, whereas the process
 * helpers block on QProcess.
 */
#include "bench/BenchTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>

#include <signal.h>
#include <sys/prctl.h>

#include <cstdio>

namespace Bench {

namespace {
constexpr int ReadPollMs = 100;
constexpr int WaitPollMs = 5;
constexpr double KiBPerMiB = 1024;
constexpr double NanosecondsPerSecond = 1e9;
constexpr double NanosecondsPerMillisecond = 1e6;
constexpr int ServerDeadlineMs = 5000;
} // namespace

// Adds up the first field of each thread's schedstat, which counts nanoseconds: 1500000000 gives
// 1.5 s. A thread that ends between the listing and the open is skipped, and a process that is
// gone gives 0, not -1.
double CpuSeconds(qint64 pid) {
    double total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            total += schedstat.readAll().split(' ').value(0).toDouble() / NanosecondsPerSecond;
    }
    return total;
}

double StatusMB(qint64 pid, const char *field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the whole field name match, not just its beginning. A line "VmRSS:   20480
    // kB" is cut to "20480 kB", and 20480 / 1024 gives 20.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / KiBPerMiB;
    return -1;
}

double OwnMB(qint64 pid) {
    const double resident = StatusMB(pid, "VmRSS");
    const double shared = StatusMB(pid, "RssShmem");
    // Without the check, two failed reads would give -1 - (-1) = 0, which looks like a real
    // figure.
    return resident < 0 || shared < 0 ? -1 : resident - shared;
}

double TerminateMs(QProcess &process, int deadlineMs) {
    QElapsedTimer ending;
    ending.start();
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(deadlineMs)) {
        process.kill();
        process.waitForFinished(deadlineMs);
        return -1;
    }
    return static_cast<double>(ending.nsecsElapsed()) / NanosecondsPerMillisecond;
}

bool EndedCleanly(const QProcess &process) {
    // The exit code means something only after a normal exit, so a process that a signal killed
    // fails here whatever its code.
    return process.state() == QProcess::NotRunning &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool StartHelper(QProcess &helper, const QString &program, const QStringList &arguments,
                 int deadlineMs) {
    // Only standard error is passed on; standard output stays readable here, where "ready" is
    // looked for.
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(program, arguments);
    if (!helper.waitForStarted(deadlineMs))
        return false;
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    // The output is gathered because "ready" may arrive split over two reads. The deadline starts
    // afresh after the start, so the call can take about twice deadlineMs.
    while (!output.contains("ready") && waited.elapsed() < deadlineMs &&
           helper.state() == QProcess::Running) {
        helper.waitForReadyRead(ReadPollMs);
        output += helper.readAllStandardOutput();
    }
    return output.contains("ready");
}

void StopHelper(QProcess &helper, int deadlineMs) {
    helper.closeWriteChannel();
    if (!helper.waitForFinished(deadlineMs)) {
        helper.kill();
        helper.waitForFinished(deadlineMs);
    }
}

bool WithinRatio(double measured, double reference, double limit) {
    return reference > 0 && measured >= 0 && measured <= limit * reference;
}

double Ratio(double measured, double reference) {
    return reference > 0 ? measured / reference : 0;
}

const char *Verdict(bool met) {
    return met ? "ok" : "FAILED";
}

int ExitCode(std::initializer_list<TTarget> targets) {
    const auto missed = [](const TTarget &target) { return target.Judged && !target.Met; };
    const auto unjudged = [](const TTarget &target) { return !target.Judged; };
    // A miss outranks a target that was not judged: with one of each the result is 1.
    if (std::any_of(targets.begin(), targets.end(), missed))
        return 1;
    return std::any_of(targets.begin(), targets.end(), unjudged) ? 2 : 0;
}

TJackServer::TJackServer(const QString &name, const QString &log, int periodFrames, int sampleRate)
    : m_name(name), m_log(log), m_periodFrames(periodFrames), m_sampleRate(sampleRate) {}

TJackServer::~TJackServer() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(ServerDeadlineMs))
        m_process.kill();
    m_process.waitForFinished(ServerDeadlineMs);
}

bool TJackServer::Start() {
    // A benchmark that is killed takes its server with it: the list of servers is short.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Real-time is tried first; when that server does not come up, the same QProcess is used again
    // without it.
    for (const char *mode : {"--realtime", "--no-realtime"}) {
        // Appending keeps the first attempt's messages in the log when the second one starts.
        m_process.setStandardOutputFile(m_log, QIODevice::Append);
        m_process.setStandardErrorFile(m_log, QIODevice::Append);
        m_process.start(QStringLiteral("jackd"),
                        {mode, "-n", m_name, "-d", "dummy", "-r", QString::number(m_sampleRate),
                         "-p", QString::number(m_periodFrames)});
        if (!m_process.waitForStarted(ServerDeadlineMs))
            continue;
        QProcess wait;
        wait.start(QStringLiteral("jack_wait"), {"-s", m_name, "-w", "-t", "5"});
        // The wait of 10 s outlasts jack_wait's own limit of 5 s, so its exit code normally
        // decides.
        if (wait.waitForFinished(2 * ServerDeadlineMs) && wait.exitCode() == 0 &&
            m_process.state() == QProcess::Running) {
            m_realTime = QByteArray(mode) == "--realtime";
            return true;
        }
        m_process.kill();
        // The killed server must be gone before m_process can be started again.
        m_process.waitForFinished(ServerDeadlineMs);
    }
    QFile log(m_log);
    if (log.open(QIODevice::ReadOnly))
        std::fprintf(stderr, "%s\n", log.readAll().constData());
    return false;
}

int TJackServer::Xruns() const {
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(file.readAll().count("XRun"));
}

bool WaitFor(const std::function<bool()> &done, int deadlineMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        // done() is asked before the clock, so a condition that comes true during the last pass
        // still counts.
        if (waited.elapsed() > deadlineMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(WaitPollMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// m_scratch is declared before m_server, so the folder exists when the log's path is formed and
// outlives the server on destruction.
TJackBenchRig::TJackBenchRig(const QString &prefix, int periodFrames, int sampleRate)
    : m_prefix(prefix),
      m_server(prefix + QStringLiteral("-server"), m_scratch.filePath(QStringLiteral("jackd.log")),
               periodFrames, sampleRate) {}

bool TJackBenchRig::Start() {
    qputenv("JACK_NO_START_SERVER", "1");
    if (!m_server.Start()) {
        std::fprintf(stderr, "the benchmark's JACK server did not start\n");
        return false;
    }
    // Set before the receiver is created, since a child process inherits the environment as it is
    // at its start.
    qputenv("JACK_DEFAULT_SERVER", (m_prefix + QStringLiteral("-server")).toLocal8Bit());
    m_receiver = std::make_unique<Harness::TJackPeerProcess>(
        Harness::TJackPeerProcess::TRole::Receiver, m_prefix + QStringLiteral("-receiver"));
    if (!m_receiver->IsReady()) {
        std::fprintf(stderr, "the receiver did not come up on the benchmark's JACK server\n");
        return false;
    }
    return true;
}

} // namespace Bench
