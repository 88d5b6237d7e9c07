#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/HeldInputCases.h"
#include "harness/HexBytes.h"
#include "harness/MessageWaits.h"
#include "harness/TestMain.h"
#include "platform/MidiIn.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>

// What is held on the input when the part played changes, on the window's own pass-through
// (a MIDI system that passes nothing on itself): nothing is left sounding on the part before.
namespace {

constexpr int PassThroughMs = Harness::TEditorRig::PassThroughDeadlineMs;

// Plays the messages into the window's input, each once the window has taken the one before;
// empty when it took them all, otherwise the first one it did not take.
QString Play(Harness::TEditorRig &rig, const QStringList &messages) {
    auto *input = rig.Find<TMidiInput>("miMIDI");
    for (const QString &message : messages) {
        if (!rig.Inject(Harness::HexBytes(message)))
            return QStringLiteral("%1 was not played: the input is not open").arg(message);
        if (!QTest::qWaitFor([&] { return input->MessageCount() == 0; }, PassThroughMs))
            return QStringLiteral("The window did not take %1 from its input within %2 ms")
                .arg(message)
                .arg(PassThroughMs);
    }
    return {};
}

// What went out of the input's notes, pedals and controllers, once it is the expected stream;
// empty when it is, otherwise what was expected and what went out.
QString WaitForPlayed(const Harness::TEditorRig &rig, const QStringList &expected) {
    return Harness::WaitForMessages([&] { return Harness::PlayedMessages(rig.Sent()); }, expected,
                                    PassThroughMs);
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
    QString unplayed = Play(rig, before);
    QVERIFY2(unplayed.isEmpty(), qPrintable(unplayed));
    for (const QString &change : changes) {
        Harness::ChangePart(rig.Window(), change);
        QCoreApplication::sendPostedEvents();
    }
    unplayed = Play(rig, after);
    QVERIFY2(unplayed.isEmpty(), qPrintable(unplayed));

    const QString missing = WaitForPlayed(rig, played);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

void TstMidiRoutingHeldInput::panicResetsEveryChannelAndForgetsWhatIsHeld() {
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    QString unplayed = Play(rig, {"90 40 64", "B0 40 7F"});
    QVERIFY2(unplayed.isEmpty(), qPrintable(unplayed));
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
    unplayed = Play(rig, {"80 40 00", "B0 40 00"});
    QVERIFY2(unplayed.isEmpty(), qPrintable(unplayed));
    const QString missing = rig.WaitForSent({"80 40 00", "B0 40 00"});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

void TstMidiRoutingHeldInput::inputPlaysThePartPlayedWhileOthersAreSent() {
    Harness::TEditorRig rig;
    Harness::StartEditing(rig, true, 2);
    // Send set-up hands every slot in turn to the output; the note comes while they go out.
    rig.Find<QAction>("mnSendSetUp")->trigger();
    QVERIFY(rig.Inject({0x90, 0x40, 0x64}));
    const QString unplayed = Play(rig, {"80 40 00"});
    QVERIFY2(unplayed.isEmpty(), qPrintable(unplayed));

    const QString missing = WaitForPlayed(rig, {"92 40 64", "82 40 00"});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstMidiRoutingHeldInput>(argc, argv);
}

#include "tst_midi_routing_held_input.moc"
