#include "controls/Led.h"
#include "controls/SpinEdit.h"
#include "harness/JackClients.h"
#include "harness/JackEditorRig.h"
#include "harness/JackTools.h"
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

} // namespace

class TstMidiRoutingJack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowSendsAndPassesThroughOnRealPorts();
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
    QTRY_VERIFY(!receiver.Messages().isEmpty() && !rig.Find<TLED>("ledOut")->LedOn());
    const qsizetype before = receiver.Messages().size();

    rig.Window().Panic();
    rig.Window().SendModuleParameter(0x00, 0x04, 0x64);
    // Input is passed through in the cycle in which it comes, ahead of what the window sent in
    // the cycle before: it is played once the window's messages are through.
    QTRY_COMPARE(receiver.Messages().size(), before + 65);
    QVERIFY(sender.SendInOneCycle({{0, {0x92, 0x3C, 0x64}}}) != 0);

    QTRY_COMPARE(
        receiver.Messages().mid(before),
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
        }));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstMidiRoutingJack>(argc, argv);
}

#include "tst_midi_routing_jack.moc"
