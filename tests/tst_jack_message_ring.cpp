#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "module/SetupStreamRecorder.h"
#include "module/SgPart.h"
#include "platform/JackMessageRing.h"
#include "platform/JackMidiClient.h"

#include <QTest>

#include <cstdint>
#include <vector>

// The JACK output's queue takes the longest stream the program sends whole, so that the window
// never waits for room while it queues it.
class TstJackMessageRing : public QObject {
    Q_OBJECT
private slots:
    void theSendRingHoldsTheLongestStreamAndTheLongestMessage();
};

void TstJackMessageRing::theSendRingHoldsTheLongestStreamAndTheLongestMessage() {
    // The whole set-up with every part in drum mode: the longest stream, that of Reset all too.
    TSetup setup = Harness::FirstStartSetup();
    for (TSgPart::TBlock &block : setup.Parts)
        block[PartField::DrumMode.Offset] = 1;
    const std::vector<TTimedMessage> stream = SetupStream::Record(setup);
    QVERIFY(stream.size() > 14000);

    TJackMessageRing ring(TJackMidiClient::SendRingBytes, TJackMidiClient::SendRingLockedBytes);
    for (const TTimedMessage &message : stream)
        QVERIFY(ring.Push(message.Bytes, {}));
    const std::vector<std::uint8_t> longest(TJackMidiClient::LongestMessage, 0x40);
    QVERIFY(ring.Push(longest, {}));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstJackMessageRing>(argc, argv);
}

#include "tst_jack_message_ring.moc"
