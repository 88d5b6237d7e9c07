// Runs the activity LEDs' 10 ms countdown for 10 s of steady MIDI activity (a message every
// 25 ms, each lighting both LEDs for ten ticks), twice in the same run: first on a reference, a
// single-shot Qt precise timer armed the same way (arming an armed timer changes nothing), then
// on the fast timer. The reference does the same work on the toolkit's own timer, so what the
// two runs differ by is what the fast timer's thread and its posted ticks cost.
//
// Targets of the activity: CPU time at most 3 x the reference's; ticks between 0.9 and 1.1 x
// the reference's; no gap between two ticks longer than three intervals; the LEDs dark at least
// nine and at most ten ticks and a margin after the last message. Then 10 s with the fast timer
// idle must cost under 10 ms of CPU time, with no tick and no event armed, so that no thread
// wakes without an armed event.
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
#include <functional>

namespace {

using TClock = std::chrono::steady_clock;

constexpr int ActivityMilliseconds = 10000;
constexpr int IdleMilliseconds = 10000;
constexpr int MessageEveryMilliseconds = 25;
constexpr int CountdownTicks = 10;
constexpr std::uint16_t TickMilliseconds = 10;
constexpr double IdleCpuLimitMilliseconds = 10;
constexpr double CpuRatioLimit = 3;
constexpr double TickRatioLowest = 0.9;
constexpr double TickRatioHighest = 1.1;
constexpr double LongestGapIntervals = 3;
constexpr double CountdownMarginMilliseconds = 50;
constexpr int EndDeadlineMilliseconds = 5000;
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

// The timer that counts the LEDs down, as the activity drives it: a tick disarms it before its
// handler runs, and arming an armed timer changes nothing.
struct TCountdownTimer {
    std::function<void(bool)> SetEnabled;
    std::function<bool()> Enabled;
    std::function<void(std::function<void()>)> SetOnTick;
};

// What one activity measured.
struct TActivity {
    long Ticks = 0;
    // From the first message to the end of the countdown (or to the deadline).
    double WallMs = 0;
    double CpuMs = 0;
    // Of every thread: what the two timers differ by in wakes.
    long ContextSwitches = 0;
    double LongestGapMs = 0;
    // From the last message to the tick that switched both LEDs off; -1 when none did.
    double CountdownMs = -1;
};

TActivity RunActivity(QCoreApplication &app, const TCountdownTimer &timer) {
    TActivity activity;
    int inCount = 0;
    int outCount = 0;
    bool messagesComing = true;
    TClock::time_point lastTick{};
    TClock::time_point lastMessage{};
    TClock::time_point countdownEnd{};
    timer.SetOnTick([&] {
        const auto now = TClock::now();
        if (activity.Ticks > 0 && messagesComing)
            activity.LongestGapMs = std::max(activity.LongestGapMs, Milliseconds(now - lastTick));
        lastTick = now;
        ++activity.Ticks;
        --inCount;
        --outCount;
        timer.SetEnabled(inCount > 0 || outCount > 0);
        if (!timer.Enabled() && !messagesComing) {
            countdownEnd = now;
            QCoreApplication::quit();
        }
    });

    // A MIDI message passed through: both LEDs light and the countdown starts again.
    QTimer messages;
    messages.setTimerType(Qt::PreciseTimer);
    QObject::connect(&messages, &QTimer::timeout, [&] {
        lastMessage = TClock::now();
        inCount = CountdownTicks;
        outCount = CountdownTicks;
        timer.SetEnabled(true);
    });
    QTimer activityEnd;
    activityEnd.setSingleShot(true);
    activityEnd.setTimerType(Qt::PreciseTimer);
    QObject::connect(&activityEnd, &QTimer::timeout, [&] {
        messages.stop();
        messagesComing = false;
    });
    // A countdown that never ends must not hold the benchmark.
    QTimer endDeadline;
    endDeadline.setSingleShot(true);
    QObject::connect(&endDeadline, &QTimer::timeout, &app, &QCoreApplication::quit);

    const auto start = TClock::now();
    const double cpuStart = CpuMs();
    const long switchesStart = ContextSwitches();
    endDeadline.start(ActivityMilliseconds + EndDeadlineMilliseconds);
    activityEnd.start(ActivityMilliseconds);
    messages.start(MessageEveryMilliseconds);
    app.exec();
    activity.CpuMs = CpuMs() - cpuStart;
    activity.ContextSwitches = ContextSwitches() - switchesStart;
    const bool ended = countdownEnd != TClock::time_point{};
    activity.WallMs = Milliseconds((ended ? countdownEnd : TClock::now()) - start);
    if (ended)
        activity.CountdownMs = Milliseconds(countdownEnd - lastMessage);
    timer.SetOnTick({});
    timer.SetEnabled(false);
    return activity;
}

double TicksPerSecond(const TActivity &activity) {
    return activity.WallMs > 0 ? activity.Ticks * MsPerSecond / activity.WallMs : 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);

    QTimer qtTimer;
    qtTimer.setSingleShot(true);
    qtTimer.setTimerType(Qt::PreciseTimer);
    qtTimer.setInterval(TickMilliseconds);
    std::function<void()> qtTick;
    QObject::connect(&qtTimer, &QTimer::timeout, [&] {
        if (qtTick)
            qtTick();
    });
    const TActivity reference =
        RunActivity(app, {[&](bool enabled) {
                              if (!enabled)
                                  qtTimer.stop();
                              else if (!qtTimer.isActive())
                                  qtTimer.start();
                          },
                          [&] { return qtTimer.isActive(); },
                          [&](std::function<void()> onTick) { qtTick = std::move(onTick); }});

    TFastTimer ftLED;
    ftLED.SetEnabled(false);
    ftLED.SetInterval(TickMilliseconds);
    long fastTicks = 0;
    std::function<void()> fastTick;
    ftLED.SetOnTimer([&](QObject *) {
        ++fastTicks;
        if (fastTick)
            fastTick();
    });
    const TActivity fast = RunActivity(
        app, {[&](bool enabled) { ftLED.SetEnabled(enabled); }, [&] { return ftLED.Enabled(); },
              [&](std::function<void()> onTick) { fastTick = std::move(onTick); }});

    const double tickRatio = Bench::Ratio(TicksPerSecond(fast), TicksPerSecond(reference));
    const double countdownLowestMs = (CountdownTicks - 1) * TickMilliseconds;
    const double countdownHighestMs =
        CountdownTicks * TickMilliseconds + CountdownMarginMilliseconds;
    const bool cpuOk = Bench::WithinRatio(fast.CpuMs, reference.CpuMs, CpuRatioLimit);
    const bool ticksOk = tickRatio >= TickRatioLowest && tickRatio <= TickRatioHighest;
    const bool gapOk =
        fast.Ticks > 1 && fast.LongestGapMs <= LongestGapIntervals * TickMilliseconds;
    const bool countdownOk =
        fast.CountdownMs >= countdownLowestMs && fast.CountdownMs <= countdownHighestMs;
    std::printf("activity, %d ms with a message every %d ms, on the fast timer and on a "
                "single-shot Qt precise timer of %u ms (the reference):\n",
                ActivityMilliseconds, MessageEveryMilliseconds, TickMilliseconds);
    std::printf("  CPU %.1f ms against %.1f ms, ratio %.2f (limit %.1f), with %ld context "
                "switches against %ld: %s\n",
                fast.CpuMs, reference.CpuMs, Bench::Ratio(fast.CpuMs, reference.CpuMs),
                CpuRatioLimit, fast.ContextSwitches, reference.ContextSwitches,
                Bench::Verdict(cpuOk));
    std::printf("  %ld ticks in %.0f ms (%.1f a second) against %ld in %.0f ms (%.1f a second), "
                "ratio %.3f (from %.1f to %.1f): %s\n",
                fast.Ticks, fast.WallMs, TicksPerSecond(fast), reference.Ticks, reference.WallMs,
                TicksPerSecond(reference), tickRatio, TickRatioLowest, TickRatioHighest,
                Bench::Verdict(ticksOk));
    std::printf("  longest gap %.2f ms against %.2f ms (at most %.0f x the interval): %s\n",
                fast.LongestGapMs, reference.LongestGapMs, LongestGapIntervals,
                Bench::Verdict(gapOk));
    std::printf("  the LEDs dark %.0f ms after the last message against %.0f ms (from %.0f to "
                "%.0f ms; -1: never): %s\n",
                fast.CountdownMs, reference.CountdownMs, countdownLowestMs, countdownHighestMs,
                Bench::Verdict(countdownOk));
    const bool activityOk = cpuOk && ticksOk && gapOk && countdownOk;

    const long idleTicksBefore = fastTicks;
    const long switchesBefore = ContextSwitches();
    const double idleCpuStart = CpuMs();
    QTimer::singleShot(IdleMilliseconds, Qt::PreciseTimer, &app, &QCoreApplication::quit);
    app.exec();
    const double idleCpu = CpuMs() - idleCpuStart;
    const long idleSwitches = ContextSwitches() - switchesBefore;
    const bool idleOk = idleCpu < IdleCpuLimitMilliseconds && fastTicks == idleTicksBefore &&
                        ftLED.ArmedEvents() == 0;
    std::printf("idle: %d ms, CPU %.2f ms (limit %.0f ms), %ld context switches of all threads "
                "(the main thread's own end-of-idle timer included), %ld ticks, %zu events "
                "armed: %s\n",
                IdleMilliseconds, idleCpu, IdleCpuLimitMilliseconds, idleSwitches,
                fastTicks - idleTicksBefore, ftLED.ArmedEvents(), Bench::Verdict(idleOk));
    return activityOk && idleOk ? 0 : 1;
}
