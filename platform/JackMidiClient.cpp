/*
 * Runs one JACK client with a MIDI input and a MIDI output. In a process cycle, Receive joins and
 * splits the incoming events, hands the messages to the sink and may pass them on through
 * m_relays; Send then merges that ring with m_sends and m_urgent, which Post and PostAtOnce fill.
 * The output's generation, odd while open and even while closed, is stamped on queued messages so
 * that those from an earlier opening are dropped. Connecting and disconnecting run on a separate
 * request thread, so that a stalled server holds the caller only up to a deadline.
 */
#include "platform/JackMidiClient.h"

#include "platform/JackPortMetadata.h"
#include "platform/MidiBytes.h"
#include "platform/MidiMessageSplitter.h"

#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <optional>
#include <thread>

namespace {
constexpr std::uint8_t ChannelMessageFirst = 0x80;
constexpr std::size_t LongestShortMessage = 3;
constexpr auto SinkReleasePoll = std::chrono::microseconds(50);
constexpr auto DrainPoll = std::chrono::milliseconds(1);

bool IsChannelStatus(std::uint8_t status) {
    return status >= ChannelMessageFirst && status < MidiBytes::SysExStart;
}

// How far frame b lies after frame a; negative when before. Frame counters wrap.
std::int32_t FramesAfter(jack_nframes_t a, jack_nframes_t b) {
    // The unsigned difference read as signed holds for distances below 2^31 frames: from
    // 0xFFFFFFF0 to 0x10 gives 32, not a huge negative number.
    return static_cast<std::int32_t>(b - a);
}

std::int64_t Now() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

EMidiDriverError NoServer(const std::string &detail) {
    return EMidiDriverError(TMidiErrorCode::NoDevicesFound, detail);
}

// The messages of the bytes to the sink, and the pieces that were none counted there.
void Split(std::span<const std::uint8_t> bytes, TMidiInputSink &sink,
           std::span<std::uint8_t> scratch) noexcept {
    const TMidiSplitCounts counts = SplitMidiMessages(bytes, sink, scratch);
    if (counts.Malformed > 0)
        sink.MidiMalformed(counts.Malformed);
}
} // namespace

// A queue of calls and the thread that runs them in order. Mutex guards Queue, Busy and Quit;
// Posted wakes the thread, and Answered wakes those who wait for a request to end.
struct TJackMidiClient::TRequests {
    using TRequest = std::function<void()>;

    // Serves until told to quit; the thread keeps what it uses, since it may outlive the
    // client when a request never returns.
    static void Serve(const std::shared_ptr<TRequests> &self) {
        std::unique_lock lock(self->Mutex);
        for (;;) {
            self->Posted.wait(lock, [&] { return self->Quit || !self->Queue.empty(); });
            if (self->Quit)
                return;
            TRequest request = std::move(self->Queue.front());
            self->Queue.pop_front();
            self->Busy = true;
            // The lock is released while the request runs, since the request may take Mutex itself
            // to store its result, and others must be able to post while it hangs in JACK.
            lock.unlock();
            request();
            // What the request kept goes before it counts as answered.
            request = nullptr;
            // Locked again only after the request has been released: that may destroy the client,
            // whose destructor calls Stop on this very thread, and Stop locks Mutex.
            lock.lock();
            self->Busy = false;
            self->Answered.notify_all();
        }
    }

    void Post(TRequest request) {
        {
            const std::lock_guard lock(Mutex);
            Queue.push_back(std::move(request));
        }
        Posted.notify_one();
    }

    // Every request keeps the client, so none is pending when this runs, except the one that
    // let the client go, on the thread itself.
    void Stop() {
        {
            const std::lock_guard lock(Mutex);
            Quit = true;
        }
        Posted.notify_one();
        // A thread cannot join itself. When the last request lets the client go, the thread is
        // detached instead, finds Quit set and returns.
        if (Thread.get_id() == std::this_thread::get_id())
            Thread.detach();
        else
            Thread.join();
    }

    std::mutex Mutex;
    std::condition_variable Posted;
    std::condition_variable Answered;
    std::deque<TRequest> Queue;
    bool Busy = false;
    bool Quit = false;
    std::thread Thread;
};

// Receives the messages split from one input event: passes each on to the output when it may
// and hands it to the sink.
class TJackMidiClient::TRelay : public TMidiInputSink {
public:
    // The channel and the recall setting are read once here, so all messages split from one event
    // are treated alike even if another thread changes them meanwhile.
    TRelay(TJackMidiClient &client, TMidiInputSink &sink, jack_nframes_t frame, bool passOn,
           std::uint32_t generation)
        : m_client(client), m_sink(sink), m_frame(frame), m_passOn(passOn),
          m_generation(generation),
          m_channel(client.m_passThroughChannel.load(std::memory_order_relaxed)),
          m_recall(TRecallInput::FromPacked(client.m_recallInput.load(std::memory_order_relaxed))) {
    }

    // A message that finds no room among those waiting to be passed on is left to the window,
    // which sends it itself.
    void MidiReceived(std::span<const std::uint8_t> message) noexcept override {
        // PassOn comes last in the condition because it queues the message and sets m_sentOn,
        // which must not happen for a message that is held back.
        if (m_passOn && !m_recall.HoldsBack(message) && PassOn(message))
            m_sink.MidiPassedOn(message, m_sentOn);
        else
            m_sink.MidiReceived(message);
    }

    void MidiMalformed(std::size_t count) noexcept override { m_sink.MidiMalformed(count); }

private:
    // Queues a message for the output and returns false when it does not fit. System exclusive and
    // other non-channel messages go unchanged; a channel message goes through the tracker, which
    // may turn it into several or into none.
    bool PassOn(std::span<const std::uint8_t> message) noexcept {
        const TJackMessageRing::TRecord record{0, m_frame, m_generation, 0};
        if (!IsChannelStatus(message.front()) || message.size() > LongestShortMessage)
            return m_client.m_relays.Push(message, record);
        // All that one message gives goes, or none of it and the window passes it on.
        const TPassThroughTracker::TMessages out = m_client.m_tracker.PassOn(message, m_channel);
        // The room for the whole set is added up first, headers included, so that the pushes below
        // fit. Only the process thread pushes to m_relays, so the room cannot shrink in between.
        std::size_t room = 0;
        for (std::size_t index = 0; index < out.size(); ++index)
            room += TJackMessageRing::RoomFor(out[index].size());
        if (room > m_client.m_relays.FreeRoom())
            return false;
        for (std::size_t index = 0; index < out.size(); ++index)
            m_client.m_relays.Push(out[index], record);
        // The channel reported to the sink is read from the status byte of the message at index
        // Played(); when that index lies past the end, the current channel stands in.
        m_sentOn =
            out.Played() < out.size() ? out[out.Played()][0] & MidiBytes::ChannelMask : m_channel;
        return true;
    }

    TJackMidiClient &m_client;
    TMidiInputSink &m_sink;
    jack_nframes_t m_frame;
    bool m_passOn;
    std::uint32_t m_generation;
    std::uint8_t m_channel;
    TRecallInput m_recall;
    std::uint8_t m_sentOn = 0;
};

TJackMidiClient::TJackMidiClient(const std::string &name, const std::string &inputPort,
                                 const std::string &outputPort, TChangeHandler onChange)
    : m_inputPortName(inputPort), m_outputPortName(outputPort), m_onChange(std::move(onChange)),
      m_sysEx(std::make_unique<std::uint8_t[]>(LongestMessage)),
      m_sysExScratch(std::make_unique<std::uint8_t[]>(LongestMessage)) {
    // JackNoStartServer makes the call fail where no server runs, instead of starting one.
    jack_status_t status{};
    m_client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (m_client == nullptr)
        throw NoServer("no JACK server is running");
    // The server may give the client another name when the wanted one is taken, so the real name
    // is asked for; OtherPorts relies on it to recognise the client's own ports.
    m_name = jack_get_client_name(m_client);
    m_period = jack_get_buffer_size(m_client);
    m_sampleRate = jack_get_sample_rate(m_client);
    m_input = jack_port_register(m_client, m_inputPortName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                 JackPortIsInput, 0);
    m_output = jack_port_register(m_client, m_outputPortName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                  JackPortIsOutput, 0);
    // The callbacks are registered before jack_activate, because JACK does not accept them on an
    // active client. The chain stops at the first failure, so activation is tried only when all
    // else has worked.
    jack_on_info_shutdown(m_client, &TJackMidiClient::ShutDown, this);
    if (m_input == nullptr || m_output == nullptr ||
        jack_set_process_callback(m_client, &TJackMidiClient::Process, this) != 0 ||
        jack_set_buffer_size_callback(m_client, &TJackMidiClient::BufferSizeChanged, this) != 0 ||
        jack_set_port_registration_callback(m_client, &TJackMidiClient::PortRegistered, this) !=
            0 ||
        jack_set_port_connect_callback(m_client, &TJackMidiClient::PortConnected, this) != 0 ||
        jack_set_property_change_callback(m_client, &TJackMidiClient::PropertyChanged, this) != 0 ||
        jack_activate(m_client) != 0) {
        // Closed by hand, since the destructor does not run for an object whose constructor
        // throws.
        jack_client_close(m_client);
        throw NoServer("the JACK client " + m_name + " could not be set up");
    }
    // A patchbay shows the ports by their port names where a pretty name cannot be set.
    JackPortMetadata::SetPrettyName(m_client, m_input, m_name + " " + m_inputPortName);
    JackPortMetadata::SetPrettyName(m_client, m_output, m_name + " " + m_outputPortName);
    // Counts as a first cycle, so that IsAnswering holds right after opening, without waiting for
    // JACK to call Process.
    m_lastCycle = Now();
    m_requests = std::make_shared<TRequests>();
    m_requests->Thread = std::thread([requests = m_requests] { TRequests::Serve(requests); });
}

// The client must live in a shared pointer, because requests keep it alive through
// shared_from_this. Release takes the place of a plain delete when the last reference goes.
std::shared_ptr<TJackMidiClient> TJackMidiClient::Open(const std::string &name,
                                                       const std::string &inputPort,
                                                       const std::string &outputPort,
                                                       TChangeHandler onChange) {
    return std::shared_ptr<TJackMidiClient>(
        new TJackMidiClient(name, inputPort, outputPort, std::move(onChange)), &Release);
}

// While the server is stalled the client is not destroyed, because the destructor's JACK calls
// could wait for the server without end. Only the change handler is detached, so that nothing
// reaches the former owner any more.
void TJackMidiClient::Release(TJackMidiClient *client) {
    if (client->IsAnswering() || client->HasStopped())
        delete client;
    else
        client->DetachChangeHandler();
}

TJackMidiClient::~TJackMidiClient() {
    // The request thread uses m_client, so it has to end before the client is deactivated and
    // closed.
    m_requests->Stop();
    if (!HasStopped()) {
        JackPortMetadata::RemovePrettyName(m_client, m_input);
        JackPortMetadata::RemovePrettyName(m_client, m_output);
        jack_deactivate(m_client);
    }
    jack_client_close(m_client);
}

// Judged by the process cycles, which store their time in m_lastCycle: once the last one is
// StallTime old or older, the server counts as stalled although it has not reported a stop.
bool TJackMidiClient::IsAnswering() const noexcept {
    const auto since = std::chrono::steady_clock::duration(Now() - m_lastCycle.load());
    return !HasStopped() && since < StallTime;
}

std::vector<std::string> TJackMidiClient::OtherPorts(unsigned long direction) const {
    std::vector<std::string> names;
    if (HasStopped())
        return names;
    // libjack reads the ports from the server's graph in shared memory, without a request: a
    // server that has stalled keeps nobody waiting here. Null is the answer of no ports.
    const char **ports = jack_get_ports(m_client, nullptr, JACK_DEFAULT_MIDI_TYPE, direction);
    if (ports == nullptr)
        return names;
    // The colon belongs to the comparison: for a client "App", the port "App:in" is left out but
    // "App2:in" stays.
    const std::string own = m_name + ":";
    for (const char **port = ports; *port != nullptr; ++port)
        if (std::string_view(*port).substr(0, own.size()) != own)
            names.emplace_back(*port);
    jack_free(ports);
    return names;
}

bool TJackMidiClient::HasPort(const std::string &port) const {
    return !HasStopped() && jack_port_by_name(m_client, port.c_str()) != nullptr;
}

std::string TJackMidiClient::PrettyName(const std::string &port) const {
    return HasStopped() ? std::string() : JackPortMetadata::PrettyName(m_client, port);
}

// MadeByOther compares new listeners with this name on a JACK thread, hence the lock. Set it
// before connecting, or the program's own connection is reported as one made by somebody else.
void TJackMidiClient::SetOutputDevice(const std::string &port) {
    const std::lock_guard lock(m_devicesMutex);
    m_outputDevice = port;
}

void TJackMidiClient::SetInputDevice(const std::string &port) {
    const std::lock_guard lock(m_devicesMutex);
    m_inputDevice = port;
}

// Runs jack_connect on the request thread and waits for its answer up to ConnectDeadline. After a
// timeout the request stays under way and holds the client until it returns.
void TJackMidiClient::Connect(const std::string &source, const std::string &destination) {
    if (!IsAnswering())
        throw NoServer("the JACK server does not answer");
    // Shared with the request, because an answer that comes after the timeout is still written
    // when this function has already ended.
    auto result = std::make_shared<std::optional<int>>();
    m_requests->Post(
        [self = shared_from_this(), source, destination, result, requests = m_requests] {
            const int answer = jack_connect(self->m_client, source.c_str(), destination.c_str());
            // The answer is written under the mutex that the waiting caller tests it with; Serve
            // sends the notification once the request is done.
            const std::lock_guard lock(requests->Mutex);
            *result = answer;
        });
    std::unique_lock lock(m_requests->Mutex);
    if (!m_requests->Answered.wait_for(lock, ConnectDeadline, [&] { return result->has_value(); }))
        throw NoServer("the JACK server does not answer");
    // EEXIST means that the two ports are already connected, which is the wanted state.
    if (**result != 0 && **result != EEXIST)
        throw EMidiDriverError(TMidiErrorCode::DriverError,
                               "JACK cannot connect " + source + " to " + destination);
}

void TJackMidiClient::Disconnect(const std::string &source, const std::string &destination) {
    if (HasStopped())
        return;
    // Nobody waits for this result. The server may stop between posting and running, so the
    // request tests for it again; AwaitRequests can be used to let it finish.
    m_requests->Post([self = shared_from_this(), source, destination] {
        if (!self->HasStopped())
            jack_disconnect(self->m_client, source.c_str(), destination.c_str());
    });
}

void TJackMidiClient::AwaitRequests() {
    std::unique_lock lock(m_requests->Mutex);
    // A request under way has already left the queue, so Busy is tested too. After ConnectDeadline
    // the function returns even if requests are still open.
    m_requests->Answered.wait_for(lock, ConnectDeadline,
                                  [&] { return m_requests->Queue.empty() && !m_requests->Busy; });
}

void TJackMidiClient::SetSink(TMidiInputSink *sink) {
    m_sink.store(sink);
    // A cycle that began before the store may still hold the sink set before.
    const std::uint64_t cycles = m_cycles.load();
    // The count is raised at the start and at the end of a cycle, so an even number means that
    // none is running, and a later cycle loads the new sink. At 7 the loop below waits until the
    // count moves on to 8, or until the client no longer answers.
    if (cycles % 2 == 0)
        return;
    while (m_cycles.load() == cycles && IsAnswering())
        std::this_thread::sleep_for(SinkReleasePoll);
}

void TJackMidiClient::SetPassThroughChannel(std::uint8_t channel) noexcept {
    m_passThroughChannel.store(channel & MidiBytes::ChannelMask, std::memory_order_relaxed);
}

void TJackMidiClient::SetRecallInput(TRecallInput recall) noexcept {
    m_recallInput.store(recall.Packed(), std::memory_order_relaxed);
}

// The tracker is touched only on the process thread, so the request is just counted here. Cycle
// compares the count with the last one it saw; several requests before a cycle are met by one
// Forget.
void TJackMidiClient::ForgetHeldInput() noexcept {
    m_forgetRequests.fetch_add(1);
}

// Raises the generation only from even to odd, so opening twice changes nothing. Opened at 5,
// closed at 6 and opened again at 7, the output drops messages still stamped 5.
void TJackMidiClient::OpenOutput() {
    if (m_generation.load() % 2 == 0)
        m_generation.fetch_add(1);
}

void TJackMidiClient::CloseOutput() {
    if (m_generation.load() % 2 == 1)
        m_generation.fetch_add(1);
}

// Queues a message for the frame due; false when the ring is full. With continuesGroup set, the
// next message posted here belongs to the same group, and Send lets no urgent or relayed message
// in between. Push fills in the length, given here as 0.
bool TJackMidiClient::Post(std::span<const std::uint8_t> message, bool continuesGroup,
                           jack_nframes_t due) noexcept {
    return m_sends.Push(message, {0, due, m_generation.load(),
                                  continuesGroup ? std::uint8_t{ContinuesGroup} : std::uint8_t{0}});
}

// Uses a ring of its own, so the message overtakes what waits in m_sends, though not a message or
// group already begun.
bool TJackMidiClient::PostAtOnce(std::span<const std::uint8_t> message) noexcept {
    return m_urgent.Push(message, {0, EarliestDueFrame(), m_generation.load(), 0});
}

// One period ahead of now, as the cycle being computed may already have passed its Send. At frame
// 10000 with a period of 256 this gives 10256.
jack_nframes_t TJackMidiClient::EarliestDueFrame() const noexcept {
    return jack_frame_time(m_client) + m_period.load();
}

bool TJackMidiClient::AwaitRoom(std::size_t length, std::chrono::microseconds deadline) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    const std::size_t room = TJackMessageRing::RoomFor(length);
    while (m_sends.FreeRoom() < room && IsAnswering() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(DrainPoll);
    // Tested once more, since the loop also ends at the deadline or on a stall. Only the process
    // thread takes from m_sends, so for its one producer the room found here does not shrink
    // before its next Post.
    return m_sends.FreeRoom() >= room;
}

bool TJackMidiClient::IsPhysicalPort(const std::string &port) const {
    if (HasStopped())
        return false;
    const jack_port_t *found = jack_port_by_name(m_client, port.c_str());
    return found != nullptr && (jack_port_flags(found) & JackPortIsPhysical) != 0;
}

// Waits for m_sends and m_urgent to be handed to JACK, by polling; relayed input is not waited
// for. It may return with messages still queued when the deadline passes or the server stalls.
void TJackMidiClient::Drain(std::chrono::milliseconds deadline) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while ((!m_sends.IsEmpty() || !m_urgent.IsEmpty()) && IsAnswering() &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(DrainPoll);
}

// Send copies the request count into m_dropsDone once it has emptied m_sends, so equal counts mean
// that the drop has been carried out.
void TJackMidiClient::AwaitDrop(std::chrono::milliseconds deadline) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (m_dropsDone.load() != m_dropRequests.load() && IsAnswering() &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(DrainPoll);
}

int TJackMidiClient::Process(jack_nframes_t frames, void *self) noexcept {
    static_cast<TJackMidiClient *>(self)->Cycle(frames);
    return 0;
}

int TJackMidiClient::BufferSizeChanged(jack_nframes_t frames, void *self) noexcept {
    static_cast<TJackMidiClient *>(self)->m_period.store(frames);
    return 0;
}

void TJackMidiClient::ShutDown(jack_status_t status, const char *, void *self) noexcept {
    auto &client = *static_cast<TJackMidiClient *>(self);
    // Stored before m_stopped, so that whoever sees the client stopped also finds out whether the
    // server had shut it out.
    client.m_shutOut.store((status & JackClientZombie) != 0);
    client.m_stopped.store(true);
    client.Changed(ServerStopped);
}

void TJackMidiClient::PortRegistered(jack_port_id_t, int, void *self) noexcept {
    static_cast<TJackMidiClient *>(self)->Changed(PortsChanged);
}

void TJackMidiClient::PortConnected(jack_port_id_t a, jack_port_id_t b, int connect,
                                    void *self) noexcept {
    auto &client = *static_cast<TJackMidiClient *>(self);
    // Only a new connection is examined for its maker; a broken one is reported as a plain change.
    client.Changed(ConnectionsChanged | (connect != 0 ? client.MadeByOther(a, b) : 0u));
}

void TJackMidiClient::PropertyChanged(jack_uuid_t, const char *key, jack_property_change_t,
                                      void *self) noexcept {
    if (JackPortMetadata::MayBePrettyName(key))
        static_cast<TJackMidiClient *>(self)->Changed(PortsChanged);
}

// Tells whether a new connection to one of the client's own ports leads to something other than
// the device set for that direction. A connection between two foreign ports, or one with a port
// that is already gone, gives 0.
unsigned TJackMidiClient::MadeByOther(jack_port_id_t a, jack_port_id_t b) noexcept {
    jack_port_t *first = jack_port_by_id(m_client, a);
    jack_port_t *second = jack_port_by_id(m_client, b);
    // The port at the other end when one end is the given port of the client's own.
    const auto otherEnd = [&](const jack_port_t *own) -> jack_port_t * {
        if (own == nullptr || first == nullptr || second == nullptr)
            return nullptr;
        return first == own ? second : second == own ? first : nullptr;
    };
    const auto isDevice = [&](jack_port_t *port, const std::string &device) {
        const char *name = jack_port_name(port);
        const std::lock_guard lock(m_devicesMutex);
        return name != nullptr && device == name;
    };
    if (jack_port_t *listener = otherEnd(m_output))
        return isDevice(listener, m_outputDevice) ? 0u : unsigned{OutputListenerConnected};
    if (jack_port_t *source = otherEnd(m_input))
        return isDevice(source, m_inputDevice) ? 0u : unsigned{InputSourceConnected};
    return 0u;
}

void TJackMidiClient::Changed(unsigned changes) noexcept {
    // The handler runs with the mutex held, so once DetachChangeHandler has returned, no call is
    // under way and none follows.
    const std::lock_guard lock(m_changeMutex);
    if (m_onChange)
        m_onChange(changes);
}

void TJackMidiClient::DetachChangeHandler() {
    const std::lock_guard lock(m_changeMutex);
    m_onChange = nullptr;
}

// One process cycle, on JACK's real-time thread. The generation is read once and used throughout,
// so an opening or closing takes effect between cycles. Receive runs before Send, which lets a
// message go out in the cycle in which it came in.
void TJackMidiClient::Cycle(jack_nframes_t frames) noexcept {
    m_cycles.fetch_add(1);
    m_lastCycle.store(Now(), std::memory_order_relaxed);
    const jack_nframes_t cycleStart = jack_last_frame_time(m_client);
    const std::uint32_t generation = m_generation.load();
    if (generation != m_seenGeneration) {
        // The output has been closed or opened again since the last cycle: what waited for
        // the device before belongs to none now.
        m_seenGeneration = generation;
        // A group cut off by the closing would otherwise hold back urgent and relayed messages
        // after the output is opened again.
        m_groupOpen = false;
        while (m_relays.Head() != nullptr)
            m_relays.SkipRest();
    }
    const bool outputOpen = generation % 2 == 1;
    const std::uint32_t forgetRequests = m_forgetRequests.load();
    if (forgetRequests != m_forgotten) {
        m_forgotten = forgetRequests;
        m_tracker.Forget();
    }
    // Comes before Receive, so that what the tracker gives for a change of channel is queued ahead
    // of this cycle's input.
    if (outputOpen)
        FollowChannel(m_passThroughChannel.load(std::memory_order_relaxed), cycleStart, generation);
    Receive(jack_port_get_buffer(m_input, frames), cycleStart, outputOpen, generation);
    void *output = jack_port_get_buffer(m_output, frames);
    // JACK keeps no empty buffer ready: a MIDI output has to be cleared in each cycle before
    // events are reserved in it.
    jack_midi_clear_buffer(output);
    Send(output, cycleStart, frames, generation);
    m_cycles.fetch_add(1);
}

void TJackMidiClient::FollowChannel(std::uint8_t channel, jack_nframes_t cycleStart,
                                    std::uint32_t generation) noexcept {
    const TPassThroughTracker::TMessages out = m_tracker.MoveTo(channel);
    // Stamped with the start of the cycle, so the messages are due at once.
    const TJackMessageRing::TRecord record{0, cycleStart, generation, 0};
    for (std::size_t index = 0; index < out.size(); ++index)
        m_relays.Push(out[index], record);
}

void TJackMidiClient::Receive(void *input, jack_nframes_t cycleStart, bool passOn,
                              std::uint32_t generation) noexcept {
    // Loaded once for the whole cycle; SetSink relies on this when it waits for the running cycle
    // to end.
    TMidiInputSink *sink = m_sink.load();
    const jack_nframes_t count = jack_midi_get_event_count(input);
    for (jack_nframes_t index = 0; index < count; ++index) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, input, index) != 0 || event.size == 0)
            continue;
        if (sink == nullptr) {
            // Without a sink the events are discarded, and a message half collected is given up,
            // so that its remainder is not joined to something received later.
            m_inSysEx = false;
            continue;
        }
        // The event's time is an offset within the cycle; with the start of the cycle added it
        // becomes the absolute frame that the ring records use.
        Deliver({event.buffer, event.size}, cycleStart + event.time, *sink, passOn, generation);
    }
}

void TJackMidiClient::Deliver(std::span<const std::uint8_t> bytes, jack_nframes_t frame,
                              TMidiInputSink &sink, bool passOn,
                              std::uint32_t generation) noexcept {
    TRelay relay(*this, sink, frame, passOn, generation);
    const std::span<std::uint8_t> scratch(m_sysExScratch.get(), LongestMessage);
    // A system-exclusive message may come in pieces, one event each: the first begins with F0,
    // the last ends with F7, those between hold data bytes only. Real-time bytes may come
    // between them as events of their own.
    const bool realTimeAlone = bytes.size() == 1 && bytes.front() > MidiBytes::SysExEnd;
    // A lone F8, for example, passes this branch by and is split at the end, while the collection
    // goes on undisturbed.
    if (m_inSysEx && !realTimeAlone) {
        if (bytes.front() <= MidiBytes::DataMax || bytes.front() == MidiBytes::SysExEnd) {
            // The events F0 01, then 02 03, then F7 are collected here and handed on as one
            // message of 5 bytes when the third arrives.
            CollectSysEx(bytes, relay);
            if (bytes.back() != MidiBytes::SysExEnd)
                return;
            m_inSysEx = false;
            // A message longer than the buffer is dropped whole (the splitter sees no F7).
            if (m_sysExLength <= LongestMessage &&
                m_sysEx[m_sysExLength - 1] == MidiBytes::SysExEnd)
                Split({m_sysEx.get(), m_sysExLength}, relay, scratch);
            return;
        }
        // Cut off by another status: what came so far is no message.
        m_inSysEx = false;
        // Reported as malformed, after which the event that cut it off is still handled below as a
        // message of its own.
        relay.MidiMalformed(1);
    }
    // Only an unfinished first piece starts a collection; a message that is complete in one event
    // goes to the splitter directly.
    if (bytes.front() == MidiBytes::SysExStart && bytes.back() != MidiBytes::SysExEnd &&
        bytes.size() <= LongestMessage) {
        m_sysExLength = 0;
        m_inSysEx = true;
        CollectSysEx(bytes, relay);
        return;
    }
    Split(bytes, relay, scratch);
}

void TJackMidiClient::CollectSysEx(std::span<const std::uint8_t> bytes,
                                   TMidiInputSink &relay) noexcept {
    for (const std::uint8_t byte : bytes) {
        if (byte > MidiBytes::SysExEnd) {
            // Real-time bytes within a piece are lifted out and delivered at once, so the buffer
            // holds nothing but the message itself.
            Split(std::span(&byte, 1), relay, {});
            continue;
        }
        // Past the buffer's end only the length goes on counting, so that the message is known
        // to be too long.
        if (m_sysExLength < LongestMessage)
            m_sysEx[m_sysExLength] = byte;
        // The count stops at LongestMessage + 1, which is enough for Deliver to see that the
        // message is too long.
        if (m_sysExLength <= LongestMessage)
            ++m_sysExLength;
    }
}

// Merges the three rings into the output buffer in order of time. Each turn of the loop chooses a
// ring and places one event or one piece, until nothing is due or the buffer has no room; what
// remains stays in its ring for the next cycle.
void TJackMidiClient::Send(void *output, jack_nframes_t cycleStart, jack_nframes_t frames,
                           std::uint32_t generation) noexcept {
    if (generation % 2 == 0) {
        // Closed: nothing goes out, and what was posted before the closing is dropped.
        while (m_sends.Head() != nullptr)
            Drop(m_sends);
        while (m_urgent.Head() != nullptr)
            Drop(m_urgent);
        return;
    }
    // Read once, so a drop requested while this cycle runs is left to the next one and is not
    // reported as done too early.
    const std::uint32_t drops = m_dropRequests.load();
    jack_nframes_t lastOffset = 0;
    const auto isDue = [&](const TJackMessageRing::TRecord *record) {
        // Due means before the end of this cycle, late messages included: with a start of 1000 and
        // 256 frames, 1255 is due and 1256 is not.
        return record != nullptr && FramesAfter(cycleStart + frames, record->Frame) < 0;
    };
    for (;;) {
        // A drop waits for the message under way and the rest of its group.
        if (m_dropsDone.load(std::memory_order_relaxed) != drops && !m_sends.InMessage() &&
            !m_groupOpen) {
            while (m_sends.Head() != nullptr)
                Drop(m_sends);
            m_dropsDone.store(drops);
        }
        const TJackMessageRing::TRecord *send = m_sends.Head();
        // Messages of a device closed since, or posted while the output was closed, go nowhere.
        while (send != nullptr && send->Generation != generation) {
            Drop(m_sends);
            send = m_sends.Head();
        }
        const TJackMessageRing::TRecord *urgent = m_urgent.Head();
        while (urgent != nullptr && urgent->Generation != generation) {
            Drop(m_urgent);
            urgent = m_urgent.Head();
        }
        const TJackMessageRing::TRecord *relay = m_relays.Head();
        // A message begun in an earlier cycle goes first, since nothing may cut into its bytes.
        // Then come urgent messages, then the earlier of send and relay: a relay at 1005 precedes
        // a send at 1010, while at equal frames the send wins. An open group admits only m_sends,
        // even if its next message is not due yet.
        TJackMessageRing *from = nullptr;
        if (m_sends.InMessage())
            from = &m_sends;
        else if (m_relays.InMessage())
            from = &m_relays;
        else if (m_urgent.InMessage())
            from = &m_urgent;
        else if (isDue(urgent) && !m_groupOpen)
            from = &m_urgent;
        else if (isDue(send) &&
                 (m_groupOpen || !isDue(relay) || FramesAfter(send->Frame, relay->Frame) >= 0))
            from = &m_sends;
        else if (isDue(relay) && !m_groupOpen)
            from = &m_relays;
        if (from == nullptr)
            return;

        const TJackMessageRing::TRecord &record = from == &m_sends    ? *send
                                                  : from == &m_urgent ? *urgent
                                                                      : *relay;
        // Read when a message is begun, not for its later pieces. The group stays open until a
        // message without the flag has its turn.
        if (from == &m_sends && !m_sends.InMessage())
            m_groupOpen = (record.Flags & ContinuesGroup) != 0;
        const std::size_t remaining = from->Remaining();
        // An empty message has nothing to reserve; left at the head it would end the loop at the
        // count test below and block its ring.
        if (remaining == 0) {
            from->SkipRest();
            continue;
        }
        const std::int32_t due = FramesAfter(cycleStart, record.Frame);
        // JACK takes events only in order of time within the buffer, so an offset never falls
        // behind the last one. With a cycle start of 1000, a message due at 980 is 20 frames late
        // and is placed at 0, or at 12 if the event before it went there.
        const jack_nframes_t offset =
            std::max(lastOffset, static_cast<jack_nframes_t>(std::clamp<std::int32_t>(
                                     due, 0, static_cast<std::int32_t>(frames) - 1)));
        // Only system exclusive is cut into pieces; any other message waits for a cycle with
        // room for it whole.
        const std::size_t room = jack_midi_max_event_size(output);
        const bool piecewise = record.Length > LongestShortMessage;
        const std::size_t count = piecewise ? std::min(room, remaining) : remaining;
        // The buffer is full, or too full for a short message: the record stays at the head, and
        // the next cycle goes on from there.
        if (count == 0 || count > room)
            return;
        jack_midi_data_t *bytes = jack_midi_event_reserve(output, offset, count);
        if (bytes == nullptr)
            return;
        // Copies straight into JACK's buffer. If bytes remain, InMessage is now true, and this
        // ring is chosen again on the next turn.
        from->Take({bytes, count});
        // Counted with the last byte, so a message sent in pieces counts once; relayed input is
        // not counted.
        if (from != &m_relays && from->Remaining() == 0)
            m_messagesOut.fetch_add(1);
        lastOffset = offset;
    }
}

// Needs a message at the head, which the callers test first. A dropped message counts in
// m_messagesOut like one sent, so the counter tells how many posted messages have left the rings;
// empty ones are counted in neither place.
void TJackMidiClient::Drop(TJackMessageRing &ring) noexcept {
    if (ring.Head()->Length > 0)
        m_messagesOut.fetch_add(1);
    ring.SkipRest();
}
