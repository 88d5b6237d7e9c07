#include "controls/SpinEdit.h"
#include "editor/FrmMain.h"
#include "editor/MidiMonitorModel.h"
#include "editor/MidiMonitorWindow.h"
#include "harness/JackClients.h"
#include "harness/JackEditorRig.h"
#include "harness/JackTools.h"
#include "harness/MessageLists.h"
#include "harness/MessageWaits.h"
#include "harness/TestMain.h"
#include "module/SgPart.h"

#include <QAction>
#include <QTest>

// The monitor on the program's JACK backend, which passes input through inside its own
// process callback and reports what it passed on afterwards.
namespace {
QString Prefix() {
    return QStringLiteral("pultrion-monitor-%1").arg(QCoreApplication::applicationPid());
}
} // namespace

class TstMidiMonitorJack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void inputPassedOnByJackItselfIsShownAsThru();
};

void TstMidiMonitorJack::initTestCase() {
    if (!Harness::JackServerReachable(Prefix()))
        QSKIP("No JACK server can be reached (tools/test.sh starts one)");
}

void TstMidiMonitorJack::inputPassedOnByJackItselfIsShownAsThru() {
    Harness::ShownErrors().Errors.clear();
    Harness::TJackReceiver receiver(Prefix() + "-receiver");
    Harness::TJackSender sender(Prefix() + "-sender");
    QVERIFY(receiver.IsOpen() && sender.IsOpen());

    Harness::TJackEditorRig rig(Prefix().toStdString());
    TFrmAkai &window = rig.Window();
    QVERIFY(rig.ChooseDevices(sender.Port(), receiver.Port()));
    window.findChild<TSpinEdit *>("seChannel")->SetValue(7);
    // A port of another program that comes or goes while the set-up goes out has the lists
    // looked at after it, and the channel edit waits behind that.
    QTRY_COMPARE(window.ActivePart().Get(PartField::Channel), 6);
    // Choosing the output sends it the whole set-up: once a message sent after it has arrived,
    // the set-up has too.
    const QString marker = QStringLiteral("F0 47 10 42 5D 40 00 04 64 F7");
    window.SendModuleParameter(0x00, 0x04, 0x64);
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.Messages().isEmpty() && receiver.Messages().back() == marker,
                             10000);

    window.findChild<QAction *>("mnMidiMonitor")->trigger();
    auto *monitor = window.findChild<TMidiMonitorWindow *>("FrmMidiMonitor");
    QVERIFY(monitor->isVisible());
    const qsizetype before = receiver.Messages().size();
    window.SendModuleParameter(0x00, 0x04, 0x64);
    QTRY_COMPARE(receiver.Messages().size(), before + 1);
    QVERIFY(sender.SendInOneCycle({{0, {0x92, 0x3C, 0x64}}}) != 0);

    const int passThroughMs = Harness::TJackEditorRig::PassThroughDeadlineMs;
    QString missing =
        Harness::WaitForMessages([&] { return receiver.Messages().mid(before); },
                                 {"F0 47 10 42 5D 40 00 04 64 F7", "96 3C 64"}, passThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    missing = Harness::WaitForMessages([&] { return Harness::MonitorRows(monitor->Model()); },
                                       {"out\tF0 47 10 42 5D 40 00 04 64 F7\tMaster volume 100",
                                        "in\t92 3C 64\tNote on C3 velocity 100 (ch 3)",
                                        "thru\t96 3C 64\tNote on C3 velocity 100 (ch 7)"},
                                       passThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstMidiMonitorJack>(argc, argv);
}

#include "tst_midi_monitor_jack.moc"
