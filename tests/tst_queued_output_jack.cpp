#include "editor/FrmMain.h"
#include "editor/MidiMonitorModel.h"
#include "editor/MidiMonitorWindow.h"
#include "harness/JackClients.h"
#include "harness/JackEditorRig.h"
#include "harness/JackPeerProcess.h"
#include "harness/JackTools.h"
#include "harness/MessageLists.h"
#include "harness/PartStreams.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "platform/MidiOut.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

// What the window queues for its output goes out while the window goes on: Quit lets it go
// out, a stop request and a change of output drop it, an edit made meanwhile follows it, and the
// monitor shows each message as it went out. On the program's JACK driver, with receivers of our
// own in processes of their own.
namespace {
using Harness::TJackPeerProcess;
using TRole = Harness::TJackPeerProcess::TRole;

constexpr int NameFreeDeadlineMs = 5000;
constexpr int StreamDeadlineMs = 20000;

QString Prefix() {
    return QStringLiteral("pultrion-queued-%1").arg(QCoreApplication::applicationPid());
}

// The start-up of a first start, as messages on a port: its table without the pauses.
QStringList StartUpMessages() {
    return Harness::WithoutPauses(Harness::FirstStartStream());
}

QMap<QString, QVariant> StoredOutput(const QString &output) {
    return {{QStringLiteral("Global/Out"), output}};
}

std::unique_ptr<TJackPeerProcess> StartReceiver(const QString &client) {
    const QDeadlineTimer deadline(NameFreeDeadlineMs);
    auto peer = std::make_unique<TJackPeerProcess>(TRole::Receiver, client);
    while (!peer->IsReady() && !deadline.hasExpired()) {
        QTest::qWait(100);
        peer = std::make_unique<TJackPeerProcess>(TRole::Receiver, client);
    }
    return peer;
}

// Empty when received is the beginning of the stream, cut short, after a whole message that
// is not one of a parameter number's selecting controllers; otherwise what is wrong.
QString CutAfterAWholeGroup(const QStringList &received, const QStringList &stream) {
    if (received.isEmpty() || received.size() >= stream.size())
        return QStringLiteral("%1 of %2 messages arrived").arg(received.size()).arg(stream.size());
    const QString difference = Harness::FirstDifference(received, stream.mid(0, received.size()));
    if (!difference.isEmpty())
        return difference;
    const QString controller = received.back().section(QLatin1Char(' '), 1, 1);
    if (received.back().startsWith(QLatin1Char('B')) &&
        QStringList({"63", "62", "65", "64"}).contains(controller))
        return QStringLiteral("cut inside a parameter number after ") + received.back();
    return {};
}

// Waits until everything sent to the receiver before now has arrived: a marker sent to it by a
// client of the test's own, in a later cycle, arrives after it. What came before the marker.
QStringList ArrivedSoFar(TJackPeerProcess &receiver) {
    const QString marker = QStringLiteral("FE");
    Harness::TJackSender sender(Prefix() + "-marker");
    if (!sender.IsOpen() || !Harness::JackConnect(sender.Port(), receiver.Port()) ||
        !QTest::qWaitFor([&] { return sender.Connections() == 1; }) ||
        sender.SendInOneCycle({{0, {0xFE}}}) == 0 ||
        !QTest::qWaitFor([&] { return receiver.Messages().contains(marker); }, 5000))
        return {QStringLiteral("the marker did not arrive")};
    QStringList received = receiver.Messages();
    received.removeAll(marker);
    return received;
}

// The milliseconds since the program started of a monitor row's time ("mm:ss.mmm").
double RowTimeMs(const QString &row) {
    const QString time = row.section(QLatin1Char('\t'), 0, 0);
    return time.section(QLatin1Char(':'), 0, 0).toDouble() * 60000 +
           time.section(QLatin1Char(':'), 1).toDouble() * 1000;
}
} // namespace

class TstQueuedOutputJack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void quitLetsWhatIsQueuedGoOut();
    void stopRequestDropsTheRestAfterAWholeGroup();
    void changeOfOutputDropsWhatWaitsForTheOldOne();
    void clickDuringADrumPartLoadIsHandledAtOnceAndFollowsIt();
    void monitorShowsOutRowsAsTheyGoOut();
};

void TstQueuedOutputJack::initTestCase() {
    if (!Harness::JackServerReachable(Prefix()))
        QSKIP("No JACK server can be reached (tools/test.sh starts one)");
    QVERIFY(StartUpMessages().size() > 1000);
}

// The start-up's stream is queued when the window is up; quitting right then stores the set-up
// and ends only once all of it has gone out.
void TstQueuedOutputJack::quitLetsWhatIsQueuedGoOut() {
    const auto synth = StartReceiver(Prefix() + "-quit-synth");
    QVERIFY(synth->IsReady());
    Harness::TJackEditorRig rig(Prefix().toStdString(), StoredOutput(synth->Port()));
    QVERIFY(rig.Find<TMidiOutput>("moMIDI")->HasWaiting());
    rig.Quit();
    QCOMPARE(rig.Settings.Values.value(QStringLiteral("Global/Out")).toString(), synth->Port());
    QTRY_VERIFY_WITH_TIMEOUT(synth->Messages().size() >= StartUpMessages().size(),
                             StreamDeadlineMs);
    const QString difference = Harness::FirstDifference(synth->Messages(), StartUpMessages());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A quit signal asks the pump to stop: what waits is dropped after the message under way, and
// no parameter number is left cut in half.
void TstQueuedOutputJack::stopRequestDropsTheRestAfterAWholeGroup() {
    const auto synth = StartReceiver(Prefix() + "-stop-synth");
    QVERIFY(synth->IsReady());
    Harness::TJackEditorRig rig(Prefix().toStdString(), StoredOutput(synth->Port()));
    QTRY_VERIFY(synth->Messages().size() > 100);
    rig.Pump.RequestStop();
    rig.Quit();
    const QString cut = CutAfterAWholeGroup(ArrivedSoFar(*synth), StartUpMessages());
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

// A change of output while the start-up's stream goes out: the old output gets nothing more
// after the message under way, the new one the whole set-up.
void TstQueuedOutputJack::changeOfOutputDropsWhatWaitsForTheOldOne() {
    const auto first = StartReceiver(Prefix() + "-old-synth");
    const auto second = StartReceiver(Prefix() + "-new-synth");
    QVERIFY(first->IsReady() && second->IsReady());
    Harness::TJackEditorRig rig(Prefix().toStdString(), StoredOutput(first->Port()));
    QTRY_VERIFY(first->Messages().size() > 100);
    QVERIFY(rig.ChooseDevices(QStringLiteral("[None]"), second->Port()));
    const QStringList old = ArrivedSoFar(*first);

    QTRY_VERIFY_WITH_TIMEOUT(second->Messages().size() >= StartUpMessages().size() && rig.Idle(),
                             StreamDeadlineMs);
    const QString difference = Harness::FirstDifference(second->Messages(), StartUpMessages());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(ArrivedSoFar(*first), old);
    const QString cut = CutAfterAWholeGroup(old, StartUpMessages());
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

// P 10, a drum part, is clicked; the click on P 3's mute cell is handled while the load is still
// going out, and its message follows the load's.
void TstQueuedOutputJack::clickDuringADrumPartLoadIsHandledAtOnceAndFollowsIt() {
    const auto synth = StartReceiver(Prefix() + "-click-synth");
    QVERIFY(synth->IsReady());
    Harness::TJackEditorRig rig(Prefix().toStdString(), StoredOutput(synth->Port()));
    QTRY_VERIFY_WITH_TIMEOUT(synth->Messages().size() >= StartUpMessages().size() && rig.Idle(),
                             StreamDeadlineMs);
    TFrmAkai &window = rig.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    synth->Clear();
    auto *output = rig.Find<TMidiOutput>("moMIDI");

    auto *drums = rig.Find<QWidget>("paPart9");
    QTest::mouseClick(drums, Qt::LeftButton, {}, drums->rect().center());
    QVERIFY(output->HasWaiting());
    auto *mute = rig.Find<QWidget>("paMute2");
    QTest::mouseClick(mute, Qt::LeftButton, {}, mute->rect().center());
    QCOMPARE(window.PartSlots().Slot(2).Get(PartField::Muted), 1);
    QCOMPARE(&window.ActivePart(), &window.PartSlots().Slot(9));
    QVERIFY(output->HasWaiting());

    const QStringList expected = Harness::WithoutPauses(Harness::DefaultDrumPartLoad())
                                 << "F0 47 10 42 5D 40 13 02 7F F7";
    QTRY_VERIFY_WITH_TIMEOUT(synth->Messages().size() >= expected.size(), StreamDeadlineMs);
    QCOMPARE(synth->Messages(), expected);
}

// The out rows of a drum part's load carry the times at which the messages went out: they spread
// over the load's pauses of 1 ms each, though the load was queued at once.
void TstQueuedOutputJack::monitorShowsOutRowsAsTheyGoOut() {
    const auto synth = StartReceiver(Prefix() + "-monitor-synth");
    QVERIFY(synth->IsReady());
    Harness::TJackEditorRig rig(Prefix().toStdString(), StoredOutput(synth->Port()));
    QTRY_VERIFY_WITH_TIMEOUT(synth->Messages().size() >= StartUpMessages().size() && rig.Idle(),
                             StreamDeadlineMs);
    TFrmAkai &window = rig.Window();
    window.findChild<QAction *>("mnMidiMonitor")->trigger();
    auto *monitor = window.findChild<TMidiMonitorWindow *>("FrmMidiMonitor");
    QVERIFY(monitor != nullptr);
    monitor->Model().Clear();

    window.Sender().SendPart(9);
    const QStringList load = Harness::WithoutPauses(Harness::DefaultDrumPartLoad());
    const auto pauses = static_cast<double>(Harness::DefaultDrumPartLoad().count("pause"));
    QVERIFY(pauses > 100);
    QTRY_VERIFY_WITH_TIMEOUT(rig.Idle(), StreamDeadlineMs);
    QTRY_VERIFY(
        Harness::MonitorRows(monitor->Model()).filter(QRegularExpression("^out\t")).size() ==
        load.size());

    std::vector<double> times;
    const TMidiMonitorModel &model = monitor->Model();
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.RowText(row).section(QLatin1Char('\t'), 1, 1) == QLatin1String("out"))
            times.push_back(RowTimeMs(model.RowText(row)));
    QVERIFY(std::is_sorted(times.begin(), times.end()));
    // A message counts as gone out once the process callback has put it in the port's buffer,
    // up to a period (21 ms at 1024 frames) before its frame; the monitor looks every 5 ms.
    constexpr double SlackMs = 40;
    QVERIFY2(
        times.back() - times.front() >= pauses - SlackMs,
        qPrintable(
            QStringLiteral("%1 ms for %2 pauses").arg(times.back() - times.front()).arg(pauses)));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstQueuedOutputJack>(argc, argv);
}

#include "tst_queued_output_jack.moc"
