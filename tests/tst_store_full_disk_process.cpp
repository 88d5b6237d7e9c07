#include "harness/JackTools.h"
#include "harness/ProgramHome.h"
#include "harness/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <signal.h>

// The program storing its set-up on a disk that is full: a small tmpfs, mounted on the store's
// folder in a mount namespace of the program's own, so that no root rights are needed.
namespace {
constexpr int StartDeadlineMs = 30000;
constexpr int EndDeadlineMs = 20000;
// Room for the first-start flag, not for a whole set-up.
constexpr const char *FullDiskSize = "size=16k";

bool CanMountInANamespace() {
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=4k none /mnt")});
    return probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}
} // namespace

class TstStoreFullDiskProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aFullDiskIsNamedAndTheProgramEndsWithOne();
};

void TstStoreFullDiskProcess::initTestCase() {
    if (!Harness::ProgramMidiSystemIsJack())
        QSKIP("The program's MIDI system here is not a JACK server (tools/test.sh starts one)");
    if (!CanMountInANamespace())
        QSKIP("This machine lets no process mount a tmpfs in a namespace of its own");
    QVERIFY(QFile::exists(Harness::TProgramHome::ProgramPath()));
}

void TstStoreFullDiskProcess::aFullDiskIsNamedAndTheProgramEndsWithOne() {
    const Harness::TProgramHome home;
    QVERIFY(home.IsValid());
    const QString folder = QFileInfo(home.StoreFile()).absolutePath();
    QVERIFY(QDir().mkpath(folder));

    QProcess program;
    program.setProcessEnvironment(home.Environment());
    program.start(QStringLiteral("unshare"),
                  {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("mount -t tmpfs -o %1 none \"$0\" && exec \"$1\"")
                       .arg(QLatin1String(FullDiskSize)),
                   folder, Harness::TProgramHome::ProgramPath()});
    QVERIFY(program.waitForStarted());
    // The first start writes its flag once the window's start-up is done; the file is seen
    // in the program's own view of the folders.
    const QString storeSeen =
        QStringLiteral("/proc/%1/root%2").arg(program.processId()).arg(home.StoreFile());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(storeSeen), StartDeadlineMs);

    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(EndDeadlineMs));
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(error.contains(QStringLiteral("Could not write \"%1\": No space left on device")
                                .arg(home.StoreFile())),
             qPrintable(error));
    QCOMPARE(program.exitCode(), 1);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstStoreFullDiskProcess>(argc, argv);
}

#include "tst_store_full_disk_process.moc"
