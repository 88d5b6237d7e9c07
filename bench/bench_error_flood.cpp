// Floods the built program's MIDI input on a JACK server with 20 000 malformed messages (lone
// end-of-exclusive bytes), as one client of our own on JACK sends them, and then ends the
// program with SIGTERM while its error box is open. Targets:
// - the program's peak resident memory after the malformed flood is at most 1.2 x its peak
//   after a flood of as many well-formed notes, in the same run;
// - the program ends within 2 s of the signal (its error box closed) and exits with 0.
// The program runs as a user starts it, on a settings folder of its own with "In" stored as
// the sending client's port. A JACK server must be running (the dummy driver will do).
#include "bench/BenchTools.h"
#include "harness/ProgramHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {
constexpr int FloodMessages = 20000;
constexpr int MessagesPerCycle = 250;
constexpr double MemoryRatioLimit = 1.2;
constexpr double EndLimitMs = 2000;
constexpr int DeadlineMs = 60000;
// Time for the program to take in what was sent before it is measured.
constexpr int SettleMs = 1000;

// A sending client on JACK itself: each cycle puts up to MessagesPerCycle messages of the
// chosen kind into its output, until the flood has gone out.
class TSender {
public:
    explicit TSender(const std::string &name) {
        m_client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (m_client == nullptr)
            return;
        m_port = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (m_port == nullptr ||
            jack_set_process_callback(m_client, &TSender::Process, this) != 0 ||
            jack_activate(m_client) != 0) {
            jack_client_close(m_client);
            m_client = nullptr;
        }
    }
    ~TSender() {
        if (m_client != nullptr)
            jack_client_close(m_client);
    }
    TSender(const TSender &) = delete;
    TSender &operator=(const TSender &) = delete;

    bool Ready() const { return m_client != nullptr; }
    QString Port() const { return QString::fromLatin1(jack_port_name(m_port)); }
    bool Connected() const { return jack_port_connected(m_port) > 0; }
    void Flood(bool malformed) {
        m_malformed = malformed;
        m_left = FloodMessages;
    }
    bool Done() const { return m_left.load() == 0; }

private:
    static int Process(jack_nframes_t frames, void *self) {
        auto &sender = *static_cast<TSender *>(self);
        void *buffer = jack_port_get_buffer(sender.m_port, frames);
        jack_midi_clear_buffer(buffer);
        const int left = sender.m_left.load();
        const int now = std::min(left, MessagesPerCycle);
        int sent = 0;
        for (; sent < now; ++sent) {
            const auto frame = static_cast<jack_nframes_t>(sent) * frames / MessagesPerCycle;
            if (sender.m_malformed) {
                const jack_midi_data_t end = 0xF7;
                if (jack_midi_event_write(buffer, frame, &end, 1) != 0)
                    break;
            } else {
                const jack_midi_data_t note[3] = {0x90, static_cast<jack_midi_data_t>(sent % 0x80),
                                                  0x40};
                if (jack_midi_event_write(buffer, frame, note, 3) != 0)
                    break;
            }
        }
        sender.m_left.store(left - sent);
        return 0;
    }

    jack_client_t *m_client = nullptr;
    jack_port_t *m_port = nullptr;
    std::atomic<bool> m_malformed{false};
    std::atomic<int> m_left{0};
};

struct TResult {
    double PeakMB = 0;
    double EndMs = 0;
    bool EndedCleanly = false;
};

bool RunFlood(bool malformed, TResult &result) {
    TSender sender(QStringLiteral("pultrion-bench-flood-%1").arg(getpid()).toStdString());
    if (!sender.Ready()) {
        std::fprintf(stderr, "the sending client did not open on JACK\n");
        return false;
    }
    const Harness::TProgramHome home;
    if (!home.Plant({{QStringLiteral("Global/In"), sender.Port()},
                     {QStringLiteral("About/First start"), QStringLiteral("0")}}))
        return false;
    const ino_t planted = home.StoreInode();

    QProcess program;
    home.Start(program);
    if (!program.waitForStarted())
        return false;
    QElapsedTimer clock;
    clock.start();
    // Ready once its input is connected and the about window's flag has been written.
    const auto ready = [&] { return sender.Connected() && home.StoreInode() != planted; };
    while (!ready() && program.state() == QProcess::Running && clock.elapsed() < DeadlineMs)
        QThread::msleep(5);
    if (!ready()) {
        std::fprintf(stderr, "the program did not become ready with its input connected\n");
        program.kill();
        program.waitForFinished();
        return false;
    }
    sender.Flood(malformed);
    while (!sender.Done() && clock.elapsed() < DeadlineMs)
        QThread::msleep(5);
    QThread::msleep(SettleMs);
    result.PeakMB = Bench::StatusMB(program.processId(), "VmHWM");

    result.EndMs = Bench::TerminateMs(program, DeadlineMs);
    result.EndedCleanly = Bench::EndedCleanly(program);
    return result.EndMs >= 0 && sender.Done();
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    TResult notes;
    TResult malformed;
    if (!RunFlood(false, notes) || !RunFlood(true, malformed)) {
        std::fprintf(stderr, "a flood run failed\n");
        return 2;
    }
    const bool memoryOk = Bench::WithinRatio(malformed.PeakMB, notes.PeakMB, MemoryRatioLimit);
    const bool endOk = malformed.EndMs <= EndLimitMs && malformed.EndedCleanly;
    std::printf("%d well-formed notes: peak resident memory %.1f MB; ended %.0f ms after SIGTERM "
                "(reference)\n",
                FloodMessages, notes.PeakMB, notes.EndMs);
    std::printf("%d malformed messages: peak resident memory %.1f MB, %.2f x the reference "
                "(limit %.1f x): %s\n",
                FloodMessages, malformed.PeakMB, Bench::Ratio(malformed.PeakMB, notes.PeakMB),
                MemoryRatioLimit, Bench::Verdict(memoryOk));
    std::printf("SIGTERM after the malformed flood: ended after %.0f ms, %s (limit %.0f ms): %s\n",
                malformed.EndMs, malformed.EndedCleanly ? "exit code 0" : "not cleanly", EndLimitMs,
                Bench::Verdict(endOk));
    return memoryOk && endOk ? 0 : 1;
}
