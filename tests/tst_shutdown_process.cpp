#include "app/EditorProgram.h"
#include "app/ErrorFloodLimiter.h"
#include "app/QuitRequest.h"
#include "app/QuitSignals.h"
#include "app/StandardErrorDisplay.h"
#include "editor/FrmMain.h"
#include "harness/DefaultParts.h"
#include "harness/FakeMidiDriver.h"
#include "harness/JackClients.h"
#include "harness/JackTools.h"
#include "harness/ProgramHome.h"
#include "harness/TestMain.h"
#include "platform/QtEventPump.h"
#include "settings/QSettingsBackend.h"
#include "settings/SettingsStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

#include <signal.h>

// The program, ended by signals at awkward moments; what it leaves in its store file is read
// back afterwards. The runs that are killed run this test program as the program's window,
// store and quit path on a MIDI system of its own: a client of the JACK library that is
// killed leaves its share of the library's shared database behind for good.
namespace {
constexpr const char *StoreChildOption = "--store-child";
constexpr const char *ReadyLine = "ready";
constexpr int SlotCount = 17;
constexpr int KillRuns = 50;
constexpr int LongestKillDelayMs = 60;
constexpr int ReadyDeadlineMs = 30000;
constexpr int EndDeadlineMs = 20000;
// All parts in drum mode take several seconds to send; ending within this shows that the
// start-up stopped rather than ran to its end.
constexpr int StoppedStartUpDeadlineMs = 3000;
constexpr int DrumModeOffset = 8;
constexpr int SignalIntoStartUpMs = 500;

QString Prefix() {
    return QStringLiteral("pultrion-shutdown-%1").arg(QCoreApplication::applicationPid());
}

QString PartName(int slot) {
    return QStringLiteral("Part%1").arg(slot, 2, 10, QChar('0'));
}

// The program's window, store and quit path without the JACK library, on the home; it prints
// ReadyLine once its event loop runs.
void StartWithoutJack(const Harness::TProgramHome &home, QProcess &program) {
    program.setProcessEnvironment(home.Environment());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(StoreChildOption)});
}

// What the program's entry does, on a MIDI system without devices.
int RunStoreChild(int argc, char **argv) {
    TStandardErrorDisplay errors;
    TErrorFloodLimiter limiter(errors);
    TApplication app(argc, argv, limiter);
    TFakeMidiDriver driver;
    TQtEventPump pump;
    TQSettingsBackend backend;
    TSettingsStore store(backend);
    TQuitRequest quitRequest(pump, limiter, errors);
    TQuitSignals quitSignals([&] { quitRequest.Request(); });
    TEditorProgram program(driver, pump, store);
    TFrmAkai &window = program.Window();
    quitRequest.SetWindow(&window);
    QTimer::singleShot(0, &app, [] {
        std::printf("%s\n", ReadyLine);
        std::fflush(stdout);
    });
    if (!quitRequest.Requested())
        TApplication::exec();
    quitRequest.SetWindow(nullptr);
    return 0;
}

// A store that the program changes when it writes it: the part values are one byte short,
// so every slot gets its defaults, and "Master" is read from hexadecimal and written back as
// decimal. "Foreign" is a value the program does not know.
QMap<QString, QVariant> OldStore() {
    QMap<QString, QVariant> values{
        {QStringLiteral("Global/In"), QStringLiteral("[None]")},
        {QStringLiteral("Global/Out"), QStringLiteral("[None]")},
        {QStringLiteral("Global/Master"), QStringLiteral("0x41")},
        {QStringLiteral("Other/Foreign"), QStringLiteral("kept")},
        {QStringLiteral("About/First start"), QStringLiteral("0")},
    };
    for (int slot = 0; slot < SlotCount; ++slot)
        values.insert(PartName(slot), Harness::DefaultBlock(slot).left(577));
    return values;
}

enum class TStoreState { Old, New, Mixed };

TStoreState StateOf(const QMap<QString, QVariant> &stored, QString &why) {
    bool oldParts = true;
    bool newParts = true;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const QByteArray part = stored.value(PartName(slot)).toByteArray();
        oldParts = oldParts && part == Harness::DefaultBlock(slot).left(577);
        newParts = newParts && part == Harness::DefaultBlock(slot);
    }
    const QString master = stored.value(QStringLiteral("Global/Master")).toString();
    const bool kept = stored.value(QStringLiteral("Other/Foreign")).toString() == "kept";
    why = QStringLiteral("Master %1, parts old %2 new %3, foreign value kept %4, window %5")
              .arg(master)
              .arg(oldParts)
              .arg(newParts)
              .arg(kept)
              .arg(stored.contains(QStringLiteral("Window/Left")));
    if (kept && oldParts && master == QLatin1String("0x41") &&
        !stored.contains(QStringLiteral("Window/Left")))
        return TStoreState::Old;
    if (kept && newParts && master == QLatin1String("65") &&
        stored.contains(QStringLiteral("Window/Left")) &&
        stored.contains(QStringLiteral("Window/Top")))
        return TStoreState::New;
    return TStoreState::Mixed;
}

// Every parameter number in the stream goes out whole: its two selecting controllers and its
// data entry.
bool ParameterNumbersWhole(const QStringList &messages, QString &broken) {
    const auto controller = [&](qsizetype at) {
        return at < messages.size() ? messages[at].mid(3, 2) : QString();
    };
    for (qsizetype at = 0; at < messages.size(); ++at) {
        const QString selected = controller(at);
        if (!messages[at].startsWith(QLatin1Char('B')))
            continue;
        const bool nrpn = selected == QLatin1String("63");
        const bool rpn = selected == QLatin1String("65");
        if (!nrpn && !rpn)
            continue;
        if (controller(at + 1) != (nrpn ? QLatin1String("62") : QLatin1String("64")) ||
            controller(at + 2) != QLatin1String("06")) {
            broken = messages.mid(at, 3).join(QStringLiteral(", "));
            return false;
        }
        at += 2;
    }
    return true;
}
} // namespace

class TstShutdownProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void killDuringTheShutdownLeavesTheOldOrTheNewStoreWhole();
    void signalDuringADrumStartUpEndsItAndLeavesTheStoreAsItWas();
};

void TstShutdownProcess::initTestCase() {
    if (!Harness::ProgramMidiSystemIsJack())
        QSKIP("The program's MIDI system here is not a JACK server (tools/test.sh starts one)");
    QVERIFY(QFile::exists(Harness::TProgramHome::ProgramPath()));
}

void TstShutdownProcess::killDuringTheShutdownLeavesTheOldOrTheNewStoreWhole() {
    int oldStores = 0;
    int newStores = 0;
    for (int run = 0; run < KillRuns; ++run) {
        const Harness::TProgramHome home;
        QVERIFY(home.Plant(OldStore()));

        QProcess program;
        StartWithoutJack(home, program);
        QVERIFY(program.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!program.canReadLine() && program.state() == QProcess::Running &&
               waited.elapsed() < ReadyDeadlineMs)
            program.waitForReadyRead(ReadyDeadlineMs);
        QCOMPARE(program.readLine().trimmed(), QByteArray(ReadyLine));

        // The kill lands anywhere from before the shutdown's write to after it.
        const int killDelayMs = run * LongestKillDelayMs / (KillRuns - 1);
        const auto pid = static_cast<pid_t>(program.processId());
        QCOMPARE(::kill(pid, SIGTERM), 0);
        QElapsedTimer sinceTerm;
        sinceTerm.start();
        while (sinceTerm.elapsed() < killDelayMs && program.state() == QProcess::Running)
            program.waitForFinished(1);
        if (program.state() == QProcess::Running) {
            ::kill(pid, SIGKILL);
            QVERIFY(program.waitForFinished(EndDeadlineMs));
        }

        QString why;
        switch (StateOf(home.Stored(), why)) {
        case TStoreState::Old:
            ++oldStores;
            break;
        case TStoreState::New:
            ++newStores;
            break;
        case TStoreState::Mixed:
            QFAIL(qPrintable(QStringLiteral("Run %1 (kill after %2 ms) left a mixed store: %3")
                                 .arg(run)
                                 .arg(killDelayMs)
                                 .arg(why)));
        }
    }
    qInfo("%d runs left the old store, %d the new one", oldStores, newStores);
    QVERIFY(newStores > 0);
}

void TstShutdownProcess::signalDuringADrumStartUpEndsItAndLeavesTheStoreAsItWas() {
    const Harness::TJackReceiver receiver(Prefix() + QStringLiteral("-receiver"));
    QVERIFY(receiver.IsOpen());
    QTRY_VERIFY(Harness::JackPortExists(receiver.Port()));

    const Harness::TProgramHome home;
    QMap<QString, QVariant> planted{
        {QStringLiteral("Global/In"), QStringLiteral("[None]")},
        {QStringLiteral("Global/Out"), receiver.Port()},
        {QStringLiteral("Global/Multi"), QStringLiteral("1")},
        {QStringLiteral("Global/RevNum"), QStringLiteral("3")},
        {QStringLiteral("Global/Reverb"), QStringLiteral("1")},
        {QStringLiteral("Global/Master"), QStringLiteral("90")},
        {QStringLiteral("Global/PartNr"), QStringLiteral("2")},
        {QStringLiteral("Global/GMEquivalents"), QStringLiteral("1")},
        {QStringLiteral("Window/Left"), QStringLiteral("10")},
        {QStringLiteral("Window/Top"), QStringLiteral("20")},
        {QStringLiteral("About/First start"), QStringLiteral("0")},
        {QStringLiteral("Other/Foreign"), QStringLiteral("kept")},
    };
    for (int slot = 0; slot < SlotCount; ++slot) {
        QByteArray block = Harness::DefaultBlock(slot);
        block[DrumModeOffset] = 1;
        planted.insert(PartName(slot), block);
    }
    QVERIFY(home.Plant(planted));

    QProcess program;
    home.Start(program);
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.Messages().isEmpty(), ReadyDeadlineMs);
    QTest::qWait(SignalIntoStartUpMs);

    QElapsedTimer ending;
    ending.start();
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(StoppedStartUpDeadlineMs));
    qInfo("The program ended %lld ms after the signal", ending.elapsed());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The start-up had read every slot before the signal came, as the stream was queued; what
    // it read is stored again unchanged, beside the keys of a set-up file and set list that it
    // read as none.
    const QMap<QString, QVariant> stored = home.Stored();
    for (auto value = planted.begin(); value != planted.end(); ++value)
        QCOMPARE(stored.value(value.key()), value.value());

    // What had left stopped after a whole message.
    QTest::qWait(100);
    QString broken;
    QVERIFY2(ParameterNumbersWhole(receiver.Messages(), broken), qPrintable(broken));
}

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], StoreChildOption) == 0)
        return RunStoreChild(argc, argv);
    return Harness::RunTests<TstShutdownProcess>(argc, argv);
}

#include "tst_shutdown_process.moc"
