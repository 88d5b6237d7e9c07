// The reference for the start-up benchmark's idle CPU: a bare JACK client that registers the
// given number of MIDI output and input ports, connects its outputs to the destination port
// when one is given, and does nothing but what every MIDI client must do in its process
// callback, clearing its output buffers. Prints "ready" once it is active and connected, and
// runs until its standard input closes.
//
//     reference_jack_client <client name> <output ports> <input ports> [destination port]
#include <jack/jack.h>
#include <jack/midiport.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TPorts {
    std::vector<jack_port_t *> Outputs;
};

int Process(jack_nframes_t frames, void *ports) {
    for (jack_port_t *port : static_cast<TPorts *>(ports)->Outputs)
        jack_midi_clear_buffer(jack_port_get_buffer(port, frames));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: %s <client name> <output ports> <input ports> [destination port]\n",
                     argv[0]);
        return 2;
    }
    jack_client_t *client = jack_client_open(argv[1], JackNoStartServer, nullptr);
    if (client == nullptr) {
        std::fprintf(stderr, "no JACK server to open %s on\n", argv[1]);
        return 2;
    }
    TPorts ports;
    bool registered = true;
    const auto add = [&](const char *kind, int count, unsigned long flags) {
        for (int n = 1; n <= count; ++n) {
            const std::string name = kind + std::to_string(n);
            jack_port_t *port =
                jack_port_register(client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
            registered = registered && port != nullptr;
            if (port != nullptr && flags == JackPortIsOutput)
                ports.Outputs.push_back(port);
        }
    };
    add("out", std::atoi(argv[2]), JackPortIsOutput);
    add("in", std::atoi(argv[3]), JackPortIsInput);
    if (!registered || jack_set_process_callback(client, &Process, &ports) != 0 ||
        jack_activate(client) != 0) {
        std::fprintf(stderr, "%s could not set up its ports\n", argv[1]);
        jack_client_close(client);
        return 2;
    }
    if (argc == 5)
        for (jack_port_t *port : ports.Outputs)
            if (jack_connect(client, jack_port_name(port), argv[4]) != 0) {
                std::fprintf(stderr, "%s could not connect to %s\n", argv[1], argv[4]);
                jack_client_close(client);
                return 2;
            }
    std::printf("ready\n");
    std::fflush(stdout);

    char ignored;
    while (read(STDIN_FILENO, &ignored, 1) > 0) {
    }
    jack_client_close(client);
    return 0;
}
