// A JACK MIDI peer of the tests in a process of its own, as a synthesiser or a keyboard is in a
// rig: it opens a client under the exact name given, with one MIDI port, and runs until it is
// told to stop (SIGTERM or SIGINT, after which it closes its client the normal way) or killed.
//
//   pultrion_test_peer receive CLIENT   port CLIENT:in; every message that arrives is written
//                                       to standard output as the frame at which it arrived
//                                       and its hexadecimal pairs ("@1024 B2 06 45"), the
//                                       pieces of a system-exclusive message joined, at the
//                                       frame of the first
//   pultrion_test_peer send CLIENT      port CLIENT:out; every line of hexadecimal pairs read
//                                       from standard input goes out in one cycle
//   ... physical                        a third argument marks the port as physical, as the
//                                       port of a MIDI interface is marked
//
// Either reads "pretty NAME" lines on standard input: the port's JACK pretty name becomes NAME,
// or with no NAME is taken back.
//
// Lines that begin with "#" tell of the peer itself: "# ready CLIENT:PORT" once the port is
// there, "# connections N" whenever the number of the port's connections changes, "# sent"
// after a line has gone out, "# named" once a pretty name is set or taken back, "# lost" when
// more arrived than the peer could keep.

#include <jack/jack.h>
#include <jack/metadata.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {
constexpr std::size_t RingBytes = 1 << 20;
constexpr auto Poll = std::chrono::milliseconds(1);
constexpr std::uint8_t SysExStart = 0xF0;
constexpr std::uint8_t SysExEnd = 0xF7;
constexpr std::uint8_t DataMax = 0x7F;
constexpr int UsageExitCode = 2;
constexpr int FailureExitCode = 1;

std::atomic<bool> stopRequested{false};

void RequestStop(int) {
    stopRequested.store(true);
}

struct TPeer {
    jack_client_t *Client = nullptr;
    jack_port_t *Port = nullptr;
    bool Receives = true;
    // Receiving: each event as its length (std::uint32_t), its frame (jack_nframes_t) and its
    // bytes. Sending: each event as its length and its bytes, with a length of 0 ending the
    // events of one cycle.
    jack_ringbuffer_t *Ring = nullptr;
    std::atomic<bool> Lost{false};
    std::atomic<bool> ServerGone{false};
    std::atomic<int> CyclesSent{0};
};

void Receive(TPeer &peer, void *buffer) {
    const jack_nframes_t cycleStart = jack_last_frame_time(peer.Client);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t index = 0; index < count; ++index) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, index) != 0 || event.size == 0)
            continue;
        const auto length = static_cast<std::uint32_t>(event.size);
        const jack_nframes_t frame = cycleStart + event.time;
        if (jack_ringbuffer_write_space(peer.Ring) < sizeof length + sizeof frame + length) {
            peer.Lost.store(true);
            continue;
        }
        jack_ringbuffer_write(peer.Ring, reinterpret_cast<const char *>(&length), sizeof length);
        jack_ringbuffer_write(peer.Ring, reinterpret_cast<const char *>(&frame), sizeof frame);
        jack_ringbuffer_write(peer.Ring, reinterpret_cast<const char *>(event.buffer), length);
    }
}

void Send(TPeer &peer, void *buffer) {
    jack_midi_clear_buffer(buffer);
    // Only whole cycles are in the ring: a cycle's events and its end are written at once.
    std::uint32_t length = 0;
    while (jack_ringbuffer_read_space(peer.Ring) >= sizeof length) {
        jack_ringbuffer_read(peer.Ring, reinterpret_cast<char *>(&length), sizeof length);
        if (length == 0) {
            peer.CyclesSent.fetch_add(1);
            return;
        }
        jack_midi_data_t *bytes = jack_midi_event_reserve(buffer, 0, length);
        if (bytes != nullptr)
            jack_ringbuffer_read(peer.Ring, reinterpret_cast<char *>(bytes), length);
        else
            jack_ringbuffer_read_advance(peer.Ring, length);
    }
}

int Process(jack_nframes_t frames, void *self) {
    auto &peer = *static_cast<TPeer *>(self);
    void *buffer = jack_port_get_buffer(peer.Port, frames);
    if (peer.Receives)
        Receive(peer, buffer);
    else
        Send(peer, buffer);
    return 0;
}

void ServerShutDown(void *self) {
    static_cast<TPeer *>(self)->ServerGone.store(true);
}

std::string Hex(const std::vector<std::uint8_t> &bytes) {
    std::string text;
    char pair[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        if (!text.empty())
            text += ' ';
        text += pair;
    }
    return text;
}

void Say(const std::string &line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Writes what arrived, joining the pieces of a system-exclusive message.
void WriteReceived(TPeer &peer, std::vector<std::uint8_t> &joining, jack_nframes_t &joinedFrame) {
    std::uint32_t length = 0;
    jack_nframes_t frame = 0;
    // Length and frame are written together, before the bytes.
    while (jack_ringbuffer_read_space(peer.Ring) >= sizeof length + sizeof frame) {
        jack_ringbuffer_read(peer.Ring, reinterpret_cast<char *>(&length), sizeof length);
        jack_ringbuffer_read(peer.Ring, reinterpret_cast<char *>(&frame), sizeof frame);
        std::vector<std::uint8_t> bytes(length);
        jack_ringbuffer_read(peer.Ring, reinterpret_cast<char *>(bytes.data()), length);
        const bool inSysEx = !joining.empty();
        if (inSysEx && bytes.front() <= DataMax) {
            joining.insert(joining.end(), bytes.begin(), bytes.end());
        } else {
            joining = bytes;
            joinedFrame = frame;
        }
        if (joining.front() == SysExStart && joining.back() != SysExEnd)
            continue;
        Say("@" + std::to_string(joinedFrame) + " " + Hex(joining));
        joining.clear();
    }
    if (peer.Lost.exchange(false))
        Say("# lost");
}

constexpr std::string_view PrettyCommand = "pretty";

void SetPrettyName(TPeer &peer, std::string name) {
    const jack_uuid_t port = jack_port_uuid(peer.Port);
    while (!name.empty() && name.front() == ' ')
        name.erase(0, 1);
    const int result = name.empty()
                           ? jack_remove_property(peer.Client, port, JACK_METADATA_PRETTY_NAME)
                           : jack_set_property(peer.Client, port, JACK_METADATA_PRETTY_NAME,
                                               name.c_str(), "text/plain");
    if (result == 0)
        Say("# named");
}

void SendLine(TPeer &peer, const std::string &text) {
    std::istringstream line(text);
    std::vector<std::uint8_t> bytes;
    std::string pair;
    while (line >> pair)
        bytes.push_back(static_cast<std::uint8_t>(std::strtoul(pair.c_str(), nullptr, 16)));
    if (bytes.empty())
        return;
    const int before = peer.CyclesSent.load();
    const auto length = static_cast<std::uint32_t>(bytes.size());
    const std::uint32_t cycleEnd = 0;
    std::vector<char> record(sizeof length + length + sizeof cycleEnd);
    std::memcpy(record.data(), &length, sizeof length);
    std::memcpy(record.data() + sizeof length, bytes.data(), length);
    std::memcpy(record.data() + sizeof length + length, &cycleEnd, sizeof cycleEnd);
    jack_ringbuffer_write(peer.Ring, record.data(), record.size());
    while (peer.CyclesSent.load() == before && !stopRequested.load() && !peer.ServerGone.load())
        std::this_thread::sleep_for(Poll);
    if (peer.CyclesSent.load() != before)
        Say("# sent");
}

// Carries out the lines read from standard input when there are any; false at its end.
bool ReadCommands(TPeer &peer, std::string &pending) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0)
        return true;
    char chunk[4096];
    const ssize_t read = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (read <= 0)
        return false;
    pending.append(chunk, static_cast<std::size_t>(read));
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (line.starts_with(PrettyCommand))
            SetPrettyName(peer, line.substr(PrettyCommand.size()));
        else if (!peer.Receives)
            SendLine(peer, line);
    }
    return true;
}
} // namespace

int main(int argc, char **argv) {
    const bool physical = argc == 4 && std::strcmp(argv[3], "physical") == 0;
    if ((argc != 3 && !physical) ||
        (std::strcmp(argv[1], "receive") != 0 && std::strcmp(argv[1], "send") != 0)) {
        std::fprintf(stderr, "usage: %s receive|send CLIENT [physical]\n", argv[0]);
        return UsageExitCode;
    }
    struct sigaction action {};
    action.sa_handler = &RequestStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    TPeer peer;
    peer.Receives = std::strcmp(argv[1], "receive") == 0;
    peer.Ring = jack_ringbuffer_create(RingBytes);
    peer.Client = jack_client_open(
        argv[2], static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), nullptr);
    if (peer.Client == nullptr) {
        std::fprintf(stderr, "the JACK client %s cannot be opened\n", argv[2]);
        return FailureExitCode;
    }
    peer.Port = jack_port_register(
        peer.Client, peer.Receives ? "in" : "out", JACK_DEFAULT_MIDI_TYPE,
        (peer.Receives ? JackPortIsInput : JackPortIsOutput) | (physical ? JackPortIsPhysical : 0),
        0);
    jack_on_shutdown(peer.Client, &ServerShutDown, &peer);
    if (peer.Port == nullptr || jack_set_process_callback(peer.Client, &Process, &peer) != 0 ||
        jack_activate(peer.Client) != 0) {
        std::fprintf(stderr, "the JACK client %s cannot be set up\n", argv[2]);
        jack_client_close(peer.Client);
        return FailureExitCode;
    }
    Say(std::string("# ready ") + jack_port_name(peer.Port));

    std::vector<std::uint8_t> joining;
    jack_nframes_t joinedFrame = 0;
    std::string pending;
    int connections = 0;
    bool inputOpen = true;
    while (!stopRequested.load() && !peer.ServerGone.load()) {
        if (peer.Receives)
            WriteReceived(peer, joining, joinedFrame);
        if (inputOpen)
            inputOpen = ReadCommands(peer, pending);
        const int now = jack_port_connected(peer.Port);
        if (now != connections) {
            connections = now;
            Say("# connections " + std::to_string(now));
        }
        std::this_thread::sleep_for(Poll);
    }
    if (peer.Receives)
        WriteReceived(peer, joining, joinedFrame);
    if (!peer.ServerGone.load())
        jack_client_close(peer.Client);
    jack_ringbuffer_free(peer.Ring);
    return 0;
}
