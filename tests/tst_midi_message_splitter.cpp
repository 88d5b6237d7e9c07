/*
 * Feeds raw MIDI bytes to SplitMidiMessages and checks what reaches the sink and what is counted
 * as malformed. A data row gives the received bytes and the expected messages as hex text; the
 * sink writes down each message as it is handed over, so the order is tested too. That test passes
 * an eight-byte scratch buffer, small enough for some rows to reach its limit. A separate test
 * sends one very long system exclusive and passes no scratch buffer.
 */
#include "harness/HexBytes.h"
#include "platform/MidiBytes.h"
#include "platform/MidiMessageSplitter.h"

#include <QObject>
#include <QStringList>
#include <QTest>

#include <array>
#include <vector>

namespace {
// Writes each message out as text within the call, so nothing here depends on how long the span's
// bytes stay valid.
class TRecordingSink : public TMidiInputSink {
public:
    void MidiReceived(std::span<const std::uint8_t> message) noexcept override {
        Messages.append(MidiBytes::Hex(message));
    }
    QStringList Messages;
};
} // namespace

class TstMidiMessageSplitter : public QObject {
    Q_OBJECT
private slots:
    void SplitsIntoCompleteMessages_data();
    void SplitsIntoCompleteMessages();
    void LongSystemExclusiveGoesOverWhole();
};

void TstMidiMessageSplitter::SplitsIntoCompleteMessages_data() {
    QTest::addColumn<QString>("received");
    QTest::addColumn<QStringList>("handedOver");
    QTest::addColumn<int>("malformed");

    const QStringList none;
    QTest::newRow("note on") << "90 3C 64" << QStringList{"90 3C 64"} << 0;
    QTest::newRow("program change") << "C0 05" << QStringList{"C0 05"} << 0;
    QTest::newRow("program change without its program") << "C0" << none << 1;
    QTest::newRow("controller without its value") << "B0 07" << none << 1;
    QTest::newRow("pitch bend cut short") << "E0 00" << none << 1;
    // The status 90 is sent once but put in front of each further pair of data bytes; the sink
    // gets complete messages.
    QTest::newRow("running status")
        << "90 40 7F 41 7F 42 7F" << QStringList{"90 40 7F", "90 41 7F", "90 42 7F"} << 0;
    QTest::newRow("running status cut short") << "90 40 7F 41" << QStringList{"90 40 7F"} << 1;
    QTest::newRow("running status of a one-byte message")
        << "D3 10 20" << QStringList{"D3 10", "D3 20"} << 0;
    // The two stray bytes form one run and count once.
    QTest::newRow("data bytes with no status") << "3C 64" << none << 1;
    QTest::newRow("stray data, then a message") << "3C 64 80 3C 00" << QStringList{"80 3C 00"} << 1;
    QTest::newRow("message cut off by the next")
        << "90 3C B1 07 64" << QStringList{"B1 07 64"} << 1;
    QTest::newRow("lone end of system exclusive") << "F7" << none << 1;
    QTest::newRow("system exclusive") << "F0 41 10 42 F7" << QStringList{"F0 41 10 42 F7"} << 0;
    QTest::newRow("system exclusive never ended") << "F0 41 10 42" << none << 1;
    QTest::newRow("system exclusive cut off by a note")
        << "F0 41 10 90 3C 64" << QStringList{"90 3C 64"} << 1;
    QTest::newRow("clock inside a system exclusive goes first")
        << "F0 41 F8 42 F7" << QStringList{"F8", "F0 41 42 F7"} << 0;
    QTest::newRow("real-time bytes inside a system exclusive")
        << "F0 41 FA 42 F8 FC 10 F7" << QStringList{"FA", "F8", "FC", "F0 41 42 10 F7"} << 0;
    QTest::newRow("undefined real-time byte inside a system exclusive")
        << "F0 41 F9 42 F7" << QStringList{"F0 41 42 F7"} << 1;
    // The room to put it together without the clock is eight bytes here.
    QTest::newRow("system exclusive with a clock, longer than the room")
        << "F0 01 02 03 04 05 06 07 F8 F7" << QStringList{"F8"} << 1;
    // Nine bytes are more than the scratch buffer's eight, yet the message passes: with no clock
    // to take out, its bytes already lie together in the input.
    QTest::newRow("system exclusive without a clock, longer than the room")
        << "F0 01 02 03 04 05 06 07 F7" << QStringList{"F0 01 02 03 04 05 06 07 F7"} << 0;
    QTest::newRow("clock inside a note") << "90 3C F8 64" << QStringList{"F8", "90 3C 64"} << 0;
    QTest::newRow("clock alone") << "F8" << QStringList{"F8"} << 0;
    QTest::newRow("song position") << "F2 10 20" << QStringList{"F2 10 20"} << 0;
    QTest::newRow("system common ends running status")
        << "90 3C 64 F3 01 3D 64" << QStringList{"90 3C 64", "F3 01"} << 1;
    QTest::newRow("tune request") << "F6" << QStringList{"F6"} << 0;
    // Each undefined status counts on its own, unlike a run of stray data.
    QTest::newRow("undefined statuses") << "F4 F5 F9 FD" << none << 4;
    // One count is for F5 and one for the stray 3D 64, which no longer has a status to follow.
    QTest::newRow("undefined status ends running status")
        << "90 3C 64 F5 3D 64" << QStringList{"90 3C 64"} << 2;
    QTest::newRow("nothing") << "" << none << 0;
}

void TstMidiMessageSplitter::SplitsIntoCompleteMessages() {
    QFETCH(QString, received);
    QFETCH(QStringList, handedOver);
    QFETCH(int, malformed);

    TRecordingSink sink;
    const std::vector<std::uint8_t> bytes = Harness::HexBytes(received);
    std::array<std::uint8_t, 8> scratch{};
    const TMidiSplitCounts counts = SplitMidiMessages(bytes, sink, scratch);

    QCOMPARE(sink.Messages, handedOver);
    QCOMPARE(counts.Messages, static_cast<std::size_t>(handedOver.size()));
    QCOMPARE(counts.Malformed, static_cast<std::size_t>(malformed));
}

// The message is 65,536 bytes with both its ends, and the note after it shows that splitting picks
// up again at the right byte.
void TstMidiMessageSplitter::LongSystemExclusiveGoesOverWhole() {
    std::vector<std::uint8_t> bytes(64 * 1024, 0x55);
    bytes.front() = MidiBytes::SysExStart;
    bytes.back() = MidiBytes::SysExEnd;
    bytes.push_back(0x90);
    bytes.push_back(0x3C);
    bytes.push_back(0x64);

    // Keeps only each message's length and first byte, enough to tell the two messages apart.
    class TSizes : public TMidiInputSink {
    public:
        void MidiReceived(std::span<const std::uint8_t> message) noexcept override {
            Sizes.push_back(message.size());
            Firsts.push_back(message.front());
        }
        std::vector<std::size_t> Sizes;
        std::vector<std::uint8_t> Firsts;
    } sink;
    const TMidiSplitCounts counts = SplitMidiMessages(bytes, sink);

    QCOMPARE(sink.Sizes, (std::vector<std::size_t>{64 * 1024, 3}));
    QCOMPARE(sink.Firsts, (std::vector<std::uint8_t>{0xF0, 0x90}));
    QCOMPARE(counts.Malformed, std::size_t{0});
}

// No application object is made; the tests need no event loop.
QTEST_APPLESS_MAIN(TstMidiMessageSplitter)

#include "tst_midi_message_splitter.moc"
