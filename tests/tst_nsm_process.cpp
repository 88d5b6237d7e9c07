#include "harness/JackPeerProcess.h"
#include "harness/JackTools.h"
#include "harness/NsmTestServer.h"
#include "harness/ProgramHome.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "harness/XDisplay.h"
#include "module/SetListFile.h"
#include "module/SetupFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <signal.h>

#include <cstring>
#include <memory>

// The program in a session manager's session: the test plays the manager over OSC on loopback
// and the window manager on an X server of its own, and runs the built program in a process of
// its own, as a manager starts it.
namespace {
constexpr int HandshakeDeadlineMs = 15000;
constexpr int ReplyDeadlineMs = 30000;
constexpr int EndDeadlineMs = 20000;
constexpr const char *Capabilities = ":switch:dirty:optional-gui:";
constexpr const char *ManagerWithGui = ":server-control:optional-gui:";
constexpr const char *IgnoredNotice = "Ignored an OSC message from 127.0.0.1:";

QString ClientId(const QString &suffix = {}) {
    return QStringLiteral("Pultrion-nsm%1%2").arg(QCoreApplication::applicationPid()).arg(suffix);
}

QString SettingsFile(const QString &folder) {
    return folder + QStringLiteral("/Pultrion.conf");
}
QString SetupFileIn(const QString &folder) {
    return folder + QStringLiteral("/Pultrion.pultrion");
}

QByteArray Contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Plant(const QString &settingsFile, const QMap<QString, QString> &values) {
    QDir().mkpath(QFileInfo(settingsFile).path());
    QSettings planted(settingsFile, QSettings::IniFormat);
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        planted.setValue(value.key(), value.value());
}

// The address that the UDP socket on the port is bound to, from the kernel's table.
QString BoundAddress(const TOscEndpoint &endpoint) {
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QString port = QStringLiteral("%1")
                             .arg(ntohs(endpoint.Address.sin_port), 4, 16, QLatin1Char('0'))
                             .toUpper();
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || !fields[1].endsWith(":" + port.toLatin1()))
            continue;
        in_addr address{};
        address.s_addr = fields[1].left(8).toUInt(nullptr, 16);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address, text, sizeof text);
        return QString::fromLatin1(text);
    }
    return {};
}

// An IPv4 address of this machine's own on a network, not loopback.
std::optional<TOscEndpoint> NetworkAddress() {
    ifaddrs *interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return std::nullopt;
    std::optional<TOscEndpoint> found;
    for (const ifaddrs *entry = interfaces; entry != nullptr && !found; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        TOscEndpoint endpoint;
        std::memcpy(&endpoint.Address, entry->ifa_addr, sizeof endpoint.Address);
        endpoint.Address.sin_port = 0;
        found = endpoint;
    }
    ::freeifaddrs(interfaces);
    return found;
}

// The built program on the home and the test's display, its standard error kept, under the
// manager when one is given; unless asked for, no first start with its about window.
struct TProgram {
    QProcess Process;
    QByteArray Errors;

    bool Start(const Harness::TProgramHome &home, const Harness::TXDisplay &display,
               const Harness::TNsmTestServer *manager, bool firstStart = false) {
        if (!firstStart &&
            !home.Plant({{QStringLiteral("About/First start"), QStringLiteral("0")}}))
            return false;
        QProcessEnvironment environment = display.OnThisDisplay(home.Environment());
        if (manager)
            environment.insert(QStringLiteral("NSM_URL"), manager->Url());
        Process.setProcessEnvironment(environment);
        Process.start(Harness::TProgramHome::ProgramPath(), {QStringLiteral("--midi-system=jack")});
        return Process.waitForStarted();
    }
    const QByteArray &ReadErrors() {
        Errors += Process.readAllStandardError();
        return Errors;
    }
    bool Ended() {
        if (!Process.waitForFinished(EndDeadlineMs))
            return false;
        ReadErrors();
        return Process.exitStatus() == QProcess::NormalExit;
    }
    // Ended as a manager ends it: a killed JACK client stays on the shared server a while.
    ~TProgram() {
        Process.terminate();
        if (!Process.waitForFinished(EndDeadlineMs)) {
            Process.kill();
            Process.waitForFinished(EndDeadlineMs);
        }
        if (QTest::currentTestFailed())
            qWarning("The program's standard error:\n%s", ReadErrors().constData());
    }
};

std::optional<Harness::TXDisplay::TWindow> MainWindow(Harness::TXDisplay &display,
                                                      const TProgram &program) {
    return display.WaitForWindowOf(program.Process.processId(), Harness::TXDisplay::TKind::Main,
                                   QStringLiteral("Pultrion"), ReplyDeadlineMs);
}

bool Replied(Harness::TNsmTestServer &manager, const QString &request) {
    return manager.WaitFor(QStringLiteral("/reply"), ReplyDeadlineMs, request).has_value();
}

// The announce answered and the folder opened as the client, the window shown.
bool OpenSession(Harness::TNsmTestServer &manager, const QString &folder, const QString &clientId,
                 const QString &managerCapabilities = QLatin1String(ManagerWithGui)) {
    if (!manager.WaitFor(QStringLiteral("/nsm/server/announce"), HandshakeDeadlineMs))
        return false;
    manager.ReplyToAnnounce(managerCapabilities);
    manager.Open(folder, QStringLiteral("Pultrion"), clientId);
    return Replied(manager, QStringLiteral("/nsm/client/open")) &&
           manager.WaitFor(QStringLiteral("/nsm/client/gui_is_shown"), ReplyDeadlineMs);
}
} // namespace

class TstNsmProcess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void announcesOpensSavesSwitchesAndShowsTheWindow();
    void socketIsBoundWhereTheManagerIs_data();
    void socketIsBoundWhereTheManagerIs();
    void onlyTheManagerIsObeyed();
    void editsReportDirtyAndSavesClean();
    void closingTheWindow_data();
    void closingTheWindow();
    void refusedSessionsEndTheProgram_data();
    void refusedSessionsEndTheProgram();

private:
    std::unique_ptr<Harness::TXDisplay> m_display;
};

void TstNsmProcess::initTestCase() {
    qputenv("JACK_NO_START_SERVER", "1");
    if (!Harness::JackServerReachable(QStringLiteral("pultrion-nsm-probe")))
        QSKIP("No JACK server runs here (tools/test.sh starts one)");
    m_display = std::make_unique<Harness::TXDisplay>();
    QVERIFY2(m_display->IsReady(), "Xvfb did not start (tools/setup.sh installs it)");
}

void TstNsmProcess::cleanupTestCase() {
    m_display.reset();
}

void TstNsmProcess::announcesOpensSavesSwitchesAndShowsTheWindow() {
    Harness::TNsmTestServer manager;
    const Harness::TProgramHome home;
    QVERIFY(home.IsValid());
    const QString first = home.Path() + QStringLiteral("/session-a/") + ClientId();
    const QString second =
        home.Path() + QStringLiteral("/session-b/") + ClientId(QStringLiteral("b"));
    // The second session was saved with another master volume.
    Plant(SettingsFile(second), {{QStringLiteral("Global/Master"), QStringLiteral("100")}});

    TProgram program;
    QVERIFY(program.Start(home, *m_display, &manager));
    const auto announce =
        manager.WaitFor(QStringLiteral("/nsm/server/announce"), HandshakeDeadlineMs);
    QVERIFY(announce);
    QCOMPARE(announce->Arguments,
             QStringList({QStringLiteral("Pultrion"), QLatin1String(Capabilities),
                          QStringLiteral("pultrion"), QStringLiteral("1"), QStringLiteral("2"),
                          QString::number(program.Process.processId())}));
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
    {
        QSettings saved(SettingsFile(first), QSettings::IniFormat);
        QCOMPARE(saved.value(QStringLiteral("Global/Master")).toString(), QStringLiteral("65"));
        QCOMPARE(saved.value(QStringLiteral("Global/Multi")).toString(), QStringLiteral("1"));
    }
    QCOMPARE(SetupFile::Read(SetupFileIn(first)).MasterVolume, 65);

    const std::optional<Harness::TXDisplay::TWindow> window = MainWindow(*m_display, program);
    QVERIFY(window);
    manager.Request(QStringLiteral("/nsm/client/hide_optional_gui"));
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/client/gui_is_hidden"), ReplyDeadlineMs));
    QTRY_VERIFY_WITH_TIMEOUT(!m_display->IsMapped(*window), ReplyDeadlineMs);
    manager.Request(QStringLiteral("/nsm/client/show_optional_gui"));
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/client/gui_is_shown"), ReplyDeadlineMs));
    QTRY_VERIFY_WITH_TIMEOUT(m_display->IsMapped(*window), ReplyDeadlineMs);

    // A switch under another client id loads the other folder's state, and a save goes there.
    // The MIDI client keeps its name, and its ports stay as they are.
    manager.Open(second, QStringLiteral("Pultrion"), ClientId(QStringLiteral("b")));
    QVERIFY(Replied(manager, QStringLiteral("/nsm/client/open")));
    QTRY_VERIFY_WITH_TIMEOUT(program.ReadErrors().contains(
                                 QStringLiteral("The MIDI client keeps the name \"%1\" until the "
                                                "program is started again as \"%2\"")
                                     .arg(ClientId(), ClientId(QStringLiteral("b")))
                                     .toUtf8()),
                             ReplyDeadlineMs);
    QVERIFY(Harness::JackPortExists(ClientId() + QStringLiteral(":MIDI out")));
    QVERIFY(!Harness::JackPortExists(ClientId(QStringLiteral("b")) + QStringLiteral(":MIDI out")));
    manager.Request(QStringLiteral("/nsm/client/save"));
    QVERIFY(Replied(manager, QStringLiteral("/nsm/client/save")));
    QCOMPARE(SetupFile::Read(SetupFileIn(second)).MasterVolume, 100);

    // The end of the session stores nothing that the manager did not ask for, and nothing of
    // the session reaches the user's own store.
    const QDateTime firstSaved = QFileInfo(SettingsFile(first)).lastModified();
    const QByteArray secondSaved = Contents(SettingsFile(second));
    QCOMPARE(::kill(static_cast<pid_t>(program.Process.processId()), SIGTERM), 0);
    QVERIFY(program.Ended());
    QCOMPARE(program.Process.exitCode(), 0);
    QCOMPARE(Contents(SettingsFile(second)), secondSaved);
    QCOMPARE(QFileInfo(SettingsFile(first)).lastModified(), firstSaved);
    const QMap<QString, QVariant> userStore = home.Stored();
    for (auto key = userStore.cbegin(); key != userStore.cend(); ++key)
        QVERIFY2(!key.key().startsWith(QStringLiteral("Global/")) &&
                     !key.key().startsWith(QStringLiteral("Part")),
                 qPrintable(key.key()));
}

void TstNsmProcess::socketIsBoundWhereTheManagerIs_data() {
    QTest::addColumn<bool>("onLoopback");
    QTest::newRow("manager on loopback") << true;
    QTest::newRow("manager on this machine's network address") << false;
}

// The program's socket takes the address from which the manager is reached, never every
// interface; the manager's refusal, which ends the program, shows that its messages arrive.
void TstNsmProcess::socketIsBoundWhereTheManagerIs() {
    QFETCH(bool, onLoopback);
    const std::optional<TOscEndpoint> local =
        onLoopback ? std::optional(TOscEndpoint::Loopback()) : NetworkAddress();
    if (!local)
        QSKIP("This machine has no network address of its own");
    Harness::TNsmTestServer manager(*local);
    const Harness::TProgramHome home;
    QVERIFY(home.IsValid());
    TProgram program;
    QVERIFY(program.Start(home, *m_display, &manager));
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/server/announce"), HandshakeDeadlineMs));
    QCOMPARE(BoundAddress(manager.Client()), local->Text().section(QLatin1Char(':'), 0, 0));
    manager.RefuseAnnounce();
    QVERIFY(program.Ended());
    QCOMPARE(program.Process.exitCode(), 1);
}

// Requests from another sender than the manager, here another socket on loopback, do nothing:
// no reply, no file, the window as it was, and one notice for all of them.
void TstNsmProcess::onlyTheManagerIsObeyed() {
    Harness::TNsmTestServer manager;
    const Harness::TProgramHome home;
    QVERIFY(home.IsValid());
    const QString folder = home.Path() + QStringLiteral("/session/") + ClientId();
    TProgram program;
    QVERIFY(program.Start(home, *m_display, &manager));
    QVERIFY(OpenSession(manager, folder, ClientId()));
    const std::optional<Harness::TXDisplay::TWindow> window = MainWindow(*m_display, program);
    QVERIFY(window);

    TOscSocket stranger(TOscEndpoint::Loopback());
    for (const char *request :
         {"/nsm/client/save", "/nsm/client/hide_optional_gui", "/nsm/client/open"}) {
        const bool opens = QLatin1String(request) == QLatin1String("/nsm/client/open");
        QVERIFY(stranger.Send(manager.Client(), QLatin1String(request),
                              opens ? std::vector<TOscSocket::TArgument>{home.Path(),
                                                                         QStringLiteral("Pultrion"),
                                                                         ClientId()}
                                    : std::vector<TOscSocket::TArgument>{}));
    }
    // The program handles what arrives in order: once it has answered the manager's request
    // sent after them, it has dealt with the stranger's.
    manager.Request(QStringLiteral("/nsm/client/show_optional_gui"));
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/client/gui_is_shown"), ReplyDeadlineMs));
    QCOMPARE(manager.Count(QStringLiteral("/reply")), 0);
    QCOMPARE(manager.Count(QStringLiteral("/error")), 0);
    QCOMPARE(manager.Count(QStringLiteral("/nsm/client/gui_is_hidden")), 0);
    QVERIFY(stranger.ReceivePending().empty());
    QVERIFY(!QFileInfo::exists(SettingsFile(folder)));
    QVERIFY(m_display->IsMapped(*window));
    QTRY_VERIFY_WITH_TIMEOUT(program.ReadErrors().contains(IgnoredNotice), ReplyDeadlineMs);

    // The manager's own requests still work.
    manager.Request(QStringLiteral("/nsm/client/save"));
    QVERIFY(Replied(manager, QStringLiteral("/nsm/client/save")));
    QVERIFY(QFileInfo::exists(SettingsFile(folder)));
    manager.Request(QStringLiteral("/nsm/client/hide_optional_gui"));
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/client/gui_is_hidden"), ReplyDeadlineMs));
    QTRY_VERIFY_WITH_TIMEOUT(!m_display->IsMapped(*window), ReplyDeadlineMs);

    QCOMPARE(::kill(static_cast<pid_t>(program.Process.processId()), SIGTERM), 0);
    QVERIFY(program.Ended());
    QCOMPARE(program.Errors.count(IgnoredNotice), 1);
}

// An edit in the running program makes the session dirty, a save clean again: here the edit is
// a set-up of the set list recalled by a program change from a keyboard on the input.
void TstNsmProcess::editsReportDirtyAndSavesClean() {
    const Harness::TProgramHome home;
    QVERIFY(home.IsValid());
    Harness::TJackPeerProcess keyboard(Harness::TJackPeerProcess::TRole::Sender,
                                       ClientId(QStringLiteral("-keys")));
    QVERIFY(keyboard.IsReady());
    const QString setup = home.Path() + QStringLiteral("/loud.pultrion");
    TSetup loud = Harness::FirstStartSetup();
    loud.MasterVolume = 90;
    SetupFile::Write(setup, loud);
    const QString list = home.Path() + QStringLiteral("/gig.pultrion-setlist");
    SetListFile::Write(list, {setup});
    const QString folder = home.Path() + QStringLiteral("/session/") + ClientId();
    Plant(SettingsFile(folder), {{QStringLiteral("Global/In"), keyboard.Port()},
                                 {QStringLiteral("Global/SetList"), list},
                                 {QStringLiteral("Global/SetListRecall"), QStringLiteral("1")}});

    Harness::TNsmTestServer manager;
    TProgram program;
    QVERIFY(program.Start(home, *m_display, &manager));
    QVERIFY(OpenSession(manager, folder, ClientId()));
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/client/is_clean"), ReplyDeadlineMs));
    QTRY_VERIFY_WITH_TIMEOUT(keyboard.Connections() == 1, ReplyDeadlineMs);

    QVERIFY(keyboard.Send(QStringList{QStringLiteral("C0 00")}));
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/client/is_dirty"), ReplyDeadlineMs));
    manager.Request(QStringLiteral("/nsm/client/save"));
    QVERIFY(Replied(manager, QStringLiteral("/nsm/client/save")));
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/client/is_clean"), ReplyDeadlineMs));
    QCOMPARE(SetupFile::Read(SetupFileIn(folder)).MasterVolume, 90);
}

void TstNsmProcess::closingTheWindow_data() {
    QTest::addColumn<bool>("managed");
    QTest::addColumn<QString>("managerCapabilities");
    QTest::addColumn<bool>("hides");
    QTest::newRow("manager shows and hides the window") << true << ManagerWithGui << true;
    QTest::newRow("manager without optional-gui") << true << ":server-control:" << false;
    QTest::newRow("no session manager") << false << "" << false;
}

// The window manager's close: in a session whose manager can show the window again it hides
// the window and the program runs on until the manager ends it; otherwise the program ends.
void TstNsmProcess::closingTheWindow() {
    QFETCH(bool, managed);
    QFETCH(QString, managerCapabilities);
    QFETCH(bool, hides);
    const Harness::TProgramHome home;
    QVERIFY(home.IsValid());
    Harness::TNsmTestServer manager;
    TProgram program;
    // Without a manager to tell, the about window of a first start tells that the start-up is
    // over; it is closed as a user closes it.
    QVERIFY(program.Start(home, *m_display, managed ? &manager : nullptr, !managed));
    if (managed) {
        QVERIFY(OpenSession(manager, home.Path() + QStringLiteral("/session/") + ClientId(),
                            ClientId(), managerCapabilities));
    } else {
        const std::optional<Harness::TXDisplay::TWindow> about = m_display->WaitForWindowOf(
            program.Process.processId(), Harness::TXDisplay::TKind::Dialog, QStringLiteral("About"),
            ReplyDeadlineMs);
        QVERIFY(about);
        m_display->Close(*about);
        QTRY_VERIFY_WITH_TIMEOUT(!m_display->IsMapped(*about), ReplyDeadlineMs);
    }
    const std::optional<Harness::TXDisplay::TWindow> window = MainWindow(*m_display, program);
    QVERIFY(window);

    m_display->Close(*window);
    if (!hides) {
        QVERIFY(program.Ended());
        QCOMPARE(program.Process.exitCode(), 0);
        return;
    }
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/client/gui_is_hidden"), ReplyDeadlineMs));
    QTRY_VERIFY_WITH_TIMEOUT(!m_display->IsMapped(*window), ReplyDeadlineMs);
    QCOMPARE(program.Process.state(), QProcess::Running);
    manager.Request(QStringLiteral("/nsm/client/show_optional_gui"));
    QVERIFY(manager.WaitFor(QStringLiteral("/nsm/client/gui_is_shown"), ReplyDeadlineMs));
    QTRY_VERIFY_WITH_TIMEOUT(m_display->IsMapped(*window), ReplyDeadlineMs);
    QCOMPARE(::kill(static_cast<pid_t>(program.Process.processId()), SIGTERM), 0);
    QVERIFY(program.Ended());
    QCOMPARE(program.Process.exitCode(), 0);
}

void TstNsmProcess::refusedSessionsEndTheProgram_data() {
    QTest::addColumn<bool>("announceRefused");
    QTest::newRow("announce refused") << true;
    QTest::newRow("folder cannot be made") << false;
}

void TstNsmProcess::refusedSessionsEndTheProgram() {
    QFETCH(bool, announceRefused);
    Harness::TNsmTestServer manager;
    const Harness::TProgramHome home;
    QVERIFY(home.IsValid());
    // A plain file where the session's parent folder should be.
    const QString blocker = home.Path() + QStringLiteral("/not-a-folder");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    TProgram program;
    QVERIFY(program.Start(home, *m_display, &manager));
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
    QVERIFY(program.Ended());
    QCOMPARE(program.Process.exitCode(), 1);
    QVERIFY(!Harness::JackPortExists(ClientId() + QStringLiteral(":MIDI out")));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstNsmProcess>(argc, argv);
}

#include "tst_nsm_process.moc"
