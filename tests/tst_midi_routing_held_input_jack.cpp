#include "controls/Led.h"
#include "harness/HeldInputCases.h"
#include "harness/HexBytes.h"
#include "harness/JackEditorRig.h"
#include "harness/JackPeerProcess.h"
#include "harness/JackTools.h"
#include "harness/MessageWaits.h"
#include "harness/TestMain.h"

#include <QAction>
#include <QSpinBox>
#include <QTest>

// What is held on the input when the part played changes, on JACK, where the program passes
// the input on inside its process callback: a keyboard and a synthesiser of our own, each in a
// process of its own, play into the window's input and take its output.
namespace {
QString Prefix() {
    return QStringLiteral("pultrion-held-%1").arg(QCoreApplication::applicationPid());
}

// The window on JACK between the two peers, P 3 played, its set-up through.
struct TRig {
    Harness::TJackPeerProcess Keyboard{Harness::TJackPeerProcess::TRole::Sender,
                                       Prefix() + "-keys"};
    Harness::TJackPeerProcess Synth{Harness::TJackPeerProcess::TRole::Receiver,
                                    Prefix() + "-synth"};
    Harness::TJackEditorRig Editor{Prefix().toStdString()};
};

// What the window sent is through once a message sent after it has arrived.
bool SentThrough(TRig &rig) {
    rig.Synth.Clear();
    rig.Editor.Window().SendModuleParameter(0x00, 0x04, 0x64);
    return QTest::qWaitFor(
        [&] {
            return rig.Synth.Messages().contains(QLatin1String("F0 47 10 42 5D 40 00 04 64 F7"));
        },
        20000);
}

bool Prepare(TRig &rig) {
    if (!rig.Keyboard.IsReady() || !rig.Synth.IsReady() ||
        !rig.Editor.ChooseDevices(rig.Keyboard.Port(), rig.Synth.Port()))
        return false;
    rig.Editor.Window().show();
    if (!QTest::qWaitForWindowExposed(&rig.Editor.Window()) || !SentThrough(rig))
        return false;
    TFrmAkai &window = rig.Editor.Window();
    Harness::ChangePart(window, QStringLiteral("paPart2"));
    return SentThrough(rig) &&
           QTest::qWaitFor([&] { return &window.ActivePart() == &window.PartSlots().Slot(2); });
}

constexpr int PassThroughMs = Harness::TJackEditorRig::PassThroughDeadlineMs;

QStringList Played(TRig &rig) {
    return Harness::PlayedMessages(rig.Synth.Messages());
}

// Plays the messages one after the other, then waits until so many of the input's messages
// have come through to the synthesiser; empty when they have, otherwise what is missing.
QString Play(TRig &rig, const QStringList &messages, qsizetype expectedPlayed) {
    for (const QString &message : messages)
        if (!rig.Keyboard.Send(Harness::HexBytes(message)))
            return QStringLiteral("The keyboard did not play %1").arg(message);
    return Harness::WaitForMessageCount([&] { return Played(rig); }, expectedPlayed, PassThroughMs);
}

} // namespace

class TstMidiRoutingHeldInputJack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { Harness::ShownErrors().Errors.clear(); }
    void heldInputEndsWhereItWentOut_data();
    void heldInputEndsWhereItWentOut();
    void panicForgetsWhatIsHeld();
    void setListRecallIsNotPassedOn();
};

void TstMidiRoutingHeldInputJack::initTestCase() {
    if (!Harness::JackServerReachable(Prefix()))
        QSKIP("No JACK server can be reached (tools/test.sh starts one)");
}

void TstMidiRoutingHeldInputJack::heldInputEndsWhereItWentOut_data() {
    Harness::AddHeldInputRows();
}

void TstMidiRoutingHeldInputJack::heldInputEndsWhereItWentOut() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, after);
    QFETCH(QStringList, played);

    TRig rig;
    QVERIFY(Prepare(rig));
    QString missing = Play(rig, before, before.size());
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    for (const QString &change : changes)
        Harness::ChangePart(rig.Editor.Window(), change);
    missing = Play(rig, after, played.size());
    QVERIFY2(missing.isEmpty(), qPrintable(missing));

    missing = Harness::WaitForMessages([&] { return Played(rig); }, played, PassThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

void TstMidiRoutingHeldInputJack::panicForgetsWhatIsHeld() {
    TRig rig;
    QVERIFY(Prepare(rig));
    QString missing = Play(rig, {"90 40 64", "B0 40 7F"}, 2);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    Harness::ChangePart(rig.Editor.Window(), QStringLiteral("paPart0"));
    rig.Editor.ClickPanic();
    QTRY_VERIFY(rig.Synth.Messages().contains(QStringLiteral("BF 40 00")));
    rig.Synth.Clear();

    // The panic silenced P 3: the releases go to the part played now, and only there.
    missing = Play(rig, {"80 40 00", "B0 40 00"}, 2);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    missing = Harness::WaitForMessages([&] { return Played(rig); }, {"80 40 00", "B0 40 00"},
                                       PassThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

// The process callback keeps the recall's messages from the pass-through as the window does:
// with an empty list they recall nothing, and nothing of them reaches the synthesiser.
void TstMidiRoutingHeldInputJack::setListRecallIsNotPassedOn() {
    TRig rig;
    QVERIFY(Prepare(rig));
    TFrmAkai &window = rig.Editor.Window();
    window.findChild<QAction *>(QStringLiteral("mnSetListRecall4"))->trigger();
    window.findChild<QSpinBox *>(QStringLiteral("seRecallNext"))->setValue(80);
    rig.Synth.Clear();

    const QString missing = Play(rig, {"C3 01", "B3 50 7F", "C4 05", "93 3C 40"}, 1);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QTRY_COMPARE(rig.Synth.Messages(), QStringList({"C2 05", "92 3C 40"}));
    QCOMPARE(Harness::ShownErrors().Errors, QStringList());
    QVERIFY(!rig.Synth.Lost());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstMidiRoutingHeldInputJack>(argc, argv);
}

#include "tst_midi_routing_held_input_jack.moc"
