#include "harness/JackTools.h"
#include "harness/NsmTestServer.h"
#include "harness/ProgramHome.h"
#include "harness/TestMain.h"
#include "module/SetupFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <signal.h>

// The program in a session manager's session: the test plays the manager over OSC on loopback
// and runs the built program in a process of its own, as a manager starts it.
namespace {
constexpr int HandshakeDeadlineMs = 15000;
constexpr int ReplyDeadlineMs = 30000;
constexpr int EndDeadlineMs = 20000;
constexpr const char *Capabilities = ":switch:dirty:optional-gui:";

QString ClientId() {
    return QStringLiteral("Pultrion-nsm%1").arg(QCoreApplication::applicationPid());
}

QString SettingsFile(const QString &folder) {
    return folder + QStringLiteral("/Pultrion.conf");
}
QString SetupFileIn(const QString &folder) {
    return folder + QStringLiteral("/Pultrion.pultrion");
}

// The program started on the home under the manager; the about window of a first start stays
// shut.
bool StartManaged(const Harness::TProgramHome &home, const Harness::TNsmTestServer &manager,
                  QProcess &program) {
    if (!home.Plant({{QStringLiteral("About/First start"), QStringLiteral("0")}}))
        return false;
    QProcessEnvironment environment = home.Environment();
    environment.insert(QStringLiteral("NSM_URL"), manager.Url());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(Harness::TProgramHome::ProgramPath(), {QStringLiteral("--midi-system=jack")});
    return program.waitForStarted();
}

bool Replied(Harness::TNsmTestServer &manager, const QString &request) {
    return manager.WaitFor(QStringLiteral("/reply"), ReplyDeadlineMs, request).has_value();
}
} // namespace

class TstNsmProcess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void announcesOpensSavesSwitchesAndShowsTheWindow();
    void refusedSessionsEndTheProgram_data();
    void refusedSessionsEndTheProgram();
};

void TstNsmProcess::initTestCase() {
    qputenv("JACK_NO_START_SERVER", "1");
    if (!Harness::JackServerReachable(QStringLiteral("pultrion-nsm-probe")))
        QSKIP("No JACK server runs here (tools/test.sh starts one)");
}

void TstNsmProcess::announcesOpensSavesSwitchesAndShowsTheWindow() {
    Harness::TNsmTestServer manager;
    QVERIFY(manager.IsValid());
    const Harness::TProgramHome home;
    QVERIFY(home.IsValid());
    const QString first = home.Path() + QStringLiteral("/session-a/") + ClientId();
    const QString second = home.Path() + QStringLiteral("/session-b/") + ClientId();
    // The second session was saved with another master volume.
    QVERIFY(QDir().mkpath(second));
    {
        QSettings planted(SettingsFile(second), QSettings::IniFormat);
        planted.setValue(QStringLiteral("Global/Master"), QStringLiteral("100"));
    }

    QProcess program;
    QVERIFY(StartManaged(home, manager, program));
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(EndDeadlineMs);
    });

    const auto announce =
        manager.WaitFor(QStringLiteral("/nsm/server/announce"), HandshakeDeadlineMs);
    QVERIFY(announce);
    QCOMPARE(announce->Arguments.size(), 6);
    QCOMPARE(announce->Arguments[0], QStringLiteral("Pultrion"));
    QCOMPARE(announce->Arguments[1], QLatin1String(Capabilities));
    QCOMPARE(announce->Arguments[2], QStringLiteral("pultrion"));
    QCOMPARE(announce->Arguments[3], QStringLiteral("1"));
    QCOMPARE(announce->Arguments[5], QString::number(program.processId()));
    manager.ReplyToAnnounce();

    manager.Open(first, QStringLiteral("Pultrion"), ClientId());
    QVERIFY(Replied(manager, QStringLiteral("/nsm/client/open")));
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/client/gui_is_shown"), ReplyDeadlineMs));
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/client/is_clean"), ReplyDeadlineMs));
    // The JACK client takes the name that the manager gave.
    QTRY_VERIFY_WITH_TIMEOUT(Harness::JackPortExists(ClientId() + QStringLiteral(":MIDI out")),
                             ReplyDeadlineMs);
    // Nothing is written into the session before the manager asks.
    QVERIFY(!QFileInfo::exists(SettingsFile(first)));

    manager.Request(QStringLiteral("/nsm/client/save"));
    QVERIFY(Replied(manager, QStringLiteral("/nsm/client/save")));
    QVERIFY(QFileInfo::exists(SettingsFile(first)));
    {
        QSettings saved(SettingsFile(first), QSettings::IniFormat);
        QCOMPARE(saved.value(QStringLiteral("Global/Master")).toString(), QStringLiteral("65"));
        QCOMPARE(saved.value(QStringLiteral("Global/Multi")).toString(), QStringLiteral("1"));
    }
    const TSetup savedSetup = SetupFile::Read(SetupFileIn(first));
    QCOMPARE(savedSetup.MasterVolume, 65);

    manager.Request(QStringLiteral("/nsm/client/hide_optional_gui"));
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/client/gui_is_hidden"), ReplyDeadlineMs));
    manager.Request(QStringLiteral("/nsm/client/show_optional_gui"));
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/client/gui_is_shown"), ReplyDeadlineMs));

    // A switch loads the other folder's state, and a save goes there.
    manager.Open(second, QStringLiteral("Pultrion"), ClientId());
    QVERIFY(Replied(manager, QStringLiteral("/nsm/client/open")));
    manager.Request(QStringLiteral("/nsm/client/save"));
    QVERIFY(Replied(manager, QStringLiteral("/nsm/client/save")));
    QCOMPARE(SetupFile::Read(SetupFileIn(second)).MasterVolume, 100);
    const QDateTime firstSaved = QFileInfo(SettingsFile(first)).lastModified();

    // The end of the session stores nothing that the manager did not ask for, and nothing of
    // the session reaches the user's own store.
    const QByteArray secondSaved = [&] {
        QFile file(SettingsFile(second));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(EndDeadlineMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QFile secondAfter(SettingsFile(second));
    QVERIFY(secondAfter.open(QIODevice::ReadOnly));
    QCOMPARE(secondAfter.readAll(), secondSaved);
    QCOMPARE(QFileInfo(SettingsFile(first)).lastModified(), firstSaved);
    const QMap<QString, QVariant> userStore = home.Stored();
    for (auto key = userStore.cbegin(); key != userStore.cend(); ++key)
        QVERIFY2(!key.key().startsWith(QStringLiteral("Global/")) &&
                     !key.key().startsWith(QStringLiteral("Part")),
                 qPrintable(key.key()));
}

void TstNsmProcess::refusedSessionsEndTheProgram_data() {
    QTest::addColumn<bool>("announceRefused");
    QTest::newRow("announce refused") << true;
    QTest::newRow("folder cannot be made") << false;
}

void TstNsmProcess::refusedSessionsEndTheProgram() {
    QFETCH(bool, announceRefused);
    Harness::TNsmTestServer manager;
    QVERIFY(manager.IsValid());
    const Harness::TProgramHome home;
    QVERIFY(home.IsValid());
    // A plain file where the session's parent folder should be.
    const QString blocker = home.Path() + QStringLiteral("/not-a-folder");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QProcess program;
    QVERIFY(StartManaged(home, manager, program));
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(EndDeadlineMs);
    });
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/server/announce"), HandshakeDeadlineMs));
    if (announceRefused) {
        manager.RefuseAnnounce();
    } else {
        manager.ReplyToAnnounce();
        manager.Open(blocker + QStringLiteral("/") + ClientId(), QStringLiteral("Pultrion"),
                     ClientId());
        const auto error = manager.WaitFor(QStringLiteral("/error"), ReplyDeadlineMs,
                                           QStringLiteral("/nsm/client/open"));
        QVERIFY(error);
        QCOMPARE(error->Arguments.size(), 3);
        QCOMPARE(error->Arguments[1], QStringLiteral("-1"));
        QVERIFY2(error->Arguments[2].contains(blocker), qPrintable(error->Arguments[2]));
    }
    QVERIFY(program.waitForFinished(EndDeadlineMs));
    QCOMPARE(program.exitCode(), 1);
    QVERIFY(!Harness::JackPortExists(ClientId() + QStringLiteral(":MIDI out")));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstNsmProcess>(argc, argv);
}

#include "tst_nsm_process.moc"
