/*
 * Checks the exact bytes, pauses and errors that TModuleEncoder produces, with a recording port in
 * place of a MIDI device. A call on the encoder first meets the gate, which can hold it back and
 * which counts activity, and then reaches the port, whose trace lists messages as hex text and a
 * pause as the word "pause". The pump is there for waiting, and the tests check that it stays
 * idle. Each test builds its own encoder, gate and port, so counters and traces start empty. Gate
 * and port states have to be set before the send they should affect.
 */
#include "harness/EncoderRig.h"
#include "harness/TestMain.h"
#include "platform/MidiOutputError.h"
#include "platform/QtEventPump.h"

#include <QTest>
#include <QTimer>

using Harness::TEncoderRig;

namespace {
// Keeps the messages that the port flagged as Long, in the order they were sent. The bytes become
// spaced capital hex, so 0xF0 0x41 reads "F0 41", the same form that Trace() gives.
QStringList LongMessages(const TRecordingMidiBackend &port) {
    QStringList trace;
    for (const auto &message : port.Messages())
        if (message.Long)
            trace.append(QString::fromLatin1(message.Bytes.toHex(' ').toUpper()));
    return trace;
}
} // namespace

// Qt Test runs the private slots as separate tests. A slot ending in _data fills the table for the
// slot it is named after, which then runs once per row.
class TstModuleEncoder : public QObject {
    Q_OBJECT
private slots:
    void templateMessages();
    void shortMessagesForTheLastChannel();
    void parameterNumberFraming();
    void guardSetSendsNothingAndDoesNotPause();
    void noDeviceSelectedSendsNothingAndFlashesNothing();
    void closedPortFlashesAndSendsNothing();
    void passThroughEvents();
    void failingPortRaisesItsError_data();
    void failingPortRaisesItsError();
    void dataBytesAbove7FAreRefused();
    void pausesGoToThePortAndNothingWaits_data();
    void pausesGoToThePortAndNothingWaits();
    void sendsNeverHandleEventsOnTheCallersThread();
};

void TstModuleEncoder::templateMessages() {
    TEncoderRig rig;
    rig.Encoder.SendGsDataSet(0x10, 0x15, 0x01);
    rig.Encoder.SendGsDataSet(0x1A, 0x15, 0x02);
    rig.Encoder.SendModuleParameter(0x00, 0x04, 0x64);
    rig.Encoder.SendGmMode(true);
    rig.Encoder.SendGmMode(false);
    // The byte before F7 in the two GS messages is a checksum over address and data: 40 + 10 + 15
    // + 01 = 66 hex, and 80 - 66 = 1A. The module parameter has no such byte; its last argument,
    // 64, stands directly before F7.
    QCOMPARE(rig.Port.Trace(), QStringList({
                                   "F0 41 10 42 12 40 10 15 01 1A F7",
                                   "F0 41 10 42 12 40 1A 15 02 0F F7",
                                   "F0 47 10 42 5D 40 00 04 64 F7",
                                   "F0 7E 7F 09 01 F7",
                                   "F0 7E 7F 09 02 F7",
                               }));
    // Trace() does not tell long messages from short ones, so this checks separately that all five
    // went out by the long route.
    QCOMPARE(LongMessages(rig.Port).size(), 5);
    QCOMPARE(rig.Gate.Activity, 5);
}

void TstModuleEncoder::shortMessagesForTheLastChannel() {
    TEncoderRig rig;
    // Channels count from 0 in the status byte, so adding 15 addresses the last one: B0 + 0F = BF.
    rig.Encoder.SendMidi(MidiMessage::ControlChange + 15, 7, 100);
    // A program change has one data byte, so the third argument is left out and the trace shows
    // two bytes, "CF 05".
    rig.Encoder.SendMidi(MidiMessage::ProgramChange + 15, 5, 0);
    rig.Encoder.SendMidi(MidiMessage::NoteOn + 15, 60, 127);
    QCOMPARE(rig.Port.Trace(), QStringList({"BF 07 64", "CF 05", "9F 3C 7F"}));
    QCOMPARE(rig.Pump.Waits, 0);
}

void TstModuleEncoder::parameterNumberFraming() {
    TEncoderRig rig;
    // The number goes out as two controllers before the value: 63 with 1, 62 with 32 (20 hex),
    // then 06 with 69 (45 hex). The registered form below uses 65 and 64 instead. The module must
    // have the number selected before the value arrives, so the order matters.
    rig.Encoder.SendNRPN(0, 1, 32, 69);
    rig.Encoder.SendRPN(2, 0, 1, 64);
    QCOMPARE(rig.Port.Trace(), QStringList({
                                   "B0 63 01", "B0 62 20", "B0 06 45", "pause", //
                                   "B2 65 00", "B2 64 01", "B2 06 40", "pause", //
                               }));
    // One pause of 1 ms closes each parameter number, after its third message rather than between
    // them.
    QCOMPARE(rig.Port.Pauses(), std::vector<std::uint32_t>({1, 1}));
    QCOMPARE(rig.Pump.Waits, 0);
}

void TstModuleEncoder::guardSetSendsNothingAndDoesNotPause() {
    TEncoderRig rig;
    rig.Gate.Updating = true;
    rig.Encoder.SendRPN(0, 0, 0, 2);
    rig.Encoder.SendNRPN(0, 1, 32, 64);
    rig.Encoder.SendModuleParameter(0x11, 0x02, 0x00);
    rig.Encoder.SendMidi(0xB0, 91, 40);
    // The trace also records pauses, so an empty one shows that the guard holds back the pause of
    // a parameter number along with its messages.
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
    // Without a selected output the send stops before activity is counted, unlike a closed port,
    // where the count still goes up.
    QCOMPARE(rig.Gate.Activity, 0);
}

void TstModuleEncoder::closedPortFlashesAndSendsNothing() {
    TEncoderRig rig;
    rig.Port.SetOpen(false);
    rig.Encoder.SendMidi(0xB0, 91, 40);
    rig.Encoder.SendModuleParameter(0x11, 0x02, 0x00);
    rig.Encoder.SendNRPN(0, 1, 32, 64);
    // The parameter number's pause is handed to the port all the same; nothing waits.
    QCOMPARE(rig.Port.Trace(), QStringList({"pause"}));
    QCOMPARE(rig.Pump.Waits, 0);
    // Activity counts messages, not calls: one short message, one module parameter and three for
    // the parameter number make 5. The pause adds nothing.
    QCOMPARE(rig.Gate.Activity, 5);
}

void TstModuleEncoder::passThroughEvents() {
    TEncoderRig rig;
    TMyMidiEvent clock;
    clock.StatusByte = 0xF8;
    clock.TimeStamp = 1234;
    // When an event is given, it is sent in place of the three byte arguments: the trace shows F8,
    // not 90 01 02. The time stamp does not appear in what is sent.
    rig.Encoder.SendMidi(0x90, 1, 2, &clock);

    TMyMidiEvent sysEx;
    sysEx.StatusByte = 0xF0;
    sysEx.ExclusiveData = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    // The event's exclusive data goes out byte for byte, framing included. The encoder adds no F0,
    // F7 or checksum of its own.
    rig.Encoder.SendMidi(0, 0, 0, &sysEx);
    QCOMPARE(rig.Pump.Waits, 0);
    QCOMPARE(sysEx.ExclusiveLength(), std::size_t{9});
    QCOMPARE(rig.Port.Trace(), QStringList({"F8", "F0 43 10 4C 00 00 7E 00 F7"}));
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
    // Long messages and parameter numbers reach the port by other methods than the short message
    // above, so each is checked for raising the same exception type.
    QVERIFY_THROWS_EXCEPTION(EmidioutputError, rig.Encoder.SendModuleParameter(0, 4, 100));
    QVERIFY_THROWS_EXCEPTION(EmidioutputError, rig.Encoder.SendNRPN(0, 1, 32, 64));

    // A failed system-exclusive send leaves nothing that blocks the next send.
    rig.Port.FailWith(std::nullopt);
    rig.Encoder.SendMidi(0xB0, 7, 100);
    QCOMPARE(rig.Pump.Waits, 0);
    // The port records nothing for a send that fails. The absent "pause" also shows that the
    // failed parameter number was left at the exception, before its pause.
    QCOMPARE(rig.Port.Trace(), QStringList({"B0 07 64"}));
}

void TstModuleEncoder::dataBytesAbove7FAreRefused() {
    TEncoderRig rig;
    try {
        rig.Encoder.SendMidi(0xB2, 6, 0x80);
        QFAIL("a data byte above 7F must be refused");
    } catch (const EMidiDataError &error) {
        // The refusal names the whole message in hex, so the offending byte can be seen in its
        // context.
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
    // Channel 16 is one past the last. Added to B0 it would give C0, the status of a program
    // change on the first channel, so it has to be refused before the sum is used.
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Encoder.SendRPN(16, 0, 0, 2));
    // A status byte needs its top bit set; 45 hex is a data byte.
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Encoder.SendMidi(0x45, 0, 0));
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Encoder.SendMidi(0xC0, 0x90, 0));
    // The second byte of a program change is not sent, so its value does not matter.
    rig.Encoder.SendMidi(0xC0, 5, 0xFF);
    // The one entry comes from the last call. A partly sent parameter number would have left "B0
    // 63 01" here.
    QCOMPARE(rig.Port.Trace(), QStringList({"C0 05"}));
}

void TstModuleEncoder::pausesGoToThePortAndNothingWaits_data() {
    QTest::addColumn<quint32>("n");
    // The zero row matters: a pause of 0 ms is handed on like the others and not dropped.
    QTest::newRow("1 ms") << 1u;
    QTest::newRow("0 ms") << 0u;
    QTest::newRow("5 ms") << 5u;
}

void TstModuleEncoder::pausesGoToThePortAndNothingWaits() {
    QFETCH(quint32, n);
    TEncoderRig rig;
    const std::uint32_t start = rig.Pump.Now;
    rig.Encoder.PauseMs(n);
    // The braces make a list holding the one value n; parentheses would make n zeros.
    QCOMPARE(rig.Port.Pauses(), std::vector<std::uint32_t>{n});
    QCOMPARE(rig.Pump.Waits, 0);
    // The pump's clock stands still as well, so the pause did not pass time on the caller's side.
    QCOMPARE(rig.Pump.Now, start);
}

void TstModuleEncoder::sendsNeverHandleEventsOnTheCallersThread() {
    // This test uses the real Qt event pump rather than the rig's, because a wait through it could
    // run queued events.
    TQtEventPump pump;
    Harness::TTestGate gate;
    TRecordingMidiBackend port;
    TModuleEncoder encoder(gate, port, pump);

    // An edit of the user's waiting in the event queue would run inside a wait.
    bool handled = false;
    // A zero timer fires as soon as this thread's event loop runs, so it reveals a send that
    // handles events.
    QTimer::singleShot(0, &port, [&] { handled = true; });
    encoder.SendModuleParameter(0x00, 0x04, 0x64);
    encoder.SendNRPN(0, 1, 32, 69);
    encoder.SendGmMode(true);
    QVERIFY(!handled);
    QCOMPARE(port.Trace(), QStringList({"F0 47 10 42 5D 40 00 04 64 F7", "B0 63 01", "B0 62 20",
                                        "B0 06 45", "pause", "F0 7E 7F 09 01 F7"}));
    // Running the event loop now lets the timer fire. Without this check, a timer that never
    // worked would also pass the one above.
    QTRY_VERIFY(handled);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstModuleEncoder>(argc, argv);
}

#include "tst_module_encoder.moc"
