#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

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

} // namespace Bench
