#include "app/EditorProgram.h"
#include "app/StartUpAndShutdown.h"
#include "controls/Led.h"
#include "editor/AkaiGauge.h"
#include "editor/FrmMain.h"
#include "harness/JackClients.h"
#include "harness/JackEditorRig.h"
#include "harness/JackPeerProcess.h"
#include "harness/JackTools.h"
#include "harness/MemorySettingsBackend.h"
#include "harness/MessageLists.h"
#include "harness/MessageWaits.h"
#include "harness/ProcessCpu.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "platform/JackMidiDriver.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"
#include "platform/QtEventPump.h"
#include "platform/SwitchableMidiDriver.h"
#include "settings/SettingsStore.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QComboBox>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <memory>

// Devices that come and go on a real JACK server, with receivers of our own: the lists follow
// the server, and a selected output that comes back is opened again and gets the whole set-up
// (the connections made to the program's own ports are tst_own_ports_jack's). Every name carries
// the process id, so that test programs running at the same time on the same server do not meet.
namespace {
using Harness::FirstDifference;
using Harness::TJackPeerProcess;
// Within this the lists show a port that has come or gone.
constexpr int ListDeadlineMs = 1000;
// Within this a selected device that has gone is closed and shown as missing.
constexpr int GoneDeadlineMs = 1000;
// Within this a selected device that is back is opened and the set-up begins to arrive.
constexpr int BackDeadlineMs = 2000;
constexpr int PassThroughMs = Harness::TJackEditorRig::PassThroughDeadlineMs;
// While no server runs the program looks for one; over this time it takes at most 5 % of a core.
constexpr int IdleMs = 2000;
constexpr double IdleCpuLimitSeconds = 0.05 * IdleMs / 1000.0;
// A send of the whole set-up is under way this long after it began.
constexpr int CutAfterMs = 300;
// The whole set-up, some 1600 messages, leaves within this even on a loaded machine.
constexpr int SetUpDeadlineMs = 20000;

QString Prefix() {
    return QStringLiteral("pultrion-devices-%1").arg(QCoreApplication::applicationPid());
}

// The start-up of a first start, as messages on a port: its table without the pauses.
QStringList StartUpMessages() {
    return Harness::WithoutPauses(Harness::FirstStartStream());
}

// The store of a window started on the given output.
QMap<QString, QVariant> StoredOutput(const QString &output) {
    return {{QStringLiteral("Global/Out"), output}};
}

// The timers that run for the window and what it holds, each as "object: interval".
QStringList RunningTimers(TFrmAkai &window) {
    QStringList running;
    QList<QObject *> objects = window.findChildren<QObject *>();
    objects.prepend(&window);
    for (QObject *object : objects)
        for (const QAbstractEventDispatcher::TimerInfo &timer :
             QAbstractEventDispatcher::instance()->registeredTimers(object))
            running << QStringLiteral("%1 %2: %3 ms")
                           .arg(QLatin1String(object->metaObject()->className()),
                                object->objectName())
                           .arg(timer.interval);
    return running;
}

// Whether the whole start-up stream has arrived at the receiver and nothing more.
template <class TReceiver> bool SetUpArrived(Harness::TJackEditorRig &rig, TReceiver &receiver) {
    return receiver.Messages().size() >= StartUpMessages().size() && rig.Idle();
}
} // namespace

class TstDevicesJack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() {
        if (QTest::currentTestFailed())
            qWarning() << "Errors shown:" << Harness::ShownErrors().Errors;
    }
    void init() {
        Harness::ShownErrors().Errors.clear();
        Harness::ShownErrors().Withdrawn.clear();
    }
    void listsFollowPortsThatComeAndGo();
    void selectedOutputThatComesBackGetsTheSetUp_data();
    void selectedOutputThatComesBackGetsTheSetUp();
    void selectedInputThatComesBackPassesThroughAgain();
    void noMidiSystemIsSaidAndOneThatStartsIsTakenUp();
    void sendCutByTheServerStoppingEndsAndIsSaid();
    void idleWindowRunsNoTimer_data();
    void idleWindowRunsNoTimer();
    void midiMenuSwitchesTheSystemAndStoresIt();
    void storedMidiSystem_data();
    void storedMidiSystem();
};

void TstDevicesJack::initTestCase() {
    if (!Harness::JackServerReachable(Prefix()))
        QSKIP("No JACK server can be reached (tools/test.sh starts one)");
    const QString missing = Harness::MissingJackTool();
    QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" is missing")));
    QVERIFY(StartUpMessages().size() > 1000);
}

void TstDevicesJack::listsFollowPortsThatComeAndGo() {
    Harness::TJackEditorRig rig(Prefix().toStdString(),
                                StoredOutput(QLatin1String(MidiDevices::MapperName)));
    auto *inputs = rig.Find<QComboBox>("cbInDev");
    auto *outputs = rig.Find<QComboBox>("cbOutDev");
    QCOMPARE(outputs->currentText(), QLatin1String(MidiDevices::MapperName));

    auto receiver = std::make_unique<Harness::TJackReceiver>(Prefix() + "-late-synth");
    auto sender = std::make_unique<Harness::TJackSender>(Prefix() + "-late-keys");
    QVERIFY(receiver->IsOpen() && sender->IsOpen());
    QTRY_VERIFY_WITH_TIMEOUT(outputs->findText(receiver->Port()) >= 0 &&
                                 inputs->findText(sender->Port()) >= 0,
                             ListDeadlineMs);
    // The order holds: the program's own port first, "[None]" last; the selection stays.
    QCOMPARE(outputs->itemText(0), QLatin1String(MidiDevices::MapperName));
    QCOMPARE(outputs->itemText(outputs->count() - 1), QStringLiteral("[None]"));
    QCOMPARE(inputs->itemText(inputs->count() - 1), QStringLiteral("[None]"));
    QCOMPARE(outputs->currentText(), QLatin1String(MidiDevices::MapperName));
    QCOMPARE(inputs->currentText(), QStringLiteral("[None]"));

    const QString receiverPort = receiver->Port();
    const QString senderPort = sender->Port();
    receiver.reset();
    sender.reset();
    QTRY_VERIFY_WITH_TIMEOUT(
        outputs->findText(receiverPort) < 0 && inputs->findText(senderPort) < 0, ListDeadlineMs);
    QCOMPARE(outputs->currentText(), QLatin1String(MidiDevices::MapperName));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

// The synthesiser is a program of its own, as in a rig: it quits or crashes, and a new one
// opens the same port.
void TstDevicesJack::selectedOutputThatComesBackGetsTheSetUp_data() {
    QTest::addColumn<bool>("crashes");
    QTest::newRow("closes its client") << false;
    QTest::newRow("killed") << true;
}

void TstDevicesJack::selectedOutputThatComesBackGetsTheSetUp() {
    QFETCH(bool, crashes);
    const QString name = Prefix() + "-replugged";
    auto synth = std::make_unique<TJackPeerProcess>(TJackPeerProcess::TRole::Receiver, name);
    QVERIFY(synth->IsReady());
    const QString port = synth->Port();
    Harness::TJackEditorRig rig(Prefix().toStdString(), StoredOutput(port));
    auto *output = rig.Find<TMidiOutput>("moMIDI");
    auto *outputs = rig.Find<QComboBox>("cbOutDev");
    QVERIFY(output->IsOpen());
    QTRY_VERIFY_WITH_TIMEOUT(SetUpArrived(rig, *synth), SetUpDeadlineMs);

    // Gone: the one error of a vanished device, and the entry stays selected, marked missing.
    if (crashes)
        synth->Kill();
    else
        QVERIFY(synth->Quit());
    const QStringList vanished{"MIDI output Device " + port +
                               " is no longer available; it has been closed"};
    QTRY_COMPARE_WITH_TIMEOUT(Harness::ShownErrors().Errors, vanished, GoneDeadlineMs);
    QVERIFY(!output->IsOpen());
    QTRY_COMPARE_WITH_TIMEOUT(outputs->currentText(), port + " (not available)", GoneDeadlineMs);

    // Back: opened again without asking, and the whole set-up arrives at the new port.
    synth = std::make_unique<TJackPeerProcess>(TJackPeerProcess::TRole::Receiver, name);
    QVERIFY(synth->IsReady());
    QCOMPARE(synth->Port(), port);
    QTRY_VERIFY_WITH_TIMEOUT(!synth->Messages().isEmpty(), BackDeadlineMs);
    QTRY_VERIFY_WITH_TIMEOUT(SetUpArrived(rig, *synth), SetUpDeadlineMs);
    QVERIFY(output->IsOpen());
    QCOMPARE(outputs->currentText(), port);
    const QString difference = FirstDifference(synth->Messages(), StartUpMessages());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(Harness::ShownErrors().Errors, vanished);
    // The box that told of its going closes by itself.
    QCOMPARE(Harness::ShownErrors().Withdrawn, vanished);
}

// The keyboard is a program of its own that quits and comes back: the input is closed with
// its error, opened again by itself, and what is played passes through again.
void TstDevicesJack::selectedInputThatComesBackPassesThroughAgain() {
    const QString name = Prefix() + "-keys";
    auto keys = std::make_unique<TJackPeerProcess>(TJackPeerProcess::TRole::Sender, name);
    TJackPeerProcess synth(TJackPeerProcess::TRole::Receiver, Prefix() + "-keys-synth");
    QVERIFY(keys->IsReady() && synth.IsReady());
    const QString port = keys->Port();
    Harness::TJackEditorRig rig(
        Prefix().toStdString(),
        {{QStringLiteral("Global/In"), port}, {QStringLiteral("Global/Out"), synth.Port()}});
    auto *input = rig.Find<TMidiInput>("miMIDI");
    auto *inputs = rig.Find<QComboBox>("cbInDev");
    QVERIFY(input->IsOpen());
    QTRY_VERIFY_WITH_TIMEOUT(SetUpArrived(rig, synth), SetUpDeadlineMs);
    // The first start edits P 2, on channel 2.
    const QStringList played{"90 40 64", "80 40 00"};
    const QStringList passed{"91 40 64", "81 40 00"};
    QVERIFY(keys->Send(played));
    const auto passedOn = [&] { return synth.Messages().mid(StartUpMessages().size()); };
    QString missing = Harness::WaitForMessages(passedOn, passed, PassThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));

    QVERIFY(keys->Quit());
    const QStringList vanished{"MIDI Input Device " + port +
                               " is no longer available; it has been closed"};
    QTRY_COMPARE_WITH_TIMEOUT(Harness::ShownErrors().Errors, vanished, GoneDeadlineMs);
    QVERIFY(!input->IsOpen());
    QTRY_COMPARE_WITH_TIMEOUT(inputs->currentText(), port + " (not available)", GoneDeadlineMs);

    keys = std::make_unique<TJackPeerProcess>(TJackPeerProcess::TRole::Sender, name);
    QVERIFY(keys->IsReady());
    QCOMPARE(keys->Port(), port);
    QTRY_VERIFY_WITH_TIMEOUT(input->IsOpen(), BackDeadlineMs);
    QTRY_COMPARE(Harness::JackConnections(port), QStringList(Prefix() + ":MIDI in"));
    QCOMPARE(inputs->currentText(), port);
    QVERIFY(keys->Send(played));
    missing = Harness::WaitForMessages(passedOn, passed + passed, PassThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(Harness::ShownErrors().Errors, vanished);
    QCOMPARE(Harness::ShownErrors().Withdrawn, vanished);
}

// Started while no server runs (and no ALSA sequencer is there): one message says what to do,
// the program's port is marked as not available, and the program idles until a server starts;
// then it takes it up and the stored output gets the whole set-up.
void TstDevicesJack::noMidiSystemIsSaidAndOneThatStartsIsTakenUp() {
    Harness::TPrivateJackServer server(Prefix() + "-later", 1024);
    const auto endServer = qScopeGuard([&] { server.Kill(); });
    qputenv("JACK_DEFAULT_SERVER", (Prefix() + "-later").toLocal8Bit());
    const QString port = Prefix() + "-later-synth:in";
    Harness::TJackEditorRig rig(Prefix().toStdString(), StoredOutput(port));
    auto *outputs = rig.Find<QComboBox>("cbOutDev");
    const QStringList noSystem{
        "No MIDI system is running. Start a JACK server, for example with a patchbay program, or "
        "load the ALSA sequencer; then choose a device."};
    QCOMPARE(Harness::ShownErrors().Errors, noSystem);
    QCOMPARE(outputs->itemText(0), QStringLiteral("Pultrion virtual port (not available)"));
    QCOMPARE(outputs->currentText(), port + " (not available)");

    // Looking for a server now and then costs next to nothing.
    const double cpuBefore = Harness::ProcessCpuSeconds();
    QTest::qWait(IdleMs);
    const double cpu = Harness::ProcessCpuSeconds() - cpuBefore;
    QVERIFY2(cpu < IdleCpuLimitSeconds, qPrintable(QString("%1 s of CPU").arg(cpu)));

    QVERIFY(server.Start());
    TJackPeerProcess synth(TJackPeerProcess::TRole::Receiver, Prefix() + "-later-synth");
    QVERIFY(synth.IsReady());
    QCOMPARE(synth.Port(), port);
    QTRY_VERIFY_WITH_TIMEOUT(!synth.Messages().isEmpty(), BackDeadlineMs);
    QTRY_VERIFY_WITH_TIMEOUT(SetUpArrived(rig, synth), SetUpDeadlineMs);
    const QString difference = FirstDifference(synth.Messages(), StartUpMessages());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(outputs->itemText(0), QStringLiteral("Pultrion virtual port"));
    QCOMPARE(outputs->currentText(), port);
    QCOMPARE(Harness::ShownErrors().Errors, noSystem);
    QVERIFY(Harness::ShownErrors().Withdrawn.contains(noSystem.front()));
}

// The server ends while "Send set-up" sends: the send ends with its progress window, the stop
// is told once, and a second "Send set-up" says that no output is open.
void TstDevicesJack::sendCutByTheServerStoppingEndsAndIsSaid() {
    Harness::TPrivateJackServer server(Prefix() + "-cut", 1024);
    const auto endServer = qScopeGuard([&] { server.Kill(); });
    QVERIFY(server.Start());
    TJackPeerProcess synth(TJackPeerProcess::TRole::Receiver, Prefix() + "-cut-synth");
    QVERIFY(synth.IsReady());
    Harness::TJackEditorRig rig(Prefix().toStdString(), StoredOutput(synth.Port()));
    QTRY_VERIFY_WITH_TIMEOUT(SetUpArrived(rig, synth), SetUpDeadlineMs);

    QTimer::singleShot(CutAfterMs, [&] { server.Kill(); });
    auto *send = rig.Find<QAction>("mnSendSetUp");
    send->trigger();
    // The progress window shows the stream going out until the server has stopped.
    auto *progress = rig.Window().findChild<TFrmGauge *>();
    QVERIFY(progress != nullptr);
    const QStringList stopped{"The JACK server has stopped; MIDI input and output are closed."};
    QTRY_COMPARE(Harness::ShownErrors().Errors, stopped);
    QTRY_VERIFY(!progress->isVisible() && rig.Window().isVisible());
    QVERIFY(!rig.Find<TMidiOutput>("moMIDI")->IsOpen());
    QVERIFY2(synth.Messages().size() < 2 * StartUpMessages().size(), "the send was not cut");

    send->trigger();
    QCOMPARE(Harness::ShownErrors().Errors,
             stopped + QStringList("No MIDI output is open, so the set-up was not sent. Choose a "
                                   "device in MIDI Out."));
}

// JACK tells of every port and connection that comes or goes: once the set-up has gone out,
// nothing is left to look at from time to time, with the devices open or not.
void TstDevicesJack::idleWindowRunsNoTimer_data() {
    QTest::addColumn<bool>("toDevices");
    QTest::newRow("the program's own port") << false;
    QTest::newRow("a device each way") << true;
}

void TstDevicesJack::idleWindowRunsNoTimer() {
    QFETCH(bool, toDevices);
    Harness::TJackReceiver synth(Prefix() + "-idle-synth");
    Harness::TJackSender keys(Prefix() + "-idle-keys");
    QVERIFY(synth.IsOpen() && keys.IsOpen());
    Harness::TJackEditorRig rig(Prefix().toStdString(),
                                StoredOutput(QLatin1String(MidiDevices::MapperName)));
    if (toDevices) {
        QTRY_VERIFY(rig.ChooseDevices(keys.Port(), synth.Port()));
        QVERIFY(rig.Find<TMidiInput>("miMIDI")->IsOpen());
    }
    QVERIFY(rig.Find<TMidiOutput>("moMIDI")->IsOpen());
    QTRY_COMPARE_WITH_TIMEOUT(RunningTimers(rig.Window()), QStringList(), SetUpDeadlineMs);
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

// The MIDI menu on systems of which only JACK is there: ALSA gives one error and leaves both
// devices closed; JACK again opens the selected output by name and sends it the set-up. The
// choice is stored at shutdown.
void TstDevicesJack::midiMenuSwitchesTheSystemAndStoresIt() {
    Harness::TJackReceiver synth(Prefix() + "-switched");
    QVERIFY(synth.IsOpen());
    TSwitchableMidiDriver systems([](TMidiSystem system) -> std::unique_ptr<TMidiDriver> {
        if (system == TMidiSystem::Alsa)
            return nullptr;
        return std::make_unique<TJackMidiDriver>(Prefix().toStdString());
    });
    systems.Select(TMidiSystem::Jack);
    TMemorySettingsBackend settings;
    settings.Values.insert(QStringLiteral("Global/Out"), synth.Port());
    TSettingsStore store(settings);
    TQtEventPump pump;
    auto program = std::make_unique<TEditorProgram>(systems, pump, store);
    TFrmAkai *window = &program->Window();
    window->SetMidiSystems(&systems);
    auto *output = window->findChild<TMidiOutput *>("moMIDI");
    auto *outputs = window->findChild<QComboBox *>("cbOutDev");
    auto *alsa = window->findChild<QAction *>("mnMidiAlsa");
    auto *jack = window->findChild<QAction *>("mnMidiJack");
    QVERIFY(jack->isChecked() && output->IsOpen());
    QTRY_VERIFY_WITH_TIMEOUT(synth.Messages().size() >= StartUpMessages().size(), SetUpDeadlineMs);

    alsa->trigger();
    QCOMPARE(Harness::ShownErrors().Errors,
             QStringList("The ALSA sequencer is not available; MIDI input and output are closed."));
    QVERIFY(alsa->isChecked());
    QVERIFY(!output->IsOpen() && !window->findChild<TMidiInput *>("miMIDI")->IsOpen());
    QCOMPARE(outputs->currentText(), synth.Port() + " (not available)");
    QTRY_COMPARE(synth.Connections(), 0);

    synth.Clear();
    jack->trigger();
    QVERIFY(jack->isChecked() && output->IsOpen());
    QCOMPARE(outputs->currentText(), synth.Port());
    QTRY_VERIFY_WITH_TIMEOUT(synth.Messages().size() >= StartUpMessages().size() &&
                                 !window->findChild<TLED *>("ledOut")->LedOn(),
                             SetUpDeadlineMs);
    const QString difference = FirstDifference(synth.Messages(), StartUpMessages());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(Harness::ShownErrors().Errors.size(), 1);

    program.reset();
    QCOMPARE(settings.Values.value("Global/MidiSystem").toString(), QStringLiteral("jack"));
}

void TstDevicesJack::storedMidiSystem_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("system");
    QTest::newRow("nothing stored") << QVariant() << int(TMidiSystem::Automatic);
    QTest::newRow("auto") << QVariant("auto") << int(TMidiSystem::Automatic);
    QTest::newRow("alsa") << QVariant("alsa") << int(TMidiSystem::Alsa);
    QTest::newRow("jack") << QVariant("jack") << int(TMidiSystem::Jack);
    QTest::newRow("anything else") << QVariant("oss") << int(TMidiSystem::Automatic);
    QTest::newRow("not text") << QVariant(QByteArray("jack")) << int(TMidiSystem::Automatic);
}

void TstDevicesJack::storedMidiSystem() {
    QFETCH(QVariant, stored);
    QFETCH(int, system);
    TMemorySettingsBackend settings;
    if (stored.isValid())
        settings.Values.insert(QStringLiteral("Global/MidiSystem"), stored);
    TSettingsStore store(settings);
    QCOMPARE(int(TStartUpAndShutdown::StoredMidiSystem(store)), system);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstDevicesJack>(argc, argv);
}

#include "tst_devices_jack.moc"
