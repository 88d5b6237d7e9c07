#include "app/SettingsStore.h"
#include "controls/Led.h"
#include "controls/SpinEdit.h"
#include "editor/FrmMain.h"
#include "harness/EditorRig.h"
#include "harness/JackTools.h"
#include "harness/MemorySettingsBackend.h"
#include "harness/TestMain.h"
#include "platform/JackMidiDriver.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"
#include "platform/QtEventPump.h"

#include <QComboBox>
#include <QTest>

#include <RtMidi.h>

#include <memory>
#include <vector>

// The main window on the program's JACK backend: a plain RtMidi client plays into the
// window's input, jack_midi_dump receives the window's output. Every name carries the process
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
    const QString missing = Harness::MissingJackTool();
    QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" is missing")));
}

void TstMidiRoutingJack::windowSendsAndPassesThroughOnRealPorts() {
    Harness::ShownErrors().Errors.clear();
    Harness::TJackDump dump(Prefix() + "-dump");
    QVERIFY(dump.Start());
    QTRY_VERIFY(Harness::JackPortExists(dump.Port()));
    const QString senderClient = Prefix() + "-sender";
    RtMidiOut sender(RtMidi::UNIX_JACK, senderClient.toStdString());
    sender.openVirtualPort("out");
    const QString senderPort = senderClient + ":out";
    QTRY_VERIFY(Harness::JackPortExists(senderPort));

    TJackMidiDriver driver(Prefix().toStdString());
    TQtEventPump pump;
    TMemorySettingsBackend settings;
    TSettingsStore store(settings);
    TFrmAkai window(driver, pump, store);
    auto *inputs = window.findChild<QComboBox *>("cbInDev");
    auto *outputs = window.findChild<QComboBox *>("cbOutDev");
    QVERIFY2(Harness::SelectDevice(inputs, senderPort), qPrintable(senderPort));
    QVERIFY2(Harness::SelectDevice(outputs, dump.Port()), qPrintable(dump.Port()));
    window.cbDeviceChange(outputs);
    QVERIFY(window.findChild<TMidiInput *>("miMIDI")->IsOpen());
    QVERIFY(window.findChild<TMidiOutput *>("moMIDI")->IsOpen());
    // The user moves the active part to channel 7 (index 6); the window sends that first.
    window.findChild<TSpinEdit *>("seChannel")->SetValue(7);
    QTRY_VERIFY(!dump.Messages().isEmpty() && !window.findChild<TLED *>("ledOut")->LedOn());
    const qsizetype before = dump.Messages().size();

    window.Panic();
    window.SendModuleParameter(0x00, 0x04, 0x64);
    // Input is passed through in the cycle in which it comes, ahead of what the window sent in
    // the cycle before: it is played once the window's messages are through.
    QTRY_COMPARE(dump.Messages().size(), before + 33);
    std::vector<unsigned char> note{0x92, 0x3C, 0x64};
    sender.sendMessage(&note);

    QTRY_COMPARE(dump.Messages().mid(before),
                 QStringList({
                     "B0 7B 00", "B0 78 00", "B1 7B 00",
                     "B1 78 00", "B2 7B 00", "B2 78 00",
                     "B3 7B 00", "B3 78 00", "B4 7B 00",
                     "B4 78 00", "B5 7B 00", "B5 78 00",
                     "B6 7B 00", "B6 78 00", "B7 7B 00",
                     "B7 78 00", "B8 7B 00", "B8 78 00",
                     "B9 7B 00", "B9 78 00", "BA 7B 00",
                     "BA 78 00", "BB 7B 00", "BB 78 00",
                     "BC 7B 00", "BC 78 00", "BD 7B 00",
                     "BD 78 00", "BE 7B 00", "BE 78 00",
                     "BF 7B 00", "BF 78 00", "F0 47 10 42 5D 40 00 04 64 F7",
                     "96 3C 64",
                 }));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstMidiRoutingJack>(argc, argv);
}

#include "tst_midi_routing_jack.moc"
