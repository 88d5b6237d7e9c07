#include "harness/EncoderRig.h"
#include "harness/TestMain.h"
#include "platform/MidiOutputError.h"
#include "platform/QtEventPump.h"

#include <QTest>
#include <QTimer>

using Harness::TEncoderRig;

namespace {
// A tick counter that moves by a fixed step at every wait, whatever the wait's target.
class TSteppingPump : public TEventPump {
public:
    TSteppingPump(std::uint32_t start, std::uint32_t step) : Now(start), m_step(step) {}
    std::uint32_t NowMs() const override { return Now; }
    void WaitUntil(std::uint32_t) override {
        ++Waits;
        Now += m_step;
    }
    void Wake() override {}

    std::uint32_t Now;
    int Waits = 0;

private:
    std::uint32_t m_step;
};

QStringList LongMessages(const TRecordingMidiBackend &port) {
    QStringList trace;
    for (const auto &message : port.Messages())
        if (message.Long)
            trace.append(QString::fromLatin1(message.Bytes.toHex(' ').toUpper()));
    return trace;
}
} // namespace

class TstModuleEncoder : public QObject {
    Q_OBJECT
private slots:
    void templateMessages();
    void shortMessagesForTheLastChannel();
    void parameterNumberFraming();
    void guardSetSendsNothingAndDoesNotPause();
    void noDeviceSelectedSendsNothingAndFlashesNothing();
    void closedPortFlashesAndSendsNothing();
    void completionReportEndsTheWait();
    void passThroughEvents();
    void missingCompletionReportStopsWaitingAfterTwoSeconds();
    void nestedSysExKeepsItsOwnBytes();
    void failingPortRaisesItsError_data();
    void failingPortRaisesItsError();
    void dataBytesAbove7FAreRefused();
    void pauseFollowsTheCounterRule_data();
    void pauseFollowsTheCounterRule();
    void realPauseKeepsHandlingEvents();
    void realWaitEndsWhenWoken();
};

void TstModuleEncoder::templateMessages() {
    TEncoderRig rig;
    rig.Encoder.SendGsDataSet(0x10, 0x15, 0x01);
    rig.Encoder.SendGsDataSet(0x1A, 0x15, 0x02);
    rig.Encoder.SendModuleParameter(0x00, 0x04, 0x64);
    rig.Encoder.SendGmMode(true);
    rig.Encoder.SendGmMode(false);
    QCOMPARE(rig.Port.Trace(), QStringList({
                                   "F0 41 10 42 12 40 10 15 01 1A F7",
                                   "F0 41 10 42 12 40 1A 15 02 0F F7",
                                   "F0 47 10 42 5D 40 00 04 64 F7",
                                   "F0 7E 7F 09 01 F7",
                                   "F0 7E 7F 09 02 F7",
                               }));
    QCOMPARE(LongMessages(rig.Port).size(), 5);
    QCOMPARE(rig.Gate.Activity, 5);
}

void TstModuleEncoder::shortMessagesForTheLastChannel() {
    TEncoderRig rig;
    rig.Encoder.SendMidi(MidiMessage::ControlChange + 15, 7, 100);
    rig.Encoder.SendMidi(MidiMessage::ProgramChange + 15, 5, 0);
    rig.Encoder.SendMidi(MidiMessage::NoteOn + 15, 60, 127);
    QCOMPARE(rig.Port.Trace(), QStringList({"BF 07 64", "CF 05", "9F 3C 7F"}));
    QCOMPARE(rig.Pump.Waits, 0);
}

void TstModuleEncoder::parameterNumberFraming() {
    TEncoderRig rig;
    rig.Encoder.SendNRPN(0, 1, 32, 69);
    rig.Encoder.SendRPN(2, 0, 1, 64);
    QCOMPARE(rig.Port.Trace(), QStringList({
                                   "B0 63 01", "B0 62 20", "B0 06 45", "pause", //
                                   "B2 65 00", "B2 64 01", "B2 06 40", "pause", //
                               }));
}

void TstModuleEncoder::guardSetSendsNothingAndDoesNotPause() {
    TEncoderRig rig;
    rig.Gate.Updating = true;
    rig.Encoder.SendRPN(0, 0, 0, 2);
    rig.Encoder.SendNRPN(0, 1, 32, 64);
    rig.Encoder.SendModuleParameter(0x11, 0x02, 0x00);
    rig.Encoder.SendMidi(0xB0, 91, 40);
    QVERIFY(rig.Port.Trace().isEmpty());
    QCOMPARE(rig.Pump.Waits, 0);
    QCOMPARE(rig.Gate.Activity, 0);
}

void TstModuleEncoder::noDeviceSelectedSendsNothingAndFlashesNothing() {
    TEncoderRig rig;
    rig.Gate.OutputSelected = false;
    rig.Encoder.SendMidi(0xB0, 91, 40);
    rig.Encoder.SendModuleParameter(0x11, 0x02, 0x00);
    QVERIFY(rig.Port.Trace().isEmpty());
    QCOMPARE(rig.Gate.Activity, 0);
}

void TstModuleEncoder::closedPortFlashesAndSendsNothing() {
    TEncoderRig rig;
    rig.Port.SetOpen(false);
    rig.Encoder.SendMidi(0xB0, 91, 40);
    rig.Encoder.SendModuleParameter(0x11, 0x02, 0x00);
    rig.Encoder.SendNRPN(0, 1, 32, 64);
    // Only the parameter number's own pause waited; no completion wait.
    QCOMPARE(rig.Port.Trace(), QStringList({"pause"}));
    QCOMPARE(rig.Pump.Waits, 1);
    QCOMPARE(rig.Gate.Activity, 5);
    QVERIFY(!rig.Encoder.SysExInFlight());
}

void TstModuleEncoder::completionReportEndsTheWait() {
    TEncoderRig rig;
    rig.Port.HoldCompletions(true);
    bool deliveredWhileWaiting = false;
    QTimer::singleShot(0, &rig.Port, [&] {
        deliveredWhileWaiting = rig.Encoder.SysExInFlight();
        rig.Port.DeliverCompletion();
    });
    const std::uint32_t start = rig.Pump.Now;
    rig.Encoder.SendModuleParameter(0x00, 0x06, 0x01);
    QVERIFY(deliveredWhileWaiting);
    QVERIFY(!rig.Encoder.SysExInFlight());
    QCOMPARE(rig.Pump.Now, start);
    QCOMPARE(rig.Port.Trace(), QStringList({"F0 47 10 42 5D 40 00 06 01 F7"}));
}

void TstModuleEncoder::passThroughEvents() {
    TEncoderRig rig;
    rig.Port.HoldCompletions(true);

    TMyMidiEvent clock;
    clock.StatusByte = 0xF8;
    clock.TimeStamp = 1234;
    rig.Encoder.SendMidi(0x90, 1, 2, &clock);
    QCOMPARE(rig.Pump.Waits, 0);

    TMyMidiEvent sysEx;
    sysEx.StatusByte = 0xF0;
    sysEx.ExclusiveData = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    QTimer::singleShot(0, &rig.Port, [&] { rig.Port.DeliverCompletion(); });
    rig.Encoder.SendMidi(0, 0, 0, &sysEx);
    QVERIFY(rig.Pump.Waits >= 1);
    QVERIFY(!rig.Encoder.SysExInFlight());
    QCOMPARE(sysEx.ExclusiveLength(), std::size_t{9});
    QCOMPARE(rig.Port.Trace(), QStringList({"F8", "F0 43 10 4C 00 00 7E 00 F7"}));
}

void TstModuleEncoder::missingCompletionReportStopsWaitingAfterTwoSeconds() {
    TEncoderRig rig;
    rig.Port.HoldCompletions(true);
    const std::uint32_t start = rig.Pump.Now;
    rig.Encoder.SendModuleParameter(0x00, 0x06, 0x01);
    QVERIFY(!rig.Encoder.SysExInFlight());
    QCOMPARE(rig.Pump.Now - start, std::uint32_t{2000});

    // The late report of that message ends nothing it should not.
    rig.Port.HoldCompletions(false);
    rig.Port.DeliverCompletion();
    rig.Encoder.SendMidi(0xB0, 7, 1);
    QCOMPARE(rig.Port.Trace().size(), 2);
}

void TstModuleEncoder::nestedSysExKeepsItsOwnBytes() {
    TEncoderRig rig;
    bool nestedRan = false;
    // Runs inside the first message's completion wait and refills the same template.
    QTimer::singleShot(0, &rig.Port, [&] {
        nestedRan = rig.Encoder.SysExInFlight();
        rig.Encoder.SendModuleParameter(0x12, 0x19, 0x55);
    });
    rig.Encoder.SendModuleParameter(0x11, 0x02, 0x7F);
    QVERIFY(nestedRan);
    QCOMPARE(LongMessages(rig.Port),
             QStringList({"F0 47 10 42 5D 40 11 02 7F F7", "F0 47 10 42 5D 40 12 19 55 F7"}));
}

void TstModuleEncoder::failingPortRaisesItsError_data() {
    QTest::addColumn<TMidiErrorCode>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("driver error") << TMidiErrorCode::DriverError << "MIDI driver error";
    QTest::newRow("a kind the program does not know")
        << TMidiErrorCode::Unrecognised << "Specified error number is out of range";
}

void TstModuleEncoder::failingPortRaisesItsError() {
    QFETCH(TMidiErrorCode, code);
    QFETCH(QString, text);
    TEncoderRig rig;
    rig.Port.FailWith(code);
    try {
        rig.Encoder.SendMidi(0xB0, 7, 100);
        QFAIL("a failing port must raise its error");
    } catch (const EmidioutputError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }
    QVERIFY_THROWS_EXCEPTION(EmidioutputError, rig.Encoder.SendModuleParameter(0, 4, 100));
    QVERIFY_THROWS_EXCEPTION(EmidioutputError, rig.Encoder.SendNRPN(0, 1, 32, 64));

    // A failed system-exclusive send leaves nothing that blocks the next send.
    rig.Port.FailWith(std::nullopt);
    const int waitsBefore = rig.Pump.Waits;
    rig.Encoder.SendMidi(0xB0, 7, 100);
    QCOMPARE(rig.Pump.Waits, waitsBefore);
    QVERIFY(!rig.Encoder.SysExInFlight());
    QCOMPARE(rig.Port.Trace(), QStringList({"B0 07 64"}));
}

void TstModuleEncoder::dataBytesAbove7FAreRefused() {
    TEncoderRig rig;
    try {
        rig.Encoder.SendMidi(0xB2, 6, 0x80);
        QFAIL("a data byte above 7F must be refused");
    } catch (const EMidiDataError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains("B2 06 80"), error.what());
    }
    try {
        rig.Encoder.SendModuleParameter(0x11, 0x02, 0xC8);
        QFAIL("a data byte above 7F must be refused");
    } catch (const EMidiDataError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains("F0 47 10 42 5D 40 11 02 C8 F7"),
                 error.what());
    }
    // A parameter number is refused before its number is selected on the module.
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Encoder.SendNRPN(0, 1, 32, 0x80));
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Encoder.SendRPN(16, 0, 0, 2));
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Encoder.SendMidi(0x45, 0, 0));
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Encoder.SendMidi(0xC0, 0x90, 0));
    // The second byte of a program change is not sent, so its value does not matter.
    rig.Encoder.SendMidi(0xC0, 5, 0xFF);
    QCOMPARE(rig.Port.Trace(), QStringList({"C0 05"}));
}

void TstModuleEncoder::pauseFollowsTheCounterRule_data() {
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("step");
    QTest::addColumn<quint32>("n");
    QTest::addColumn<int>("waits");
    QTest::newRow("1 ms, counter moving by 1") << 1000u << 1u << 1u << 2;
    QTest::newRow("1 ms, counter moving by 2") << 1000u << 2u << 1u << 1;
    QTest::newRow("1 ms, counter not moving at first") << 1000u << 0u << 1u << -1;
    QTest::newRow("0 ms waits once at least") << 1000u << 5u << 0u << 1;
    QTest::newRow("5 ms") << 1000u << 1u << 5u << 6;
    QTest::newRow("across the counter's wrap") << 0xFFFFFFFFu << 1u << 1u << 2;
}

void TstModuleEncoder::pauseFollowsTheCounterRule() {
    QFETCH(quint32, start);
    QFETCH(quint32, step);
    QFETCH(quint32, n);
    QFETCH(int, waits);

    if (waits < 0) {
        // A counter that stands still for a while: the pause goes on until it has moved.
        class TStalledPump : public TSteppingPump {
        public:
            using TSteppingPump::TSteppingPump;
            void WaitUntil(std::uint32_t tick) override {
                if (++Stalls > 3)
                    TSteppingPump::WaitUntil(tick);
            }
            int Stalls = 0;
        } pump(start, 1);
        Harness::TTestGate gate;
        TRecordingMidiBackend port;
        TModuleEncoder encoder(gate, port, pump);
        encoder.PauseMs(n);
        QCOMPARE(pump.Stalls, 5);
        QCOMPARE(pump.Now - start, n + 1);
        return;
    }

    TSteppingPump pump(start, step);
    Harness::TTestGate gate;
    TRecordingMidiBackend port;
    TModuleEncoder encoder(gate, port, pump);
    encoder.PauseMs(n);
    QCOMPARE(pump.Waits, waits);
    QVERIFY(pump.Now - start > n);
}

void TstModuleEncoder::realPauseKeepsHandlingEvents() {
    TQtEventPump pump;
    Harness::TTestGate gate;
    TRecordingMidiBackend port;
    TModuleEncoder encoder(gate, port, pump);

    bool handled = false;
    QTimer::singleShot(0, &port, [&] { handled = true; });
    const std::uint32_t start = pump.NowMs();
    encoder.PauseMs(1);
    QVERIFY(pump.NowMs() - start >= 2);
    QVERIFY(handled);

    // A pause nested inside a longer wait does not end the outer wait early.
    std::uint32_t innerEnd = 0;
    QTimer::singleShot(0, &port, [&] {
        encoder.PauseMs(1);
        innerEnd = pump.NowMs();
    });
    const std::uint32_t outerStart = pump.NowMs();
    encoder.PauseMs(20);
    QVERIFY(innerEnd != 0);
    QVERIFY(pump.NowMs() - outerStart > 20);
}

void TstModuleEncoder::realWaitEndsWhenWoken() {
    TQtEventPump pump;
    Harness::TTestGate gate;
    TRecordingMidiBackend port;
    port.HoldCompletions(true);
    TModuleEncoder encoder(gate, port, pump);
    port.SetCompletionHandler([&] { encoder.OutputDone(); });

    QTimer::singleShot(5, &port, [&] { port.DeliverCompletion(); });
    const std::uint32_t start = pump.NowMs();
    encoder.SendModuleParameter(0x00, 0x04, 0x64);
    QVERIFY(!encoder.SysExInFlight());
    QVERIFY2(pump.NowMs() - start < TModuleEncoder::CompletionTimeoutMs,
             "the completion report must end the wait, not the time limit");
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstModuleEncoder>(argc, argv);
}

#include "tst_module_encoder.moc"
