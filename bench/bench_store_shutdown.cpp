// Runs the built program on stores of its own and ends it with SIGTERM, timing what a store
// costs the end and the start:
// - a store of 10 MB (an unknown value takes most of it) must end the program within 1 s of
//   the signal; shown too as a ratio to the end with a small store;
// - an empty lock file, as a killed program leaves it, may add at most 100 ms to the start
//   (until the first write of the store, the about window's flag) and to the end, measured
//   against the same small store without it.
// Each case runs Runs times; the median counts. The program is ready once the store file has
// been replaced by its first write.
#include "bench/BenchTools.h"
#include "harness/ProgramHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int Runs = 5;
constexpr qsizetype LargeStoreBytes = 10 * 1024 * 1024;
constexpr double LargeStoreEndLimitMs = 1000;
constexpr double StaleLockLimitMs = 100;
constexpr int DeadlineMs = 60000;

struct TTimes {
    double ReadyMs = 0;
    double EndMs = 0;
};

bool RunOnce(bool large, bool staleLock, TTimes &times) {
    const Harness::TProgramHome home;
    QMap<QString, QVariant> store{{QStringLiteral("About/First start"), QStringLiteral("0")}};
    if (large)
        store.insert(QStringLiteral("Other/Big"), QString(LargeStoreBytes, QChar('x')));
    if (!home.Plant(store))
        return false;
    if (staleLock)
        for (const char *suffix : {".lock", ".lock.rmlock"}) {
            QFile lock(home.StoreFile() + QLatin1String(suffix));
            if (!lock.open(QIODevice::WriteOnly))
                return false;
        }
    const ino_t planted = home.StoreInode();

    QProcess program;
    QElapsedTimer clock;
    clock.start();
    home.Start(program);
    if (!program.waitForStarted())
        return false;
    while (home.StoreInode() == planted && program.state() == QProcess::Running &&
           clock.elapsed() < DeadlineMs)
        QThread::usleep(500);
    times.ReadyMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (home.StoreInode() == planted) {
        program.kill();
        program.waitForFinished();
        return false;
    }
    times.EndMs = Bench::TerminateMs(program, DeadlineMs);
    return times.EndMs >= 0 && Bench::EndedCleanly(program);
}

bool Median(bool large, bool staleLock, TTimes &median) {
    std::vector<double> ready;
    std::vector<double> end;
    for (int run = 0; run < Runs; ++run) {
        TTimes times;
        if (!RunOnce(large, staleLock, times))
            return false;
        ready.push_back(times.ReadyMs);
        end.push_back(times.EndMs);
    }
    std::sort(ready.begin(), ready.end());
    std::sort(end.begin(), end.end());
    median = {ready[Runs / 2], end[Runs / 2]};
    return true;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    TTimes small;
    TTimes large;
    TTimes locked;
    if (!Median(false, false, small) || !Median(true, false, large) ||
        !Median(false, true, locked)) {
        std::fprintf(stderr, "a run of %s failed\n",
                     qPrintable(Harness::TProgramHome::ProgramPath()));
        return 2;
    }
    const bool largeOk = large.EndMs <= LargeStoreEndLimitMs;
    const double lockStartMs = locked.ReadyMs - small.ReadyMs;
    const double lockEndMs = locked.EndMs - small.EndMs;
    const bool lockOk = lockStartMs <= StaleLockLimitMs && lockEndMs <= StaleLockLimitMs;
    std::printf("small store: ready after %.0f ms, ended %.1f ms after SIGTERM (reference)\n",
                small.ReadyMs, small.EndMs);
    std::printf("10 MB store: ended %.1f ms after SIGTERM (limit %.0f ms), %.1f x the small "
                "store's end: %s\n",
                large.EndMs, LargeStoreEndLimitMs, Bench::Ratio(large.EndMs, small.EndMs),
                Bench::Verdict(largeOk));
    std::printf("empty lock files left behind: start %+.1f ms (%.2f x), end %+.1f ms (%.2f x) "
                "against the reference (limit +%.0f ms each): %s\n",
                lockStartMs, Bench::Ratio(locked.ReadyMs, small.ReadyMs), lockEndMs,
                Bench::Ratio(locked.EndMs, small.EndMs), StaleLockLimitMs, Bench::Verdict(lockOk));
    return largeOk && lockOk ? 0 : 1;
}
