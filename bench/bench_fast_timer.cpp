// Runs the activity LEDs' 10 ms countdown on a fast timer for 10 s of steady MIDI activity and
// reports the tick rate and the CPU time; then checks that 10 s with the timer idle cost under
// 10 ms of CPU time, so that no thread wakes without an armed event.
#include "bench/BenchTools.h"
#include "controls/FastTime.h"
#include "harness/ProcessCpu.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using TClock = std::chrono::steady_clock;

constexpr int ActivityMilliseconds = 10000;
constexpr int IdleMilliseconds = 10000;
// At 25 ms apart, two or three ticks of 10 ms pass between messages, so a countdown of 10 ticks
// (about 100 ms) stays above zero during steady activity. Keep this spacing well below the
// countdown: the first event loop is ended by a tick that comes after the activity.
constexpr int MessageEveryMilliseconds = 25;
constexpr int CountdownTicks = 10;
constexpr std::uint16_t TickMilliseconds = 10;
constexpr double IdleCpuLimitMilliseconds = 10;
constexpr double MsPerSecond = 1000;

double CpuMs() {
    return Harness::ProcessCpuSeconds() * MsPerSecond;
}

// Context switches of every thread of the process: each wake of a sleeping thread adds one.
long ContextSwitches() {
    long total = 0;
    // One directory per thread alive at this moment; the difference of two calls tells of wakes
    // only as long as the same threads live on.
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        // A thread can end between the listing and the open; it then adds nothing.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLong();
        }
    }
    return total;
}

double Milliseconds(TClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);

    TFastTimer ftLED;
    // Off until the first message, so no tick comes in the first 25 ms.
    ftLED.SetEnabled(false);
    ftLED.SetInterval(TickMilliseconds);

    int inCount = 0;
    int outCount = 0;
    long ticks = 0;
    double longestGap = 0;
    TClock::time_point lastTick{};
    TClock::time_point countdownEnd{};
    bool activity = true;

    ftLED.SetOnTimer([&](QObject *) {
        const auto now = TClock::now();
        // The first tick has no predecessor, and the ticks that run the countdown out after the
        // last message are left out.
        if (ticks > 0 && activity)
            longestGap = std::max(longestGap, Milliseconds(now - lastTick));
        lastTick = now;
        ++ticks;
        --inCount;
        --outCount;
        // Set to 10 by a message, both counts reach 0 on the tenth tick without a new one, and the
        // timer switches itself off.
        ftLED.SetEnabled(inCount > 0 || outCount > 0);
        // During activity a finished countdown only stops the timer until the next message;
        // afterwards it ends the event loop.
        if (!ftLED.Enabled() && !activity) {
            countdownEnd = now;
            QCoreApplication::quit();
        }
    });

    // A MIDI message passed through: both LEDs light and the countdown starts again.
    QTimer messages;
    messages.setTimerType(Qt::PreciseTimer);
    QObject::connect(&messages, &QTimer::timeout, [&] {
        inCount = CountdownTicks;
        outCount = CountdownTicks;
        ftLED.SetEnabled(true);
    });
    QTimer::singleShot(ActivityMilliseconds, Qt::PreciseTimer, &app, [&] {
        // No message may restart the countdown from here on; the ticks still due run it out and
        // then quit.
        messages.stop();
        activity = false;
    });

    const auto start = TClock::now();
    const double cpuStart = CpuMs();
    messages.start(MessageEveryMilliseconds);
    app.exec();
    const double activeWall = Milliseconds(countdownEnd - start);
    const double activeCpu = CpuMs() - cpuStart;
    std::printf("activity: %ld ticks in %.0f ms, %.1f ticks per second, longest gap %.2f ms "
                "(interval %u ms), CPU %.1f ms (%.2f %% of wall)\n",
                ticks, activeWall, ticks * 1000.0 / activeWall, longestGap, TickMilliseconds,
                activeCpu, 100 * activeCpu / activeWall);

    const long idleTicksBefore = ticks;
    // Taken before the CPU reading, and read again after it at the end, so that the walk through
    // /proc is not charged to the idle time.
    const long switchesBefore = ContextSwitches();
    const double idleCpuStart = CpuMs();
    QTimer::singleShot(IdleMilliseconds, Qt::PreciseTimer, &app, &QCoreApplication::quit);
    app.exec();
    const double idleCpu = CpuMs() - idleCpuStart;
    const long idleSwitches = ContextSwitches() - switchesBefore;
    // A stray tick would also quit the idle loop early, which the unchanged tick count rules out.
    // The context switches and the activity figures are only reported.
    const bool ok =
        idleCpu < IdleCpuLimitMilliseconds && ticks == idleTicksBefore && ftLED.ArmedEvents() == 0;
    std::printf("idle: %d ms, CPU %.2f ms (limit %.0f ms), %ld context switches of all threads "
                "(the main thread's own end-of-idle timer included), %ld ticks, %zu events "
                "armed: %s\n",
                IdleMilliseconds, idleCpu, IdleCpuLimitMilliseconds, idleSwitches,
                ticks - idleTicksBefore, ftLED.ArmedEvents(), Bench::Verdict(ok));
    return ok ? 0 : 1;
}
