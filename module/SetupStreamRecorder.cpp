#include "module/SetupStreamRecorder.h"

#include "module/Catalogue.h"
#include "module/ModuleEncoder.h"
#include "module/SendGate.h"
#include "module/SetupStream.h"
#include "platform/EventPump.h"
#include "platform/MidiBytes.h"
#include "platform/MidiOutputBackend.h"

#include <algorithm>

namespace {

// An open output that keeps what it is sent, a gate that lets everything through, and a
// clock that a wait moves to its end at once.
class TStreamRecorder : public TMidiOutputBackend, public TEventPump, public TSendGate {
public:
    bool IsOpen() const override { return true; }
    void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
        const MidiBytes::TShortMessage message(status, data1, data2);
        Messages.push_back({m_now, {message.Bytes().begin(), message.Bytes().end()}});
    }
    void SendLong(std::span<const std::uint8_t> bytes) override {
        Messages.push_back({m_now, {bytes.begin(), bytes.end()}});
    }
    // A sequencer plays the file on a clock of its own grain: each pause keeps a millisecond
    // more than it needs, so that no player shortens it below its length.
    void Paused(std::uint32_t ms) override { m_now += ms + 1; }

    std::uint32_t NowMs() const override { return m_now; }
    void WaitUntil(std::uint32_t tick) override { m_now = std::max(m_now, tick); }
    void Wake() override {}

    bool IsUpdating() const override { return false; }
    bool HasOutputSelected() const override { return true; }
    void OutputActivity() override {}

    std::vector<TTimedMessage> Messages;

private:
    std::uint32_t m_now = 0;
};

} // namespace

namespace SetupStream {

std::vector<TTimedMessage> Record(const TSetup &setup) {
    TStreamRecorder recorder;
    TModuleEncoder encoder(recorder, recorder, recorder);
    TParameterCatalogue catalogue(encoder);
    Send(catalogue, setup);
    return std::move(recorder.Messages);
}

} // namespace SetupStream
