#include "app/EditorProgram.h"
#include "editor/AkaiGauge.h"
#include "editor/FrmMain.h"
#include "editor/MidiMonitorModel.h"
#include "editor/MidiMonitorWindow.h"
#include "harness/JackEditorRig.h"
#include "harness/JackPeerProcess.h"
#include "harness/JackTools.h"
#include "harness/MemorySettingsBackend.h"
#include "harness/MessageLists.h"
#include "harness/MessageWaits.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "platform/JackMidiDriver.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"
#include "platform/QtEventPump.h"
#include "platform/SwitchableMidiDriver.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <memory>

// The program's own ports on a real JACK server, with synthesisers and keyboards of our own in
// processes of their own: every program connected to the output port gets the whole set-up,
// whatever was connected before and whatever "MIDI Out" showed; what is connected to the input
// port is played. Every name carries the process id, so that test programs running at the same
// time on the same server do not meet.
namespace {
using Harness::FirstDifference;
using Harness::TJackPeerProcess;
using TRole = Harness::TJackPeerProcess::TRole;

// The whole set-up, some 1600 messages, leaves within this even on a loaded machine.
constexpr int SetUpDeadlineMs = 20000;
// Within this a synthesiser connected to the output port hears the set-up begin.
constexpr int SetUpStartMs = 2000;
// A client killed may keep its name on the server for a moment.
constexpr int NameFreeDeadlineMs = 5000;

QString Prefix() {
    return QStringLiteral("pultrion-own-%1").arg(QCoreApplication::applicationPid());
}

QString OutputPort() {
    return Prefix() + QStringLiteral(":MIDI out");
}

QString InputPort() {
    return Prefix() + QStringLiteral(":MIDI in");
}

const QString OwnPort = QString::fromLatin1(MidiDevices::MapperName);

// The start-up of a first start, as a port receives it.
QStringList SetUp() {
    return Harness::WithoutPauses(Harness::FirstStartStream());
}

QStringList Times(const QStringList &stream, int times) {
    QStringList all;
    for (int n = 0; n < times; ++n)
        all << stream;
    return all;
}

QMap<QString, QVariant> Stored(const QString &in, const QString &out) {
    return {{QStringLiteral("Global/In"), in}, {QStringLiteral("Global/Out"), out}};
}

// Waits until the peer has received the set-up so many times over and the window is idle.
bool Received(Harness::TJackEditorRig &rig, TJackPeerProcess &peer, int setUps) {
    return QTest::qWaitFor(
        [&] { return peer.Messages().size() >= setUps * SetUp().size() && rig.Idle(); },
        SetUpDeadlineMs);
}

std::unique_ptr<TJackPeerProcess> StartPeer(TRole role, const QString &client) {
    const QDeadlineTimer deadline(NameFreeDeadlineMs);
    auto peer = std::make_unique<TJackPeerProcess>(role, client);
    while (!peer->IsReady() && !deadline.hasExpired()) {
        QTest::qWait(100);
        peer = std::make_unique<TJackPeerProcess>(role, client);
    }
    return peer;
}

// Chooses the program's own port, the first entry of a device list, with the keyboard, as a
// user does. One key: on a shared server the entries between are other programs' ports.
void ChooseOwnPortWithKeys(QComboBox *list) {
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
}

// The errors that the window has shown, one a line.
QString ShownErrors() {
    return Harness::ShownErrors().Errors.join(QLatin1Char('\n'));
}
} // namespace

class TstOwnPortsJack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { Harness::ShownErrors().Errors.clear(); }
    void everyNewListenerGetsTheSetUp();
    void listenersOfTheSameMomentShareOneSetUp();
    void listenerAfterASwitchFromADeviceGetsTheSetUp_data();
    void listenerAfterASwitchFromADeviceGetsTheSetUp();
    void listenerThatComesBackGetsTheSetUpAgain_data();
    void listenerThatComesBackGetsTheSetUpAgain();
    void listenerWhileNoOutputIsChosenChoosesTheProgramsPort();
    void sourceWhileNoInputIsChosenIsPlayed();
    void ownPortsOfASystemThatIsNotThereAreShownSo();
};

void TstOwnPortsJack::initTestCase() {
    if (!Harness::JackServerReachable(Prefix()))
        QSKIP("No JACK server can be reached (tools/test.sh starts one)");
    const QString missing = Harness::MissingJackTool();
    QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" is missing")));
    QVERIFY(SetUp().size() > 1000);
}

// A second synthesiser connected while the first stays gets the whole set-up too; the first
// hears it again, as it listens to the same port.
void TstOwnPortsJack::everyNewListenerGetsTheSetUp() {
    Harness::TJackEditorRig rig(Prefix().toStdString(), Stored(QStringLiteral("[None]"), OwnPort));
    QVERIFY(rig.Find<TMidiOutput>("moMIDI")->IsOpen());
    QVERIFY(QTest::qWaitFor([&] { return rig.Idle(); }, SetUpDeadlineMs));

    const auto first = StartPeer(TRole::Receiver, Prefix() + "-first");
    QVERIFY(first->IsReady());
    QVERIFY(Harness::JackConnect(OutputPort(), first->Port()));
    QVERIFY(Received(rig, *first, 1));
    QString difference = FirstDifference(first->Messages(), SetUp());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    const auto second = StartPeer(TRole::Receiver, Prefix() + "-second");
    QVERIFY(second->IsReady());
    QVERIFY(Harness::JackConnect(OutputPort(), second->Port()));
    QVERIFY(Received(rig, *second, 1));
    QVERIFY(Received(rig, *first, 2));
    difference = FirstDifference(second->Messages(), SetUp());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    difference = FirstDifference(first->Messages(), Times(SetUp(), 2));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(!first->Lost() && !second->Lost());
    QVERIFY2(ShownErrors().isEmpty(), qPrintable(ShownErrors()));
}

// Two synthesisers connected at the same moment, as a patchbay restores them, share one set-up.
void TstOwnPortsJack::listenersOfTheSameMomentShareOneSetUp() {
    Harness::TJackEditorRig rig(Prefix().toStdString(), Stored(QStringLiteral("[None]"), OwnPort));
    QVERIFY(QTest::qWaitFor([&] { return rig.Idle(); }, SetUpDeadlineMs));
    const auto first = StartPeer(TRole::Receiver, Prefix() + "-left");
    const auto second = StartPeer(TRole::Receiver, Prefix() + "-right");
    QVERIFY(first->IsReady() && second->IsReady());

    QVERIFY(Harness::JackConnectAtOnce(
        {{OutputPort(), first->Port()}, {OutputPort(), second->Port()}}));
    QVERIFY(Received(rig, *first, 1));
    QVERIFY(Received(rig, *second, 1));
    // A second set-up would follow the first at once, before the window is idle.
    for (TJackPeerProcess *synth : {first.get(), second.get()}) {
        const QString difference = FirstDifference(synth->Messages(), SetUp());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    QVERIFY2(ShownErrors().isEmpty(), qPrintable(ShownErrors()));
}

// "MIDI Out" goes from a device back to the program's own port; the synthesiser patched in
// next gets the whole set-up, also while the set-up of the switch is still going out.
void TstOwnPortsJack::listenerAfterASwitchFromADeviceGetsTheSetUp_data() {
    QTest::addColumn<bool>("whileSending");
    QTest::newRow("patched in once the switch's set-up is out") << false;
    QTest::newRow("patched in while the switch's set-up goes out") << true;
}

void TstOwnPortsJack::listenerAfterASwitchFromADeviceGetsTheSetUp() {
    QFETCH(bool, whileSending);
    const auto module = StartPeer(TRole::Receiver, Prefix() + "-module");
    QVERIFY(module->IsReady());
    Harness::TJackEditorRig rig(Prefix().toStdString(),
                                Stored(QStringLiteral("[None]"), module->Port()));
    QVERIFY(Received(rig, *module, 1));
    const auto synth = StartPeer(TRole::Receiver, Prefix() + "-synth");
    QVERIFY(synth->IsReady());

    // The set-up of the switch goes out behind the progress window, which is up for as long as
    // it is sent; the window handles the timer's ticks meanwhile.
    bool connected = false;
    QTimer duringTheSend;
    duringTheSend.setInterval(5);
    QObject::connect(&duringTheSend, &QTimer::timeout, [&] {
        const TFrmGauge *progress = rig.Window().ProgressWindow();
        if (connected || progress == nullptr || !progress->isVisible())
            return;
        connected = Harness::JackConnect(OutputPort(), synth->Port());
    });
    if (whileSending)
        duringTheSend.start();
    auto *output = rig.Find<TMidiOutput>("moMIDI");
    ChooseOwnPortWithKeys(rig.Find<QComboBox>("cbOutDev"));
    // The choice runs once the list is done with the key; its set-up is out once the window
    // is idle.
    QTRY_VERIFY(output->IsOpen() && output->DeviceID() == TMidiOutput::MapperID);
    QCOMPARE(rig.Find<QComboBox>("cbOutDev")->currentText(), OwnPort);
    QTRY_VERIFY_WITH_TIMEOUT(rig.Idle(), SetUpStartMs);
    QCOMPARE(connected, whileSending);
    if (!whileSending)
        QVERIFY(Harness::JackConnect(OutputPort(), synth->Port()));

    QVERIFY(QTest::qWaitFor([&] { return !synth->Messages().isEmpty(); }, SetUpStartMs));
    QVERIFY(Received(rig, *synth, 1));
    // Joined while a set-up went out, it hears the end of that one, then the whole set-up.
    const QStringList received = synth->Messages();
    if (whileSending)
        QVERIFY(received.size() > SetUp().size());
    else
        QCOMPARE(received.size(), SetUp().size());
    const QString difference =
        FirstDifference(received.mid(received.size() - SetUp().size()), SetUp());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The device was let go: it heard the start-up and nothing after it.
    QCOMPARE(module->Connections(), 0);
    QCOMPARE(module->Messages(), SetUp());
    QVERIFY2(ShownErrors().isEmpty(), qPrintable(ShownErrors()));
}

// A synthesiser connected by hand to the program's own port quits or crashes, starts again and
// is connected again: it gets the whole set-up again.
void TstOwnPortsJack::listenerThatComesBackGetsTheSetUpAgain_data() {
    QTest::addColumn<bool>("killed");
    QTest::newRow("closes its client") << false;
    QTest::newRow("killed") << true;
}

void TstOwnPortsJack::listenerThatComesBackGetsTheSetUpAgain() {
    QFETCH(bool, killed);
    Harness::TJackEditorRig rig(Prefix().toStdString(), Stored(QStringLiteral("[None]"), OwnPort));
    const QString name = Prefix() + "-comeback";
    auto synth = StartPeer(TRole::Receiver, name);
    QVERIFY(synth->IsReady());
    const QString port = synth->Port();
    QVERIFY(Harness::JackConnect(OutputPort(), port));
    QVERIFY(Received(rig, *synth, 1));

    if (killed)
        synth->Kill();
    else
        synth->Quit();
    QTRY_VERIFY_WITH_TIMEOUT(!Harness::JackPortExists(port), NameFreeDeadlineMs);
    synth = StartPeer(TRole::Receiver, name);
    QVERIFY(synth->IsReady());
    QCOMPARE(synth->Port(), port);
    QVERIFY(Harness::JackConnect(OutputPort(), port));
    QVERIFY(QTest::qWaitFor([&] { return !synth->Messages().isEmpty(); }, SetUpStartMs));
    QVERIFY(Received(rig, *synth, 1));
    const QString difference = FirstDifference(synth->Messages(), SetUp());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY2(ShownErrors().isEmpty(), qPrintable(ShownErrors()));
}

// With "[None]" as "MIDI Out" a synthesiser patched to the program's output port chooses it:
// the list shows it, and the synthesiser gets the whole set-up.
void TstOwnPortsJack::listenerWhileNoOutputIsChosenChoosesTheProgramsPort() {
    Harness::TJackEditorRig rig(Prefix().toStdString(),
                                Stored(QStringLiteral("[None]"), QStringLiteral("[None]")));
    auto *outputs = rig.Find<QComboBox>("cbOutDev");
    QCOMPARE(outputs->currentText(), QStringLiteral("[None]"));
    QVERIFY(!rig.Find<TMidiOutput>("moMIDI")->IsOpen());

    const auto synth = StartPeer(TRole::Receiver, Prefix() + "-patched");
    QVERIFY(synth->IsReady());
    QVERIFY(Harness::JackConnect(OutputPort(), synth->Port()));
    QTRY_COMPARE(outputs->currentText(), OwnPort);
    QVERIFY(rig.Find<TMidiOutput>("moMIDI")->IsOpen());
    QVERIFY(Received(rig, *synth, 1));
    const QString difference = FirstDifference(synth->Messages(), SetUp());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY2(ShownErrors().isEmpty(), qPrintable(ShownErrors()));
}

// With "[None]" as "MIDI In" a keyboard patched to the program's input port chooses it: what
// it plays goes to the active part (P 2, channel 2) and the monitor shows it.
void TstOwnPortsJack::sourceWhileNoInputIsChosenIsPlayed() {
    const auto synth = StartPeer(TRole::Receiver, Prefix() + "-player");
    QVERIFY(synth->IsReady());
    Harness::TJackEditorRig rig(Prefix().toStdString(),
                                Stored(QStringLiteral("[None]"), synth->Port()));
    QVERIFY(Received(rig, *synth, 1));
    synth->Clear();
    auto *inputs = rig.Find<QComboBox>("cbInDev");
    QCOMPARE(inputs->currentText(), QStringLiteral("[None]"));
    QTest::keyClick(&rig.Window(), Qt::Key_M, Qt::ControlModifier);
    auto *monitor = rig.Window().findChild<TMidiMonitorWindow *>("FrmMidiMonitor");
    QVERIFY(monitor != nullptr && monitor->isVisible());

    const auto keys = StartPeer(TRole::Sender, Prefix() + "-keys");
    QVERIFY(keys->IsReady());
    QVERIFY(Harness::JackConnect(keys->Port(), InputPort()));
    QTRY_COMPARE(inputs->currentText(), OwnPort);
    QVERIFY(rig.Find<TMidiInput>("miMIDI")->IsOpen());
    QVERIFY(keys->Send({0x92, 0x3C, 0x64}));
    QVERIFY(keys->Send({0x82, 0x3C, 0x00}));

    const int passThroughMs = Harness::TJackEditorRig::PassThroughDeadlineMs;
    QString missing = Harness::WaitForMessages([&] { return synth->Messages(); },
                                               {"91 3C 64", "81 3C 00"}, passThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    missing = Harness::WaitForMessages([&] { return Harness::MonitorRows(monitor->Model()); },
                                       {"in\t92 3C 64\tNote on C3 velocity 100 (ch 3)",
                                        "thru\t91 3C 64\tNote on C3 velocity 100 (ch 2)",
                                        "in\t82 3C 00\tNote off C3 velocity 0 (ch 3)",
                                        "thru\t81 3C 00\tNote off C3 velocity 0 (ch 2)"},
                                       passThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY2(ShownErrors().isEmpty(), qPrintable(ShownErrors()));
}

// Switched to a MIDI system that is not there, both lists show the program's own ports as not
// available, as they are; back on JACK, both are there and open again.
void TstOwnPortsJack::ownPortsOfASystemThatIsNotThereAreShownSo() {
    TSwitchableMidiDriver systems([](TMidiSystem system) -> std::unique_ptr<TMidiDriver> {
        if (system == TMidiSystem::Alsa)
            return nullptr;
        return std::make_unique<TJackMidiDriver>(Prefix().toStdString());
    });
    systems.Select(TMidiSystem::Jack);
    TMemorySettingsBackend settings;
    settings.Values.insert(QStringLiteral("Global/In"), OwnPort);
    settings.Values.insert(QStringLiteral("Global/Out"), OwnPort);
    TSettingsStore store(settings);
    TQtEventPump pump;
    auto program = std::make_unique<TEditorProgram>(systems, pump, store);
    TFrmAkai *window = &program->Window();
    window->SetMidiSystems(&systems);
    auto *inputs = window->findChild<QComboBox *>("cbInDev");
    auto *outputs = window->findChild<QComboBox *>("cbOutDev");
    auto *input = window->findChild<TMidiInput *>("miMIDI");
    auto *output = window->findChild<TMidiOutput *>("moMIDI");
    QCOMPARE(inputs->currentText(), OwnPort);
    QCOMPARE(outputs->currentText(), OwnPort);
    QVERIFY(input->IsOpen() && output->IsOpen());

    window->findChild<QAction *>("mnMidiAlsa")->trigger();
    QCOMPARE(Harness::ShownErrors().Errors,
             QStringList("The ALSA sequencer is not available; MIDI input and output are closed."));
    QCOMPARE(inputs->currentText(), OwnPort + " (not available)");
    QCOMPARE(outputs->currentText(), OwnPort + " (not available)");
    QVERIFY(!input->IsOpen() && !output->IsOpen());
    QVERIFY(!Harness::JackPortExists(OutputPort()));

    window->findChild<QAction *>("mnMidiJack")->trigger();
    QCOMPARE(inputs->currentText(), OwnPort);
    QCOMPARE(outputs->currentText(), OwnPort);
    QVERIFY(input->IsOpen() && output->IsOpen());
    QCOMPARE(Harness::ShownErrors().Errors.size(), 1);
    program.reset();
    QCOMPARE(settings.Values.value("Global/In").toString(), OwnPort);
    QCOMPARE(settings.Values.value("Global/Out").toString(), OwnPort);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstOwnPortsJack>(argc, argv);
}

#include "tst_own_ports_jack.moc"
