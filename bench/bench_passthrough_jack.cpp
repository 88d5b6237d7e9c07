// The pass-through on a JACK server: a sender client plays 1000 note events per second for
// 10 s into the editor's input while a receiver client takes the editor's output; the same
// stream goes over a direct JACK connection in the same run. Prints the latency p50 and p99 of
// both paths, the loss and the editor's CPU share, and checks them against the targets: no
// event lost, the editor's p99 at most one JACK period above the direct path's, CPU under 5 %
// of one core.
//
// Latency is measured twice. In stream time: from the frame at which an event was sent to the
// frame at which it stands in the receiver's input, the time at which a synth plays it. This
// is what the latency target is checked on, in whole frames. In callback time: from the send
// to the moment the receiver's process callback ran, which also holds where in the cycle the
// server happened to run that client; it is printed for comparison.
//
// The editor runs as a process of its own (this program started with --editor), so that its
// CPU time is its alone. A JACK server must be running (the dummy driver will do).
#include "app/Application.h"
#include "app/QSettingsBackend.h"
#include "app/SettingsStore.h"
#include "editor/FrmMain.h"
#include "platform/ErrorDisplay.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"
#include "platform/QtEventPump.h"
#include "platform/RtMidiDriver.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <RtMidi.h>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr int EventCount = 10000;
constexpr std::chrono::microseconds EventSpacing{1000};
constexpr std::uint8_t NoteOn = 0x90;
constexpr std::uint8_t Controller = 0xB0;
constexpr std::uint8_t MessageKindMask = 0xF0;
constexpr std::uint8_t DataBits = 7;
constexpr std::uint8_t DataMask = 0x7F;
constexpr int ToolDeadlineMs = 5000;
constexpr int EditorStartDeadlineMs = 60000;
constexpr auto DrainTime = std::chrono::seconds(2);
constexpr double CpuLimitPercent = 5.0;

// Editor side: errors are printed, since nobody looks at a message box here.
class TPrintedErrors : public TErrorDisplay {
public:
    void ShowError(const QString &text) override {
        std::fprintf(stderr, "editor error: %s\n", qPrintable(text));
    }
};

int RunEditor(int argc, char **argv, const QString &input, const QString &output) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of this run only; the user's own stay untouched.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    TPrintedErrors errors;
    TApplication app(argc, argv, errors);

    TRtMidiDriver driver({RtMidi::UNIX_JACK},
                         QStringLiteral("pultrion-bench-editor-%1").arg(getpid()).toStdString());
    TQtEventPump pump;
    TQSettingsBackend settings;
    TSettingsStore store(settings);
    TFrmAkai window(driver, pump, store);

    auto *inputs = window.findChild<QComboBox *>(QStringLiteral("cbInDev"));
    auto *outputs = window.findChild<QComboBox *>(QStringLiteral("cbOutDev"));
    inputs->setCurrentIndex(inputs->findText(input));
    outputs->setCurrentIndex(outputs->findText(output));
    window.cbDeviceChange(outputs);
    if (!window.findChild<TMidiInput *>(QStringLiteral("miMIDI"))->IsOpen() ||
        !window.findChild<TMidiOutput *>(QStringLiteral("moMIDI"))->IsOpen()) {
        std::fprintf(stderr, "editor: the devices %s and %s did not open\n", qPrintable(input),
                     qPrintable(output));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    // Ends when the measuring side closes the editor's standard input.
    QSocketNotifier quit(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    return app.exec();
}

std::int64_t Nanoseconds(TClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// One path's send and arrival times, in the steady clock's nanoseconds and in JACK frames.
// Arrivals are written by the receiver's process callback.
struct TPath {
    TPath()
        : Sent(EventCount, 0), SentFrame(EventCount, 0), Received(EventCount),
          ReceivedFrame(EventCount) {}

    std::vector<std::int64_t> Sent;
    std::vector<jack_nframes_t> SentFrame;
    std::vector<std::atomic<std::int64_t>> Received;
    std::vector<std::atomic<jack_nframes_t>> ReceivedFrame;
    std::atomic<int> Count{0};
    std::atomic<bool> WarmedUp{false};
};

// A receiving client on JACK itself, so that each event comes with its frame in the stream.
class TReceiver {
public:
    TReceiver(const std::string &name, TPath &path) : m_path(path) {
        m_client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (!m_client)
            return;
        m_port = jack_port_register(m_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!m_port || jack_set_process_callback(m_client, &TReceiver::Process, this) != 0 ||
            jack_activate(m_client) != 0) {
            jack_client_close(m_client);
            m_client = nullptr;
        }
    }
    ~TReceiver() {
        if (m_client)
            jack_client_close(m_client);
    }
    TReceiver(const TReceiver &) = delete;
    TReceiver &operator=(const TReceiver &) = delete;

    bool IsOpen() const { return m_client != nullptr; }
    jack_nframes_t FrameNow() const { return jack_frame_time(m_client); }
    jack_client_t *Client() const { return m_client; }

private:
    static int Process(jack_nframes_t frames, void *self) {
        static_cast<TReceiver *>(self)->Take(frames);
        return 0;
    }

    void Take(jack_nframes_t frames) {
        const std::int64_t now = Nanoseconds(TClock::now());
        const jack_nframes_t cycleStart = jack_last_frame_time(m_client);
        void *buffer = jack_port_get_buffer(m_port, frames);
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t index = 0; index < count; ++index) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, index) != 0 || event.size != 3)
                continue;
            const auto kind = static_cast<std::uint8_t>(event.buffer[0] & MessageKindMask);
            if (kind == Controller) {
                m_path.WarmedUp.store(true);
                continue;
            }
            if (kind != NoteOn)
                continue;
            const int id = event.buffer[1] | (event.buffer[2] << DataBits);
            std::int64_t none = 0;
            if (id < EventCount && m_path.Received[id].compare_exchange_strong(none, now)) {
                m_path.ReceivedFrame[id].store(cycleStart + event.time);
                m_path.Count.fetch_add(1);
            }
        }
    }

    TPath &m_path;
    jack_client_t *m_client = nullptr;
    jack_port_t *m_port = nullptr;
};

struct TFigures {
    double P50Ms = 0;
    double P99Ms = 0;
    std::int64_t P50Frames = 0;
    std::int64_t P99Frames = 0;
    int Lost = 0;
};

template <class T> T Percentile(std::vector<T> &values, double share) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(share * values.size()));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

TFigures Figures(const TPath &path) {
    std::vector<double> latencies;
    std::vector<std::int64_t> frames;
    for (int id = 0; id < EventCount; ++id) {
        const std::int64_t received = path.Received[id].load();
        if (received == 0)
            continue;
        latencies.push_back(static_cast<double>(received - path.Sent[id]) / 1e6);
        // Frame counters wrap; the difference of two nearby ones does not.
        frames.push_back(
            static_cast<std::int32_t>(path.ReceivedFrame[id].load() - path.SentFrame[id]));
    }
    TFigures figures;
    figures.Lost = EventCount - static_cast<int>(latencies.size());
    if (latencies.empty())
        return figures;
    figures.P50Ms = Percentile(latencies, 0.50);
    figures.P99Ms = Percentile(latencies, 0.99);
    figures.P50Frames = Percentile(frames, 0.50);
    figures.P99Frames = Percentile(frames, 0.99);
    return figures;
}

// User and system time of a process, all its threads, in seconds.
double CpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The sending client, on JACK itself: each message goes out on both of its ports in the same
// cycle, one towards the editor and one over the direct connection, so that both paths start
// from the same frame.
class TSender {
public:
    explicit TSender(const std::string &name) : m_ring(jack_ringbuffer_create(RingBytes)) {
        m_client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (!m_client)
            return;
        m_toEditor =
            jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        m_toDirect =
            jack_port_register(m_client, "direct", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (!m_toEditor || !m_toDirect ||
            jack_set_process_callback(m_client, &TSender::Process, this) != 0 ||
            jack_activate(m_client) != 0) {
            jack_client_close(m_client);
            m_client = nullptr;
        }
    }
    ~TSender() {
        if (m_client)
            jack_client_close(m_client);
        jack_ringbuffer_free(m_ring);
    }
    TSender(const TSender &) = delete;
    TSender &operator=(const TSender &) = delete;

    bool IsOpen() const { return m_client != nullptr; }

    // From the one sending thread; false when the ring is full.
    bool Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        const std::array<char, MessageBytes> message{
            static_cast<char>(status), static_cast<char>(data1), static_cast<char>(data2)};
        if (jack_ringbuffer_write_space(m_ring) < MessageBytes)
            return false;
        jack_ringbuffer_write(m_ring, message.data(), MessageBytes);
        return true;
    }

private:
    static constexpr std::size_t MessageBytes = 3;
    static constexpr std::size_t RingBytes = 1 << 16;

    static int Process(jack_nframes_t frames, void *self) {
        static_cast<TSender *>(self)->Emit(frames);
        return 0;
    }

    void Emit(jack_nframes_t frames) {
        void *toEditor = jack_port_get_buffer(m_toEditor, frames);
        void *toDirect = jack_port_get_buffer(m_toDirect, frames);
        jack_midi_clear_buffer(toEditor);
        jack_midi_clear_buffer(toDirect);
        std::array<char, MessageBytes> message{};
        while (jack_ringbuffer_read_space(m_ring) >= MessageBytes) {
            jack_ringbuffer_read(m_ring, message.data(), MessageBytes);
            const auto *bytes = reinterpret_cast<const jack_midi_data_t *>(message.data());
            jack_midi_event_write(toEditor, 0, bytes, MessageBytes);
            jack_midi_event_write(toDirect, 0, bytes, MessageBytes);
        }
    }

    jack_ringbuffer_t *m_ring;
    jack_client_t *m_client = nullptr;
    jack_port_t *m_toEditor = nullptr;
    jack_port_t *m_toDirect = nullptr;
};

int Measure(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    qputenv("JACK_NO_START_SERVER", "1");
    const QString prefix = QStringLiteral("pultrion-bench-%1").arg(getpid());
    {
        const TRtMidiDriver probe({RtMidi::UNIX_JACK}, (prefix + "-probe").toStdString());
        if (probe.Api() != RtMidi::UNIX_JACK) {
            std::fprintf(stderr, "No JACK server can be reached; start one, for example "
                                 "jackd -d dummy -r 48000 -p 1024\n");
            return 1;
        }
    }
    TPath editorPath;
    TPath directPath;
    TReceiver fromEditor((prefix + "-receiver").toStdString(), editorPath);
    TReceiver fromDirect((prefix + "-direct-receiver").toStdString(), directPath);
    if (!fromEditor.IsOpen() || !fromDirect.IsOpen()) {
        std::fprintf(stderr, "the receiving JACK clients did not open\n");
        return 1;
    }
    jack_client_t *jack = fromDirect.Client();
    const std::int64_t periodFrames = jack_get_buffer_size(jack);
    const jack_nframes_t rate = jack_get_sample_rate(jack);
    const double frameMs = 1000.0 / rate;
    const double periodMs = static_cast<double>(periodFrames) * frameMs;

    TSender sender((prefix + "-sender").toStdString());
    if (!sender.IsOpen()) {
        std::fprintf(stderr, "the sending JACK client did not open\n");
        return 1;
    }

    const QString senderPort = prefix + "-sender:out";
    const QString receiverPort = prefix + "-receiver:in";
    for (const QString &port :
         {senderPort, receiverPort, prefix + "-sender:direct", prefix + "-direct-receiver:in"})
        if (!jack_port_by_name(jack, qPrintable(port))) {
            std::fprintf(stderr, "JACK port %s is not there\n", qPrintable(port));
            return 1;
        }
    if (jack_connect(jack, qPrintable(prefix + "-sender:direct"),
                     qPrintable(prefix + "-direct-receiver:in")) != 0) {
        std::fprintf(stderr, "the direct connection could not be made\n");
        return 1;
    }

    QProcess editor;
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--editor"), senderPort, receiverPort});
    if (!editor.waitForStarted(ToolDeadlineMs)) {
        std::fprintf(stderr, "the editor did not start\n");
        return 1;
    }
    QByteArray ready;
    const auto startDeadline = TClock::now() + std::chrono::milliseconds(EditorStartDeadlineMs);
    while (!ready.contains("ready") && TClock::now() < startDeadline &&
           editor.state() == QProcess::Running) {
        editor.waitForReadyRead(100);
        ready += editor.readAllStandardOutput();
    }
    if (!ready.contains("ready")) {
        std::fprintf(stderr, "the editor did not get ready\n");
        return 1;
    }

    // Both paths carry a message before the clock starts.
    const auto warmDeadline = TClock::now() + std::chrono::milliseconds(ToolDeadlineMs);
    while ((!editorPath.WarmedUp || !directPath.WarmedUp) && TClock::now() < warmDeadline) {
        sender.Send(Controller, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!editorPath.WarmedUp || !directPath.WarmedUp) {
        std::fprintf(stderr, "no message came through before the measurement\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const double cpuBefore = CpuSeconds(editor.processId());
    const TClock::time_point start = TClock::now();
    for (int id = 0; id < EventCount; ++id) {
        std::this_thread::sleep_until(start + id * EventSpacing);
        const auto note = static_cast<std::uint8_t>(id & DataMask);
        const auto high = static_cast<std::uint8_t>((id >> DataBits) & DataMask);
        const std::int64_t now = Nanoseconds(TClock::now());
        const jack_nframes_t frame = fromDirect.FrameNow();
        directPath.Sent[id] = editorPath.Sent[id] = now;
        directPath.SentFrame[id] = editorPath.SentFrame[id] = frame;
        if (!sender.Send(NoteOn, note, high)) {
            std::fprintf(stderr, "the sender's ring is full\n");
            return 1;
        }
    }
    const TClock::time_point end = TClock::now();
    const double cpuAfter = CpuSeconds(editor.processId());
    const auto drainDeadline = TClock::now() + DrainTime;
    while ((editorPath.Count < EventCount || directPath.Count < EventCount) &&
           TClock::now() < drainDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    editor.closeWriteChannel();
    if (!editor.waitForFinished(ToolDeadlineMs))
        editor.kill();

    const double seconds = std::chrono::duration<double>(end - start).count();
    const double cpuPercent = (cpuAfter - cpuBefore) / seconds * 100.0;
    const TFigures direct = Figures(directPath);
    const TFigures passed = Figures(editorPath);

    std::printf("JACK period: %lld frames at %u Hz = %.2f ms\n",
                static_cast<long long>(periodFrames), rate, periodMs);
    std::printf("stream: %d note events per path in %.2f s\n", EventCount, seconds);
    const auto print = [&](const char *name, const TFigures &path) {
        std::printf("%s: stream time p50 %.2f ms, p99 %.2f ms (%lld frames); callback time p50 "
                    "%.2f ms, p99 %.2f ms; lost %d\n",
                    name, static_cast<double>(path.P50Frames) * frameMs,
                    static_cast<double>(path.P99Frames) * frameMs,
                    static_cast<long long>(path.P99Frames), path.P50Ms, path.P99Ms, path.Lost);
    };
    print("direct connection", direct);
    print("through the editor", passed);
    // An event that the editor relays in the cycle after the one in which it came in stands
    // one period later than its twin on the direct path; count those that came later still.
    int relayedLate = 0;
    for (int id = 0; id < EventCount; ++id) {
        if (editorPath.Received[id].load() == 0 || directPath.Received[id].load() == 0)
            continue;
        const auto extra = static_cast<std::int32_t>(editorPath.ReceivedFrame[id].load() -
                                                     directPath.ReceivedFrame[id].load());
        relayedLate += extra > periodFrames + periodFrames / 2;
    }
    std::printf("events relayed later than the next cycle: %d of %d\n", relayedLate, EventCount);
    std::printf("editor CPU: %.2f %% of one core\n", cpuPercent);

    const std::int64_t extraP99Frames = passed.P99Frames - direct.P99Frames;
    const bool noLoss = direct.Lost == 0 && passed.Lost == 0;
    const bool latencyMet = extraP99Frames <= periodFrames;
    const bool cpuMet = cpuPercent < CpuLimitPercent;
    std::printf("target no event lost: %s\n", noLoss ? "met" : "MISSED");
    std::printf("target editor p99 at most one period (%lld frames) above direct, in stream time "
                "(%lld frames = %.2f ms above; in callback time %.2f ms above): %s\n",
                static_cast<long long>(periodFrames), static_cast<long long>(extraP99Frames),
                static_cast<double>(extraP99Frames) * frameMs, passed.P99Ms - direct.P99Ms,
                latencyMet ? "met" : "MISSED");
    std::printf("target CPU under %.0f %%: %s\n", CpuLimitPercent, cpuMet ? "met" : "MISSED");
    return noLoss && latencyMet && cpuMet ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--editor") {
        int editorArgc = 1;
        return RunEditor(editorArgc, argv, QString::fromLocal8Bit(argv[2]),
                         QString::fromLocal8Bit(argv[3]));
    }
    return Measure(argc, argv);
}
