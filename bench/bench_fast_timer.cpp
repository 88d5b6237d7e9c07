// Runs the activity LEDs' 10 ms countdown on a fast timer for 10 s of steady MIDI activity.
// Targets of the activity: at least 90 % of the ticks that the interval gives, no gap between
// two ticks longer than three intervals, the countdown over within its ten ticks and a margin
// after the last message, and the CPU time per tick at most 4 x that of a reference measured in
// the same run, a Qt precise timer of the same interval ticking for as long. Then 10 s with the
// timer idle must cost under 10 ms of CPU time, so that no thread wakes without an armed event.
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
constexpr int MessageEveryMilliseconds = 25;
constexpr int CountdownTicks = 10;
constexpr std::uint16_t TickMilliseconds = 10;
constexpr double IdleCpuLimitMilliseconds = 10;
constexpr double TickRateShareNeeded = 0.9;
constexpr double LongestGapIntervals = 3;
constexpr double CountdownMarginMilliseconds = 50;
constexpr double CpuPerTickRatioLimit = 4;
constexpr int EndDeadlineMilliseconds = 5000;
constexpr double MsPerSecond = 1000;

double CpuMs() {
    return Harness::ProcessCpuSeconds() * MsPerSecond;
}

// Context switches of every thread of the process: each wake of a sleeping thread adds one.
long ContextSwitches() {
    long total = 0;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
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

// The reference: a repeating Qt precise timer of the same interval for the activity's length;
// its CPU time per tick in ms.
double ReferenceCpuPerTickMs(QCoreApplication &app, long &ticks) {
    QTimer reference;
    reference.setTimerType(Qt::PreciseTimer);
    ticks = 0;
    QObject::connect(&reference, &QTimer::timeout, [&] { ++ticks; });
    QTimer::singleShot(ActivityMilliseconds, Qt::PreciseTimer, &app, &QCoreApplication::quit);
    const double cpuStart = CpuMs();
    reference.start(TickMilliseconds);
    app.exec();
    const double cpu = CpuMs() - cpuStart;
    return ticks > 0 ? cpu / static_cast<double>(ticks) : 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    long referenceTicks = 0;
    const double referenceCpuPerTick = ReferenceCpuPerTickMs(app, referenceTicks);

    TFastTimer ftLED;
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
        if (ticks > 0 && activity)
            longestGap = std::max(longestGap, Milliseconds(now - lastTick));
        lastTick = now;
        ++ticks;
        --inCount;
        --outCount;
        ftLED.SetEnabled(inCount > 0 || outCount > 0);
        if (!ftLED.Enabled() && !activity) {
            countdownEnd = now;
            QCoreApplication::quit();
        }
    });

    // A MIDI message passed through: both LEDs light and the countdown starts again.
    QTimer messages;
    messages.setTimerType(Qt::PreciseTimer);
    TClock::time_point lastMessage{};
    QObject::connect(&messages, &QTimer::timeout, [&] {
        lastMessage = TClock::now();
        inCount = CountdownTicks;
        outCount = CountdownTicks;
        ftLED.SetEnabled(true);
    });
    QTimer::singleShot(ActivityMilliseconds, Qt::PreciseTimer, &app, [&] {
        messages.stop();
        activity = false;
    });

    // A countdown that never ends must not hold the benchmark.
    QTimer endDeadline;
    endDeadline.setSingleShot(true);
    QObject::connect(&endDeadline, &QTimer::timeout, &app, &QCoreApplication::quit);
    endDeadline.start(ActivityMilliseconds + EndDeadlineMilliseconds);
    const auto start = TClock::now();
    const double cpuStart = CpuMs();
    messages.start(MessageEveryMilliseconds);
    app.exec();
    endDeadline.stop();
    const bool countdownEnded = countdownEnd != TClock::time_point{};
    const double activeWall = Milliseconds((countdownEnded ? countdownEnd : TClock::now()) - start);
    const double activeCpu = CpuMs() - cpuStart;
    const double tickRate = ticks * MsPerSecond / activeWall;
    const double nominalRate = MsPerSecond / TickMilliseconds;
    const double cpuPerTick = ticks > 0 ? activeCpu / static_cast<double>(ticks) : -1;
    const double countdownMs = countdownEnded ? Milliseconds(countdownEnd - lastMessage) : -1;
    const double countdownLimitMs = CountdownTicks * TickMilliseconds + CountdownMarginMilliseconds;
    const bool rateOk = tickRate >= TickRateShareNeeded * nominalRate;
    const bool gapOk = ticks > 1 && longestGap <= LongestGapIntervals * TickMilliseconds;
    const bool countdownOk = countdownEnded && countdownMs <= countdownLimitMs;
    const bool cpuOk = Bench::WithinRatio(cpuPerTick, referenceCpuPerTick, CpuPerTickRatioLimit);
    std::printf("activity: %ld ticks in %.0f ms, %.1f ticks per second (at least %.0f %% of "
                "%.0f): %s\n",
                ticks, activeWall, tickRate, 100 * TickRateShareNeeded, nominalRate,
                Bench::Verdict(rateOk));
    std::printf("activity: longest gap %.2f ms (at most %.0f x the interval of %u ms): %s\n",
                longestGap, LongestGapIntervals, TickMilliseconds, Bench::Verdict(gapOk));
    std::printf("activity: the countdown %s %.0f ms after the last message (at most %.0f ms): "
                "%s\n",
                countdownEnded ? "ended" : "had not ended", countdownMs, countdownLimitMs,
                Bench::Verdict(countdownOk));
    std::printf("activity: CPU %.1f ms (%.2f %% of wall), %.4f ms a tick; a Qt precise timer "
                "of the same interval %.4f ms a tick over %ld ticks; ratio %.2f (limit %.1f): "
                "%s\n",
                activeCpu, 100 * activeCpu / activeWall, cpuPerTick, referenceCpuPerTick,
                referenceTicks, Bench::Ratio(cpuPerTick, referenceCpuPerTick), CpuPerTickRatioLimit,
                Bench::Verdict(cpuOk));
    const bool activityOk = rateOk && gapOk && countdownOk && cpuOk;

    const long idleTicksBefore = ticks;
    const long switchesBefore = ContextSwitches();
    const double idleCpuStart = CpuMs();
    QTimer::singleShot(IdleMilliseconds, Qt::PreciseTimer, &app, &QCoreApplication::quit);
    app.exec();
    const double idleCpu = CpuMs() - idleCpuStart;
    const long idleSwitches = ContextSwitches() - switchesBefore;
    const bool idleOk =
        idleCpu < IdleCpuLimitMilliseconds && ticks == idleTicksBefore && ftLED.ArmedEvents() == 0;
    std::printf("idle: %d ms, CPU %.2f ms (limit %.0f ms), %ld context switches of all threads "
                "(the main thread's own end-of-idle timer included), %ld ticks, %zu events "
                "armed: %s\n",
                IdleMilliseconds, idleCpu, IdleCpuLimitMilliseconds, idleSwitches,
                ticks - idleTicksBefore, ftLED.ArmedEvents(), Bench::Verdict(idleOk));
    return activityOk && idleOk ? 0 : 1;
}
