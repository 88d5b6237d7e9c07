#include "harness/DefaultParts.h"
#include "harness/JackClients.h"
#include "harness/JackTools.h"
#include "harness/MessageLists.h"
#include "harness/ProgramHome.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <array>

#include <signal.h>

namespace {

constexpr int BlockSize = 578;
constexpr int SlotCount = 17;
// The start-up sends about five hundred parameter numbers, each followed by its pause.
constexpr int StartUpDeadlineMs = 30000;
constexpr int EndDeadlineMs = 20000;

using Harness::DefaultBlock;

QString Prefix() {
    return QStringLiteral("pultrion-start-%1").arg(QCoreApplication::applicationPid());
}

} // namespace

class TstStartUpProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startsSendsEverythingAndStoresItOnSigterm_data();
    void startsSendsEverythingAndStoresItOnSigterm();
};

void TstStartUpProcess::initTestCase() {
    // No tool and no program started here may start a JACK server of its own.
    qputenv("JACK_NO_START_SERVER", "1");
    if (!Harness::ProgramMidiSystemIsJack())
        QSKIP("The program's MIDI system here is not a JACK server (tools/test.sh starts one)");
    QVERIFY(QFile::exists(Harness::TProgramHome::ProgramPath()));
}

// The ALSA sequencer is not there where this runs: a start on it would show its error, and
// the set-up would not arrive.
void TstStartUpProcess::startsSendsEverythingAndStoresItOnSigterm_data() {
    QTest::addColumn<QString>("storedSystem");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("systemStoredAfter");
    QTest::newRow("no system stored") << QString() << QStringList() << QString();
    QTest::newRow("JACK stored") << "jack" << QStringList() << "jack";
    QTest::newRow("ALSA stored, JACK for this run")
        << "alsa" << QStringList{"--midi-system=jack"} << "alsa";
}

void TstStartUpProcess::startsSendsEverythingAndStoresItOnSigterm() {
    QFETCH(QString, storedSystem);
    QFETCH(QStringList, arguments);
    QFETCH(QString, systemStoredAfter);
    const Harness::TJackReceiver receiver(Prefix() + QStringLiteral("-receiver"));
    QVERIFY(receiver.IsOpen());
    QTRY_VERIFY(Harness::JackPortExists(receiver.Port()));

    // A first start, apart from the output: the about window opens by itself.
    const Harness::TProgramHome home;
    QVERIFY(home.IsValid());
    QMap<QString, QVariant> planted{{QStringLiteral("Global/Out"), receiver.Port()}};
    if (!storedSystem.isEmpty())
        planted.insert(QStringLiteral("Global/MidiSystem"), storedSystem);
    QVERIFY(home.Plant(planted));

    QProcess program;
    home.Start(program, arguments);
    QVERIFY(program.waitForStarted());

    // JACK does not show the pauses.
    const QStringList expected = Harness::WithoutPauses(Harness::FirstStartStream());
    // Not QTRY: on a failure it would wait three times as long before reporting.
    QElapsedTimer waited;
    waited.start();
    while (receiver.Messages().size() < expected.size() && program.state() == QProcess::Running &&
           waited.elapsed() < StartUpDeadlineMs)
        QTest::qWait(50);
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY2(receiver.Messages().size() >= expected.size(),
             qPrintable(QStringLiteral("%1 of %2 messages arrived")
                            .arg(receiver.Messages().size())
                            .arg(expected.size())));
    const QString difference = Harness::FirstDifference(receiver.Messages(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // A second signal while the program ends must not cut the storing short.
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(EndDeadlineMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QSettings stored(home.StoreFile(), QSettings::IniFormat);
    const auto text = [&](const char *key) { return stored.value(QLatin1String(key)).toString(); };
    QCOMPARE(text("Global/In"), QStringLiteral("[None]"));
    QCOMPARE(text("Global/Out"), receiver.Port());
    QCOMPARE(text("Global/Multi"), QStringLiteral("1"));
    QCOMPARE(text("Global/RevNum"), QStringLiteral("0"));
    QCOMPARE(text("Global/Reverb"), QStringLiteral("1"));
    QCOMPARE(text("Global/Master"), QStringLiteral("65"));
    QCOMPARE(text("Global/PartNr"), QStringLiteral("1"));
    QCOMPARE(text("Global/MidiSystem"), systemStoredAfter);
    bool number = false;
    text("Window/Left").toInt(&number);
    QVERIFY(number);
    text("Window/Top").toInt(&number);
    QVERIFY(number);
    QCOMPARE(text("About/First start"), QStringLiteral("0"));
    for (int slot = 0; slot < SlotCount; ++slot) {
        const QVariant value = stored.value(QStringLiteral("Part%1").arg(slot, 2, 10, QChar('0')));
        QCOMPARE(value.typeId(), QMetaType::QByteArray);
        QCOMPARE(value.toByteArray(), DefaultBlock(slot));
    }
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstStartUpProcess>(argc, argv);
}

#include "tst_start_up_process.moc"
