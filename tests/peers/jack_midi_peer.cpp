// A MIDI peer on a JACK server in a process of its own, as a synthesiser or a keyboard is in a
// rig: one client with one MIDI port, built bare on libjack.
//
//   jack_midi_peer receive NAME   opens NAME:in and writes every message that arrives to
//                                 standard output as one line of hexadecimal pairs
//                                 ("B2 06 45"), a system-exclusive message that came in pieces
//                                 joined into one line
//   jack_midi_peer send NAME      opens NAME:out and sends each line of hexadecimal pairs read
//                                 from standard input as one event, answering "sent" once it
//                                 has left
//
// Once the port is active it writes "ready " and the port's full name. SIGTERM and SIGINT close
// the client the normal way and end the program with 0; the end of the server ends it with 1.

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t RingBytes = 1 << 20;
constexpr std::uint8_t SysExStart = 0xF0;
constexpr std::uint8_t SysExEnd = 0xF7;
constexpr std::uint8_t DataMax = 0x7F;
constexpr int PollMs = 5;

std::atomic<bool> g_quit{false};
std::atomic<bool> g_serverGone{false};

struct TPeer {
    jack_client_t *Client = nullptr;
    jack_port_t *Port = nullptr;
    // Received events (length, then bytes) from the process thread to the main thread, or
    // events to send (length, then bytes) the other way.
    jack_ringbuffer_t *Ring = nullptr;
    std::atomic<unsigned> Sent{0};
    bool Receiving = true;
};

void Quit(int) {
    g_quit = true;
}

void ServerGone(void *) {
    g_serverGone = true;
}

void Receive(TPeer &peer, jack_nframes_t frames) {
    void *buffer = jack_port_get_buffer(peer.Port, frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t index = 0; index < count; ++index) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, index) != 0 || event.size == 0)
            continue;
        const auto length = static_cast<std::uint32_t>(event.size);
        if (jack_ringbuffer_write_space(peer.Ring) < sizeof length + length)
            continue;
        jack_ringbuffer_write(peer.Ring, reinterpret_cast<const char *>(&length), sizeof length);
        jack_ringbuffer_write(peer.Ring, reinterpret_cast<const char *>(event.buffer), length);
    }
}

void Send(TPeer &peer, jack_nframes_t frames) {
    void *buffer = jack_port_get_buffer(peer.Port, frames);
    jack_midi_clear_buffer(buffer);
    std::uint32_t length = 0;
    while (jack_ringbuffer_peek(peer.Ring, reinterpret_cast<char *>(&length), sizeof length) ==
               sizeof length &&
           jack_ringbuffer_read_space(peer.Ring) >= sizeof length + length) {
        jack_ringbuffer_read_advance(peer.Ring, sizeof length);
        jack_midi_data_t *bytes = jack_midi_event_reserve(buffer, 0, length);
        if (bytes != nullptr)
            jack_ringbuffer_read(peer.Ring, reinterpret_cast<char *>(bytes), length);
        else
            jack_ringbuffer_read_advance(peer.Ring, length);
        peer.Sent.fetch_add(1);
    }
}

int Process(jack_nframes_t frames, void *self) {
    auto &peer = *static_cast<TPeer *>(self);
    if (peer.Receiving)
        Receive(peer, frames);
    else
        Send(peer, frames);
    return 0;
}

std::string Hex(const std::vector<std::uint8_t> &bytes) {
    std::string text;
    char pair[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, text.empty() ? "%02X" : " %02X", byte);
        text += pair;
    }
    return text;
}

// Writes what has arrived, joining the pieces of a system-exclusive message.
void WriteReceived(TPeer &peer, std::vector<std::uint8_t> &joining) {
    std::uint32_t length = 0;
    while (jack_ringbuffer_read_space(peer.Ring) >= sizeof length) {
        jack_ringbuffer_read(peer.Ring, reinterpret_cast<char *>(&length), sizeof length);
        std::vector<std::uint8_t> bytes(length);
        jack_ringbuffer_read(peer.Ring, reinterpret_cast<char *>(bytes.data()), length);
        const bool continues = !joining.empty() && bytes.front() <= DataMax;
        if (continues)
            joining.insert(joining.end(), bytes.begin(), bytes.end());
        else
            joining = bytes;
        if (joining.front() == SysExStart && joining.back() != SysExEnd)
            continue;
        std::printf("%s\n", Hex(joining).c_str());
        joining.clear();
    }
    std::fflush(stdout);
}

std::vector<std::uint8_t> ParseHex(const std::string &line) {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at + 2 > line.size())
            break;
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(at, 2), nullptr, 16)));
        at += 2;
    }
    return bytes;
}

// Takes the lines waiting on standard input and queues each as one event; false at its end.
bool QueueLines(TPeer &peer, std::string &pending, unsigned &queued) {
    char chunk[4096];
    const ssize_t read = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (read <= 0)
        return false;
    pending.append(chunk, static_cast<std::size_t>(read));
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        const std::vector<std::uint8_t> bytes = ParseHex(pending.substr(0, end));
        pending.erase(0, end + 1);
        if (bytes.empty())
            continue;
        const auto length = static_cast<std::uint32_t>(bytes.size());
        while (jack_ringbuffer_write_space(peer.Ring) < sizeof length + length && !g_quit)
            ::usleep(PollMs * 1000);
        jack_ringbuffer_write(peer.Ring, reinterpret_cast<const char *>(&length), sizeof length);
        jack_ringbuffer_write(peer.Ring, reinterpret_cast<const char *>(bytes.data()), length);
        ++queued;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3 || (std::strcmp(argv[1], "receive") != 0 && std::strcmp(argv[1], "send") != 0)) {
        std::fprintf(stderr, "usage: jack_midi_peer receive|send NAME\n");
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = Quit;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    TPeer peer;
    peer.Receiving = std::strcmp(argv[1], "receive") == 0;
    peer.Ring = jack_ringbuffer_create(RingBytes);
    peer.Client = jack_client_open(argv[2], JackNoStartServer, nullptr);
    if (peer.Client == nullptr) {
        std::fprintf(stderr, "no JACK server\n");
        return 1;
    }
    peer.Port =
        jack_port_register(peer.Client, peer.Receiving ? "in" : "out", JACK_DEFAULT_MIDI_TYPE,
                           peer.Receiving ? JackPortIsInput : JackPortIsOutput, 0);
    jack_on_shutdown(peer.Client, ServerGone, nullptr);
    if (peer.Port == nullptr || jack_set_process_callback(peer.Client, Process, &peer) != 0 ||
        jack_activate(peer.Client) != 0) {
        std::fprintf(stderr, "the client could not be set up\n");
        return 1;
    }
    std::printf("ready %s\n", jack_port_name(peer.Port));
    std::fflush(stdout);

    std::vector<std::uint8_t> joining;
    std::string pending;
    unsigned queued = 0;
    unsigned answered = 0;
    bool input = !peer.Receiving;
    while (!g_quit && !g_serverGone) {
        if (peer.Receiving) {
            WriteReceived(peer, joining);
            ::usleep(PollMs * 1000);
            continue;
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (input && ::poll(&in, 1, PollMs) > 0)
            input = QueueLines(peer, pending, queued);
        else if (!input)
            ::usleep(PollMs * 1000);
        for (; answered < peer.Sent.load() && answered < queued; ++answered)
            std::printf("sent\n");
        std::fflush(stdout);
    }
    if (peer.Receiving)
        WriteReceived(peer, joining);
    // A client of a server that has gone is left to go with the process.
    if (!g_serverGone)
        jack_client_close(peer.Client);
    jack_ringbuffer_free(peer.Ring);
    return g_serverGone ? 1 : 0;
}
