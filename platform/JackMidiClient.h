#pragma once

#include "platform/JackMessageRing.h"
#include "platform/MidiDriver.h"
#include "platform/PassThroughTracker.h"

#include <jack/jack.h>
#include <jack/metadata.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

// One client of a JACK server with one MIDI input port and one MIDI output port, active from
// construction to destruction.
//
// Output: messages from the GUI thread wait in a lock-free ring, each with the frame at which
// it is due, and leave in the process cycle of that frame at its offset, so that they keep
// their spacing; a message too long for what is left of a cycle's buffer (system exclusive)
// leaves in pieces over the next cycles. Messages posted at once wait in a ring of their own
// and leave ahead of those that wait, never inside a group of them. Input: each message received is
// handed to the sink on the process thread; while the output is open it is also passed on to the
// output at once, in the same cycle and at its own frame, on the pass-through channel. Passed-on
// messages never stand inside a message of the GUI thread's nor inside a group of them (see Post).
class TJackMidiClient : public std::enable_shared_from_this<TJackMidiClient> {
public:
    enum TChange : unsigned {
        ServerStopped = 1u << 0,
        PortsChanged = 1u << 1,
        ConnectionsChanged = 1u << 2,
        // Told with ConnectionsChanged: another client than the program has connected a port
        // to the output port, or one to the input port (see SetOutputDevice).
        OutputListenerConnected = 1u << 3,
        InputSourceConnected = 1u << 4,
    };
    // Called on JACK's own threads with what changed; it may only note it and wake someone.
    using TChangeHandler = std::function<void(unsigned changes)>;

    // The longest system-exclusive message that goes in or out.
    static constexpr std::size_t LongestMessage = 65536;
    // Room for the longest stream, the whole set-up with every part in drum mode (14 800
    // messages, 44 820 bytes, and a record of 16 bytes each: 276 KiB), and the longest message
    // behind it; only past that does the sender wait for room (AwaitRoom). The part of it that
    // the start-up's stream uses is locked in memory up front, the rest only once it is written.
    static constexpr std::size_t SendRingBytes = 8 * LongestMessage;
    static constexpr std::size_t SendRingLockedBytes = 2 * LongestMessage;
    // Passed-on messages that wait while the GUI thread's message or group is under way.
    static constexpr std::size_t RelayRingBytes = 2 * LongestMessage;
    // Messages posted at once: a panic, and input passed through by the GUI thread, many times
    // over. A message that does not fit goes the ordinary way.
    static constexpr std::size_t UrgentRingBytes = 16384;

    // Opens the client without starting a server; throws EMidiDriverError when no server runs.
    // Closing the client asks the server, and one that has stalled would keep the closing
    // waiting: when the last owner lets go of a client whose server has stalled, the client is
    // left open with everything it uses, to go with the process.
    static std::shared_ptr<TJackMidiClient> Open(const std::string &name,
                                                 const std::string &inputPort,
                                                 const std::string &outputPort,
                                                 TChangeHandler onChange);
    ~TJackMidiClient();
    TJackMidiClient(const TJackMidiClient &) = delete;
    TJackMidiClient &operator=(const TJackMidiClient &) = delete;

    // The name that the server gave the client (it numbers a name already taken).
    std::string Name() const { return m_name; }
    std::string InputPort() const { return m_name + ":" + m_inputPortName; }
    std::string OutputPort() const { return m_name + ":" + m_outputPortName; }
    // Whether the server has stopped or shut the client out; from then on the client calls on
    // the server no more.
    bool HasStopped() const noexcept { return m_stopped.load(); }
    // Whether the server shut this client out for being too slow (a zombie) and goes on; once
    // stopped otherwise, the server has gone.
    bool WasShutOut() const noexcept { return m_shutOut.load(); }
    // Whether the server has run the client's cycles of late. A request to a server that has
    // stalled waits as long as the stall lasts: connecting is refused then, and disconnecting
    // is best left to a thread that may wait (see Disconnect).
    bool IsAnswering() const noexcept;
    static constexpr std::chrono::milliseconds StallTime{1000};

    // The MIDI ports of other clients that send (JackPortIsOutput) or receive (JackPortIsInput).
    // The server tells that a port has gone before the port has left the graph that libjack
    // reads, so the driver asks again once the graph has settled (TJackMidiDriver). A port's
    // id is handed out again at once, so a late notice's id may name another port: what the
    // notice was about is never looked up by its id.
    std::vector<std::string> OtherPorts(unsigned long direction) const;
    bool HasPort(const std::string &port) const;
    // The pretty name of another client's port; empty when it has none. The client's own ports
    // carry theirs as "<client name> MIDI in" and "<client name> MIDI out" while it is open. A
    // pretty name that is set, changed or taken back is told as PortsChanged.
    std::string PrettyName(const std::string &port) const;
    // The device port that the program itself connects the output port to, or the input
    // port from; empty for none. Its connection is the program's own, not another client's.
    void SetOutputDevice(const std::string &port);
    void SetInputDevice(const std::string &port);
    // Requests to the server run in order on a thread of the client's own, so that one that
    // waits for a stalled server keeps nobody else waiting; a request keeps the client until
    // it has been answered. Connecting waits for the answer up to ConnectDeadline and throws
    // EMidiDriverError when the server refuses or does not answer; connected already is fine.
    // Disconnecting does not wait.
    static constexpr std::chrono::milliseconds ConnectDeadline{2000};
    void Connect(const std::string &source, const std::string &destination);
    void Disconnect(const std::string &source, const std::string &destination);
    // Waits up to ConnectDeadline for the requests made so far to be answered.
    void AwaitRequests();
    // From then on, nothing changed is told any more; the owner of the handler calls it before
    // it goes, since a thread may still keep the client.
    void DetachChangeHandler();

    // Where received messages go; null for nowhere. Returns once the process thread no longer
    // uses the sink set before.
    void SetSink(TMidiInputSink *sink);
    void SetPassThroughChannel(std::uint8_t channel) noexcept;
    // What recalls set-ups is handed to the sink as received, never passed on.
    void SetRecallInput(TRecallInput recall) noexcept;
    // The process thread forgets which channels the notes and pedals held on the input went out
    // on, before its next cycle passes anything on.
    void ForgetHeldInput() noexcept;

    // Opening the output starts taking posts; closing it drops what has not left yet.
    void OpenOutput();
    void CloseOutput();
    // Queues one complete message to leave at the due frame (see EarliestDueFrame); never
    // waits. False when it does not fit, and then nothing of it is queued. A message posted
    // with continuesGroup has the next one posted with it: nothing passed on stands between the
    // two.
    bool Post(std::span<const std::uint8_t> message, bool continuesGroup,
              jack_nframes_t due) noexcept;
    // Queues one complete message to leave ahead of the posted ones that wait, but never inside
    // a group of them; never waits. False when it does not fit.
    bool PostAtOnce(std::span<const std::uint8_t> message) noexcept;
    // The first frame at which a message posted now can leave: in the next cycle, at the offset
    // that now has in this one.
    jack_nframes_t EarliestDueFrame() const noexcept;
    jack_nframes_t SampleRate() const noexcept { return m_sampleRate; }
    // Waits until a message of that length fits in the queue, while the server takes from it,
    // for at most the deadline; whether it fits.
    bool AwaitRoom(std::size_t length, std::chrono::microseconds deadline) const;
    // Whether the MIDI system marks the port as hardware (a physical port).
    bool IsPhysicalPort(const std::string &port) const;
    // How many of the messages posted so far (Post and PostAtOnce, not the empty ones that end a
    // group) are out of the queues: gone out, or dropped. Counted up by the process thread.
    std::uint64_t MessagesOut() const noexcept { return m_messagesOut.load(); }
    // The process thread drops what waits in the queue of posted messages once the message
    // under way and the rest of its group have gone out. Never waits.
    void DropWaiting() noexcept { m_dropRequests.fetch_add(1); }
    // Waits up to the deadline for the drops asked for to be done; gives up at once when the
    // server has stopped.
    void AwaitDrop(std::chrono::milliseconds deadline) const;
    // Waits up to the deadline for the queues to be empty (the messages gone out, or dropped
    // after the output has closed); gives up at once when the server has stopped.
    void Drain(std::chrono::milliseconds deadline) const;

private:
    class TRelay;
    struct TRequests;

    TJackMidiClient(const std::string &name, const std::string &inputPort,
                    const std::string &outputPort, TChangeHandler onChange);
    static void Release(TJackMidiClient *client);
    enum TRecordFlag : std::uint8_t { ContinuesGroup = 1u << 0 };

    static int Process(jack_nframes_t frames, void *self) noexcept;
    static int BufferSizeChanged(jack_nframes_t frames, void *self) noexcept;
    static void ShutDown(jack_status_t, const char *, void *self) noexcept;
    static void PortRegistered(jack_port_id_t, int, void *self) noexcept;
    static void PortConnected(jack_port_id_t, jack_port_id_t, int, void *self) noexcept;
    static void PropertyChanged(jack_uuid_t, const char *key, jack_property_change_t,
                                void *self) noexcept;

    void Cycle(jack_nframes_t frames) noexcept;
    void Receive(void *input, jack_nframes_t cycleStart, bool passOn,
                 std::uint32_t generation) noexcept;
    void Deliver(std::span<const std::uint8_t> bytes, jack_nframes_t frame, TMidiInputSink &sink,
                 bool passOn, std::uint32_t generation) noexcept;
    void Send(void *output, jack_nframes_t cycleStart, jack_nframes_t frames,
              std::uint32_t generation) noexcept;
    // Drops the rest of a posted message, counting it out.
    void Drop(TJackMessageRing &ring) noexcept;
    // Notes and pedals held, and controllers away from rest, where the channel was before:
    // what the pass-through channel's change calls for goes out at the start of the cycle.
    void FollowChannel(std::uint8_t channel, jack_nframes_t cycleStart,
                       std::uint32_t generation) noexcept;
    // Collects a system-exclusive message that comes in pieces; real-time bytes among them
    // go to the relay at once.
    void CollectSysEx(std::span<const std::uint8_t> bytes, TMidiInputSink &relay) noexcept;
    void Changed(unsigned changes) noexcept;
    // Which of OutputListenerConnected and InputSourceConnected the connection of the two
    // ports is, if either.
    unsigned MadeByOther(jack_port_id_t a, jack_port_id_t b) noexcept;

    std::string m_name;
    std::string m_inputPortName;
    std::string m_outputPortName;
    std::mutex m_changeMutex;
    TChangeHandler m_onChange;
    std::mutex m_devicesMutex;
    std::string m_outputDevice;
    std::string m_inputDevice;
    jack_client_t *m_client = nullptr;
    jack_port_t *m_input = nullptr;
    jack_port_t *m_output = nullptr;
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_shutOut{false};
    std::atomic<jack_nframes_t> m_period{0};
    jack_nframes_t m_sampleRate = 0;
    // When the last cycle ran, in steady clock ticks.
    std::atomic<std::int64_t> m_lastCycle{0};

    std::atomic<TMidiInputSink *> m_sink{nullptr};
    // Odd while the process callback runs.
    std::atomic<std::uint64_t> m_cycles{0};
    std::atomic<std::uint8_t> m_passThroughChannel{0};
    std::atomic<std::uint32_t> m_recallInput{TRecallInput().Packed()};
    // Counted up by every request to forget what is held; the process thread follows it.
    std::atomic<std::uint32_t> m_forgetRequests{0};
    // Odd while the output is open; every opening and closing counts it up.
    std::atomic<std::uint32_t> m_generation{0};
    std::atomic<std::uint64_t> m_messagesOut{0};
    // Counted up by every request to drop what waits; the process thread follows it.
    std::atomic<std::uint32_t> m_dropRequests{0};
    // Written by the process thread once it has dropped what a request asked for.
    std::atomic<std::uint32_t> m_dropsDone{0};

    std::shared_ptr<TRequests> m_requests;

    TJackMessageRing m_sends{SendRingBytes, SendRingLockedBytes};
    TJackMessageRing m_relays{RelayRingBytes};
    // Posted at once by the GUI thread.
    TJackMessageRing m_urgent{UrgentRingBytes};

    // Process thread only.
    std::uint32_t m_seenGeneration = 0;
    bool m_groupOpen = false;
    std::unique_ptr<std::uint8_t[]> m_sysEx;
    std::size_t m_sysExLength = 0;
    bool m_inSysEx = false;
    // A system-exclusive message with real-time bytes inside, without them.
    std::unique_ptr<std::uint8_t[]> m_sysExScratch;
    TPassThroughTracker m_tracker;
    std::uint32_t m_forgotten = 0;
};
