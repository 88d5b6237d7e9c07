// A MIDI peer on a JACK server for the tests, run as a process of its own as a keyboard or a
// synthesiser is in a rig: a client with one MIDI input port "<name>:in" and one MIDI output
// port "<name>:out".
//
//   pultrion_jack_midi_peer NAME
//
// Prints "ready CLIENT" once active (CLIENT as the server named it). Each line read on standard
// input, hexadecimal bytes ("90 40 64"), is sent as one event in the next cycle; each event
// received is printed as one line of hexadecimal bytes, the pieces of a system exclusive joined.
// Ends at the end of standard input.

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t RingBytes = 1 << 20;
constexpr int PollMs = 2;
constexpr std::uint8_t SysExStart = 0xF0;
constexpr std::uint8_t SysExEnd = 0xF7;
constexpr std::uint8_t DataMax = 0x7F;

struct TPeer {
    jack_client_t *Client = nullptr;
    jack_port_t *In = nullptr;
    jack_port_t *Out = nullptr;
    // Each event as a 16-bit length and its bytes.
    jack_ringbuffer_t *Received = nullptr;
    jack_ringbuffer_t *ToSend = nullptr;
};

void Put(jack_ringbuffer_t *ring, const std::uint8_t *bytes, std::uint16_t length) {
    if (jack_ringbuffer_write_space(ring) < sizeof length + length)
        return;
    jack_ringbuffer_write(ring, reinterpret_cast<const char *>(&length), sizeof length);
    jack_ringbuffer_write(ring, reinterpret_cast<const char *>(bytes), length);
}

bool Get(jack_ringbuffer_t *ring, std::vector<std::uint8_t> &bytes) {
    std::uint16_t length = 0;
    if (jack_ringbuffer_read_space(ring) < sizeof length)
        return false;
    jack_ringbuffer_read(ring, reinterpret_cast<char *>(&length), sizeof length);
    bytes.resize(length);
    jack_ringbuffer_read(ring, reinterpret_cast<char *>(bytes.data()), length);
    return true;
}

int Process(jack_nframes_t frames, void *self) {
    auto &peer = *static_cast<TPeer *>(self);
    void *in = jack_port_get_buffer(peer.In, frames);
    const jack_nframes_t count = jack_midi_get_event_count(in);
    for (jack_nframes_t index = 0; index < count; ++index) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, in, index) == 0 && event.size > 0 && event.size <= 0xFFFF)
            Put(peer.Received, event.buffer, static_cast<std::uint16_t>(event.size));
    }
    void *out = jack_port_get_buffer(peer.Out, frames);
    jack_midi_clear_buffer(out);
    std::array<std::uint8_t, 4096> bytes{};
    std::uint16_t length = 0;
    while (jack_ringbuffer_read_space(peer.ToSend) >= sizeof length) {
        jack_ringbuffer_peek(peer.ToSend, reinterpret_cast<char *>(&length), sizeof length);
        if (length > bytes.size() || length > jack_midi_max_event_size(out))
            break;
        jack_ringbuffer_read_advance(peer.ToSend, sizeof length);
        jack_ringbuffer_read(peer.ToSend, reinterpret_cast<char *>(bytes.data()), length);
        jack_midi_event_write(out, 0, bytes.data(), length);
    }
    return 0;
}

std::string Hex(const std::vector<std::uint8_t> &bytes) {
    std::string text;
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        std::array<char, 4> pair{};
        std::snprintf(pair.data(), pair.size(), index == 0 ? "%02X" : " %02X", bytes[index]);
        text += pair.data();
    }
    return text;
}

// Prints what came in; the pieces of a system exclusive are joined into one line.
void PrintReceived(TPeer &peer, std::vector<std::uint8_t> &joining) {
    std::vector<std::uint8_t> event;
    while (Get(peer.Received, event)) {
        const bool continues = !joining.empty() && event.front() <= DataMax;
        if (!continues)
            joining.clear();
        joining.insert(joining.end(), event.begin(), event.end());
        if (joining.front() == SysExStart && joining.back() != SysExEnd)
            continue;
        std::cout << Hex(joining) << '\n';
        joining.clear();
    }
    std::cout.flush();
}

void SendLine(TPeer &peer, const std::string &line) {
    std::istringstream words(line);
    std::vector<std::uint8_t> bytes;
    std::string word;
    while (words >> word)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
    if (!bytes.empty())
        Put(peer.ToSend, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: pultrion_jack_midi_peer NAME\n";
        return 2;
    }
    TPeer peer;
    peer.Client = jack_client_open(argv[1], JackNoStartServer, nullptr);
    if (peer.Client == nullptr) {
        std::cerr << "no JACK server\n";
        return 1;
    }
    peer.In = jack_port_register(peer.Client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    peer.Out = jack_port_register(peer.Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    peer.Received = jack_ringbuffer_create(RingBytes);
    peer.ToSend = jack_ringbuffer_create(RingBytes);
    if (peer.In == nullptr || peer.Out == nullptr ||
        jack_set_process_callback(peer.Client, &Process, &peer) != 0 ||
        jack_activate(peer.Client) != 0) {
        std::cerr << "the JACK client cannot be set up\n";
        return 1;
    }
    std::cout << "ready " << jack_get_client_name(peer.Client) << '\n' << std::flush;

    std::vector<std::uint8_t> joining;
    std::string pending;
    for (;;) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, PollMs) > 0) {
            std::array<char, 4096> chunk{};
            const ssize_t got = read(STDIN_FILENO, chunk.data(), chunk.size());
            if (got <= 0)
                break;
            pending.append(chunk.data(), static_cast<std::size_t>(got));
            for (std::size_t end = pending.find('\n'); end != std::string::npos;
                 end = pending.find('\n')) {
                SendLine(peer, pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
        PrintReceived(peer, joining);
    }
    jack_client_close(peer.Client);
    jack_ringbuffer_free(peer.Received);
    jack_ringbuffer_free(peer.ToSend);
    return 0;
}
