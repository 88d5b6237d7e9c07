#include "controls/Led.h"
#include "controls/SpinEdit.h"
#include "harness/HexBytes.h"
#include "harness/JackClients.h"
#include "harness/JackEditorRig.h"
#include "harness/JackPeerProcess.h"
#include "harness/JackTools.h"
#include "harness/MessageWaits.h"
#include "harness/TestMain.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"

#include <QTest>

// The main window on the program's JACK backend: a sending client of our own plays into the
// window's input, a receiving one takes the window's output. Every name carries the process
// id, so that test programs running at the same time on the same server do not meet.
namespace {
QString Prefix() {
    return QStringLiteral("pultrion-routing-%1").arg(QCoreApplication::applicationPid());
}

constexpr int PassThroughMs = Harness::TJackEditorRig::PassThroughDeadlineMs;

} // namespace

class TstMidiRoutingJack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowSendsAndPassesThroughOnRealPorts();
    void malformedInputIsCountedAndShownInOneBox();
    void realTimeBytesInsideSystemExclusiveGoFirst_data();
    void realTimeBytesInsideSystemExclusiveGoFirst();
};

void TstMidiRoutingJack::initTestCase() {
    if (!Harness::JackServerReachable(Prefix()))
        QSKIP("No JACK server can be reached (tools/test.sh starts one)");
}

void TstMidiRoutingJack::windowSendsAndPassesThroughOnRealPorts() {
    Harness::ShownErrors().Errors.clear();
    Harness::TJackReceiver receiver(Prefix() + "-receiver");
    Harness::TJackSender sender(Prefix() + "-sender");
    QVERIFY(receiver.IsOpen() && sender.IsOpen());

    Harness::TJackEditorRig rig(Prefix().toStdString());
    QVERIFY(rig.ChooseDevices(sender.Port(), receiver.Port()));
    QVERIFY(rig.Find<TMidiInput>("miMIDI")->IsOpen());
    QVERIFY(rig.Find<TMidiOutput>("moMIDI")->IsOpen());
    // The user moves the active part to channel 7 (index 6); the window sends that first.
    rig.Find<TSpinEdit>("seChannel")->SetValue(7);
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.Messages().isEmpty() && rig.Idle(), 20000);
    const qsizetype before = receiver.Messages().size();

    rig.Window().Panic();
    rig.Window().SendModuleParameter(0x00, 0x04, 0x64);
    // Input is passed through in the cycle in which it comes, ahead of what the window sent in
    // the cycle before: it is played once the window's messages are through.
    QTRY_COMPARE(receiver.Messages().size(), before + 65);
    QVERIFY(sender.SendInOneCycle({{0, {0x92, 0x3C, 0x64}}}) != 0);

    const QString missing = Harness::WaitForMessages(
        [&] { return receiver.Messages().mid(before); },
        QStringList({
            "B0 7B 00", "B0 78 00", "B1 7B 00", "B1 78 00", "B2 7B 00",
            "B2 78 00", "B3 7B 00", "B3 78 00", "B4 7B 00", "B4 78 00",
            "B5 7B 00", "B5 78 00", "B6 7B 00", "B6 78 00", "B7 7B 00",
            "B7 78 00", "B8 7B 00", "B8 78 00", "B9 7B 00", "B9 78 00",
            "BA 7B 00", "BA 78 00", "BB 7B 00", "BB 78 00", "BC 7B 00",
            "BC 78 00", "BD 7B 00", "BD 78 00", "BE 7B 00", "BE 78 00",
            "BF 7B 00", "BF 78 00", "B0 79 00", "B0 40 00", "B1 79 00",
            "B1 40 00", "B2 79 00", "B2 40 00", "B3 79 00", "B3 40 00",
            "B4 79 00", "B4 40 00", "B5 79 00", "B5 40 00", "B6 79 00",
            "B6 40 00", "B7 79 00", "B7 40 00", "B8 79 00", "B8 40 00",
            "B9 79 00", "B9 40 00", "BA 79 00", "BA 40 00", "BB 79 00",
            "BB 40 00", "BC 79 00", "BC 40 00", "BD 79 00", "BD 40 00",
            "BE 79 00", "BE 40 00", "BF 79 00", "BF 40 00", "F0 47 10 42 5D 40 00 04 64 F7",
            "96 3C 64",
        }),
        PassThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

namespace {

// The window on JACK between a keyboard and a synthesiser of our own, each in a process of its
// own, with the set-up that choosing the output sends through.
struct TPeerRig {
    Harness::TJackPeerProcess Keyboard{Harness::TJackPeerProcess::TRole::Sender,
                                       Prefix() + "-keys"};
    Harness::TJackPeerProcess Synth{Harness::TJackPeerProcess::TRole::Receiver,
                                    Prefix() + "-synth"};
    Harness::TJackEditorRig Editor{Prefix().toStdString()};

    bool Prepare() {
        if (!Keyboard.IsReady() || !Synth.IsReady() ||
            !Editor.ChooseDevices(Keyboard.Port(), Synth.Port()))
            return false;
        Editor.Window().SendModuleParameter(0x00, 0x04, 0x64);
        const bool through = QTest::qWaitFor(
            [&] {
                return Synth.Messages().contains(QLatin1String("F0 47 10 42 5D 40 00 04 64 F7"));
            },
            20000);
        Synth.Clear();
        return through;
    }
};

QStringList Notes(const QStringList &messages) {
    QStringList notes = messages;
    notes.removeIf([](const QString &message) { return !message.startsWith(QLatin1Char('9')); });
    return notes;
}

// Real-time messages and the system exclusive of the tests' own (manufacturer 7D), which the
// window never sends by itself.
QStringList RealTimeAndOwnSysEx(const QStringList &messages) {
    QStringList kept = messages;
    kept.removeIf([](const QString &message) {
        return !message.startsWith(QLatin1String("F0 7D")) &&
               !(message.size() == 2 && message >= QLatin1String("F8"));
    });
    return kept;
}

} // namespace

void TstMidiRoutingJack::malformedInputIsCountedAndShownInOneBox() {
    Harness::ShownErrors().Errors.clear();
    TPeerRig rig;
    QVERIFY(rig.Prepare());
    auto *input = rig.Editor.Find<TMidiInput>("miMIDI");

    // Data bytes with no status, an undefined status, a controller without its value and a
    // system exclusive cut off by a note: four pieces of one event, one box for them.
    QVERIFY(
        rig.Keyboard.Send(Harness::HexBytes(QStringLiteral("3C 64 F4 B0 07 F0 41 10 90 3C 64"))));
    // P 2 is played; what the window sends by itself is no note.
    QString missing = Harness::WaitForMessages([&] { return Notes(rig.Synth.Messages()); },
                                               {"91 3C 64"}, PassThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QTRY_COMPARE(input->MalformedCount(), std::uint64_t{4});
    QTRY_COMPARE(Harness::ShownErrors().Errors,
                 QStringList{"A malformed MIDI input message was dropped."});

    // A system exclusive that comes in pieces and is cut off by the next event.
    QVERIFY(rig.Keyboard.Send(Harness::HexBytes(QStringLiteral("F0 41 10"))));
    QVERIFY(rig.Keyboard.Send(Harness::HexBytes(QStringLiteral("90 3D 64"))));
    missing = Harness::WaitForMessages([&] { return Notes(rig.Synth.Messages()); },
                                       {"91 3C 64", "91 3D 64"}, PassThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QTRY_COMPARE(input->MalformedCount(), std::uint64_t{5});
}

void TstMidiRoutingJack::realTimeBytesInsideSystemExclusiveGoFirst_data() {
    QTest::addColumn<QStringList>("played");
    QTest::addColumn<QStringList>("out");

    QTest::newRow("inside one event")
        << QStringList{"F0 7D 10 F8 42 F7"} << QStringList{"F8", "F0 7D 10 42 F7"};
    QTest::newRow("inside a piece, and between pieces")
        << QStringList{"F0 7D 10", "FA", "42 F8 12 F7"}
        << QStringList{"FA", "F8", "F0 7D 10 42 12 F7"};
}

void TstMidiRoutingJack::realTimeBytesInsideSystemExclusiveGoFirst() {
    QFETCH(QStringList, played);
    QFETCH(QStringList, out);
    Harness::ShownErrors().Errors.clear();
    TPeerRig rig;
    QVERIFY(rig.Prepare());

    for (const QString &message : played)
        QVERIFY(rig.Keyboard.Send(Harness::HexBytes(message)));
    const QString missing = Harness::WaitForMessages(
        [&] { return RealTimeAndOwnSysEx(rig.Synth.Messages()); }, out, PassThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstMidiRoutingJack>(argc, argv);
}

#include "tst_midi_routing_jack.moc"
