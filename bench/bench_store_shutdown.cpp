// Runs the built program on stores of its own and ends it with SIGTERM, timing what a store
// costs the end and the start:
// - a store of 10 MB (an unknown value takes most of it) must end the program within 1 s of
//   the signal; shown too as a ratio to the end with a small store;
// - an empty lock file, as a killed program leaves it, may add at most 100 ms to the start
//   (until the first write of the store, the about window's flag) and to the end, measured
//   against the same small store without it.
// Each case runs Runs times; the median counts. The program is ready once the store file has
// been replaced by its first write.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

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

ino_t Inode(const QString &file) {
    struct stat status {};
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_ino : 0;
}

bool RunOnce(const QString &programPath, bool large, bool staleLock, TTimes &times) {
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    const QString storeFile = config + QStringLiteral("/Zorvek/Pultrion.conf");
    QDir().mkpath(config + QStringLiteral("/Zorvek"));
    {
        QSettings planted(storeFile, QSettings::IniFormat);
        planted.setValue(QStringLiteral("About/First start"), QStringLiteral("0"));
        if (large)
            planted.setValue(QStringLiteral("Other/Big"), QString(LargeStoreBytes, QChar('x')));
        planted.sync();
    }
    if (staleLock)
        for (const char *suffix : {".lock", ".lock.rmlock"}) {
            QFile lock(storeFile + QLatin1String(suffix));
            if (!lock.open(QIODevice::WriteOnly))
                return false;
        }
    const ino_t planted = Inode(storeFile);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    program.start(programPath, {});
    if (!program.waitForStarted())
        return false;
    while (Inode(storeFile) == planted && program.state() == QProcess::Running &&
           clock.elapsed() < DeadlineMs)
        QThread::usleep(500);
    times.ReadyMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (Inode(storeFile) == planted) {
        program.kill();
        program.waitForFinished();
        return false;
    }
    QElapsedTimer ending;
    ending.start();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    if (!program.waitForFinished(DeadlineMs))
        return false;
    times.EndMs = static_cast<double>(ending.nsecsElapsed()) / 1e6;
    return program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
}

bool Median(const QString &programPath, bool large, bool staleLock, TTimes &median) {
    std::vector<double> ready;
    std::vector<double> end;
    for (int run = 0; run < Runs; ++run) {
        TTimes times;
        if (!RunOnce(programPath, large, staleLock, times))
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
    const QString programPath =
        QCoreApplication::applicationDirPath() + QStringLiteral("/pultrion");
    TTimes small;
    TTimes large;
    TTimes locked;
    if (!Median(programPath, false, false, small) || !Median(programPath, true, false, large) ||
        !Median(programPath, false, true, locked)) {
        std::fprintf(stderr, "a run of %s failed\n", qPrintable(programPath));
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
                large.EndMs, LargeStoreEndLimitMs, large.EndMs / small.EndMs,
                largeOk ? "ok" : "FAILED");
    std::printf("empty lock files left behind: start %+.1f ms (%.2f x), end %+.1f ms (%.2f x) "
                "against the reference (limit +%.0f ms each): %s\n",
                lockStartMs, locked.ReadyMs / small.ReadyMs, lockEndMs, locked.EndMs / small.EndMs,
                StaleLockLimitMs, lockOk ? "ok" : "FAILED");
    return largeOk && lockOk ? 0 : 1;
}
