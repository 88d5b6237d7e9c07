// The reference for the start-up benchmark's memory: a minimal Qt Widgets program, one shown
// window and one RtMidi output port under JACK connected to the given port. Prints "ready"
// once the port is open and the window shown, and runs until its standard input closes.
//
//     reference_qt_midi_output <client name> <port to connect to>
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <RtMidi.h>

#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <client name> <port to connect to>\n", argv[0]);
        return 2;
    }
    try {
        RtMidiOut output(RtMidi::UNIX_JACK, argv[1]);
        const std::string wanted = argv[2];
        for (unsigned port = 0; port < output.getPortCount(); ++port)
            if (output.getPortName(port) == wanted)
                output.openPort(port, "MIDI out");
        if (!output.isPortOpen()) {
            std::fprintf(stderr, "%s is not there\n", argv[2]);
            return 2;
        }

        QWidget window;
        window.resize(320, 200);
        window.show();
        std::printf("ready\n");
        std::fflush(stdout);

        QSocketNotifier quit(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&quit, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
        return QApplication::exec();
    } catch (const RtMidiError &error) {
        std::fprintf(stderr, "%s\n", error.getMessage().c_str());
        return 2;
    }
}
