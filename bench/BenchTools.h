#pragma once

#include "harness/JackPeerProcess.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <memory>

// What the benchmarks that run the built program share: reading a process's CPU time and
// memory from /proc, ending processes, helper programs that tell when they are ready, and the
// verdict of a target.
namespace Bench {

// The time that all threads of a process have run on a CPU so far, in seconds (the
// scheduler's own count, to the nanosecond; a thread that has ended no longer counts).
double CpuSeconds(qint64 pid);
// A size field of /proc/<pid>/status, such as "VmRSS" or "VmHWM", in MB; -1 when it cannot
// be read.
double StatusMB(qint64 pid, const char *field);
// Resident memory that is the process's own: VmRSS without the shared memory that it maps
// (a JACK server's shared memory is mapped into every client).
double OwnMB(qint64 pid);

// Sends SIGTERM and waits up to the deadline for the process to end; the milliseconds that
// took, or -1 when it did not end (it is killed then).
double TerminateMs(QProcess &process, int deadlineMs);
// Whether the process ended by itself with exit code 0.
bool EndedCleanly(const QProcess &process);

// Starts a helper program and waits up to the deadline for it to print "ready".
bool StartHelper(QProcess &helper, const QString &program, const QStringList &arguments,
                 int deadlineMs);
// A helper ends when its standard input closes.
void StopHelper(QProcess &helper, int deadlineMs);

// Whether a measured figure is at most limit times its reference; a figure that could not be
// read, or a reference that measured nothing, misses the target.
bool WithinRatio(double measured, double reference, double limit);
// measured / reference, 0 for a reference that measured nothing.
double Ratio(double measured, double reference);
const char *Verdict(bool met);

// A target's verdict: "not judged" when what it is measured against failed, or when the
// measurement itself was spoiled (the server lost cycles).
struct TTarget {
    bool Judged;
    bool Met;

    const char *Text() const { return Judged ? Verdict(Met) : "not judged"; }
};

// 1 when a judged target was missed; else 2 when one could not be judged, as the run then
// says nothing of it; else 0.
int ExitCode(std::initializer_list<TTarget> targets);

// A JACK server with the dummy driver of the benchmark's own, real-time where that is allowed,
// with what it says in a log file; terminated when the object goes, or when the benchmark's
// process ends in any other way. The benchmark sets JACK_DEFAULT_SERVER to its name once it
// runs.
class TJackServer {
public:
    TJackServer(const QString &name, const QString &log, int periodFrames, int sampleRate);
    ~TJackServer();
    TJackServer(const TJackServer &) = delete;
    TJackServer &operator=(const TJackServer &) = delete;

    // Starts it and waits until it runs; on failure its log is written to standard error.
    bool Start();
    bool RealTime() const { return m_realTime; }
    // How many cycles the server has lost so far (its log's "XRun" lines); -1 when the log
    // cannot be read.
    int Xruns() const;

private:
    QString m_name;
    QString m_log;
    int m_periodFrames;
    int m_sampleRate;
    bool m_realTime = false;
    QProcess m_process;
};

// Runs the event loop until done() holds or the deadline has passed, looking every few
// milliseconds on a precise timer; whether it holds.
bool WaitFor(const std::function<bool()> &done, int deadlineMs);

// A JACK server of the benchmark's own, the default server of the process from then on, with a
// receiver of our own in a process of its own on it.
class TJackBenchRig {
public:
    // prefix names the server and the receiver.
    TJackBenchRig(const QString &prefix, int periodFrames, int sampleRate);

    // Starts the server and then the receiver; on failure says which did not come up on
    // standard error.
    bool Start();
    TJackServer &Server() { return m_server; }
    Harness::TJackPeerProcess &Receiver() { return *m_receiver; }

private:
    QString m_prefix;
    QTemporaryDir m_scratch;
    TJackServer m_server;
    std::unique_ptr<Harness::TJackPeerProcess> m_receiver;
};

} // namespace Bench
