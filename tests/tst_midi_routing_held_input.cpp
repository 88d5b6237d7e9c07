#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/HeldInputCases.h"
#include "harness/HexBytes.h"
#include "harness/TestMain.h"
#include "platform/MidiIn.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>

// What is held on the input when the part played changes, on the window's own pass-through
// (a MIDI system that passes nothing on itself): nothing is left sounding on the part before.
namespace {

void Play(Harness::TEditorRig &rig, const QStringList &messages) {
    auto *input = rig.Find<TMidiInput>("miMIDI");
    for (const QString &message : messages) {
        QVERIFY(rig.Inject(Harness::HexBytes(message)));
        QTRY_COMPARE(input->MessageCount(), 0);
    }
}

} // namespace

class TstMidiRoutingHeldInput : public QObject {
    Q_OBJECT
private slots:
    void init() { Harness::ShownErrors().Errors.clear(); }
    void heldInputEndsWhereItWentOut_data();
    void heldInputEndsWhereItWentOut();
    void panicResetsEveryChannelAndForgetsWhatIsHeld();
    void inputPlaysThePartPlayedWhileOthersAreSent();
};

void TstMidiRoutingHeldInput::heldInputEndsWhereItWentOut_data() {
    Harness::AddHeldInputRows();
}

void TstMidiRoutingHeldInput::heldInputEndsWhereItWentOut() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, after);
    QFETCH(QStringList, played);

    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    Play(rig, before);
    for (const QString &change : changes) {
        Harness::ChangePart(rig.Window(), change);
        QCoreApplication::sendPostedEvents();
    }
    Play(rig, after);

    QTRY_COMPARE(Harness::PlayedMessages(rig.Sent()), played);
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

void TstMidiRoutingHeldInput::panicResetsEveryChannelAndForgetsWhatIsHeld() {
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    Play(rig, {"90 40 64", "B0 40 7F"});
    Harness::Click(rig, "paPart0");
    QCoreApplication::sendPostedEvents();
    rig.ClearSent();

    Harness::Click(rig, "SpeedButton1");
    QCOMPARE(rig.Sent(),
             QStringList({
                 "B0 7B 00", "B0 78 00", "B1 7B 00", "B1 78 00", "B2 7B 00", "B2 78 00", "B3 7B 00",
                 "B3 78 00", "B4 7B 00", "B4 78 00", "B5 7B 00", "B5 78 00", "B6 7B 00", "B6 78 00",
                 "B7 7B 00", "B7 78 00", "B8 7B 00", "B8 78 00", "B9 7B 00", "B9 78 00", "BA 7B 00",
                 "BA 78 00", "BB 7B 00", "BB 78 00", "BC 7B 00", "BC 78 00", "BD 7B 00", "BD 78 00",
                 "BE 7B 00", "BE 78 00", "BF 7B 00", "BF 78 00", "B0 79 00", "B0 40 00", "B1 79 00",
                 "B1 40 00", "B2 79 00", "B2 40 00", "B3 79 00", "B3 40 00", "B4 79 00", "B4 40 00",
                 "B5 79 00", "B5 40 00", "B6 79 00", "B6 40 00", "B7 79 00", "B7 40 00", "B8 79 00",
                 "B8 40 00", "B9 79 00", "B9 40 00", "BA 79 00", "BA 40 00", "BB 79 00", "BB 40 00",
                 "BC 79 00", "BC 40 00", "BD 79 00", "BD 40 00", "BE 79 00", "BE 40 00", "BF 79 00",
                 "BF 40 00",
             }));

    // The panic silenced P 3: the releases go to the part played now, and only there.
    rig.ClearSent();
    Play(rig, {"80 40 00", "B0 40 00"});
    QTRY_COMPARE(rig.Sent(), QStringList({"80 40 00", "B0 40 00"}));
}

void TstMidiRoutingHeldInput::inputPlaysThePartPlayedWhileOthersAreSent() {
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    // Send set-up shows and sends every slot in turn; the note comes in one of the pauses of
    // the parts before P 3, which wait for window messages.
    int pauses = 0;
    rig.Pump.OnPause = [&, record = rig.Pump.OnPause] {
        record();
        if (++pauses == 20)
            QVERIFY(rig.Inject({0x90, 0x40, 0x64}));
    };
    rig.Find<QAction>("mnSendSetUp")->trigger();
    QVERIFY(pauses > 20);
    Play(rig, {"80 40 00"});

    QTRY_COMPARE(Harness::PlayedMessages(rig.Sent()), QStringList({"92 40 64", "82 40 00"}));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstMidiRoutingHeldInput>(argc, argv);
}

#include "tst_midi_routing_held_input.moc"
