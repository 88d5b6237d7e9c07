// The pass-through on a JACK server of the benchmark's own at 256 frames and 48 kHz: a sending
// client plays 1000 note events per second for 10 s, each on three paths in the same cycle and
// at the same frame: through the program itself (the built pultrion, started as a user starts
// it, its input and output stored in a settings folder of its own), through a bare relay (an
// RtMidi input callback that sends each event to an RtMidi output: this benchmark started
// with --relay), and over a direct connection. A receiving client on libjack takes each path.
//
// A second instance of the program, started the same way but with its MIDI monitor open (the
// monitor window is stored as open, so it opens at the start as it would for a user), takes a
// fourth path from the same sender at the same time.
//
// Latency is counted in stream time: from the frame at which the sender was handed an event to
// the frame at which it stands in the receiver's input, the time at which a synth plays it.
// Targets: no event lost, duplicated or out of order on either of the program's paths; the
// program's p99 and mean latency at most 16 frames above the direct path's, judged only when
// nothing was lost on the direct path and the program's and no path came back empty; the
// program's CPU time at most 1.5 times the bare relay's with the monitor closed, judged only
// when both passed every event on, and with the monitor open at most 1.3 times the CPU time of
// the same run with it closed, judged only when both of the program's paths are complete.
// Every figure is printed side by side; the server's xruns during the measurement are counted
// from its log. A target whose reference failed says "not judged": all of them when the direct
// path lost, duplicated or reordered events. Exits 1 when a judged target is missed, else 2
// when a target was not judged, else 0.
#include "bench/BenchTools.h"
#include "harness/ProgramHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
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
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr int EventCount = 10000;
constexpr std::chrono::microseconds EventSpacing{1000};
constexpr int PeriodFrames = 256;
constexpr int SampleRate = 48000;
constexpr std::uint8_t NoteOn = 0x90;
constexpr std::uint8_t WarmUp = 0xA0;
constexpr std::uint8_t MessageKindMask = 0xF0;
constexpr std::uint8_t DataBits = 7;
constexpr std::uint8_t DataMask = 0x7F;
constexpr int DeadlineMs = 5000;
constexpr int ProgramStartDeadlineMs = 60000;
// The program's start-up sends the whole set-up; the measurement begins once it has been
// quiet this long.
constexpr auto StartUpQuiet = std::chrono::milliseconds(1000);
constexpr auto DrainTime = std::chrono::seconds(2);
constexpr std::int64_t ExtraFramesAllowed = 16;
constexpr double CpuRatioAllowed = 1.5;
constexpr double MonitorCpuRatioAllowed = 1.3;

// The bare relay: every event that its RtMidi input receives goes straight to its RtMidi
// output, from the input's callback.
int RunRelay(const std::string &from, const std::string &to) {
    RtMidiOut output(RtMidi::UNIX_JACK, "bench-relay-out");
    RtMidiIn input(RtMidi::UNIX_JACK, "bench-relay-in");
    input.ignoreTypes(false, false, false);
    const auto portOf = [](RtMidi &midi, const std::string &name) {
        for (unsigned port = 0; port < midi.getPortCount(); ++port)
            if (midi.getPortName(port) == name)
                return static_cast<int>(port);
        return -1;
    };
    const int in = portOf(input, from);
    const int out = portOf(output, to);
    if (in < 0 || out < 0) {
        std::fprintf(stderr, "relay: %s or %s is not there\n", from.c_str(), to.c_str());
        return 1;
    }
    output.openPort(static_cast<unsigned>(out), "out");
    input.setCallback([](double, std::vector<unsigned char> *message,
                         void *output) { static_cast<RtMidiOut *>(output)->sendMessage(message); },
                      &output);
    input.openPort(static_cast<unsigned>(in), "in");
    std::printf("ready\n");
    std::fflush(stdout);
    // Ends when the measuring side closes the relay's standard input.
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

std::int64_t Nanoseconds(TClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// One path's arrivals, written by its receiver's process callback.
struct TPath {
    TPath() : Received(EventCount), ReceivedFrame(EventCount) {}

    std::vector<std::atomic<std::int64_t>> Received;
    std::vector<std::atomic<jack_nframes_t>> ReceivedFrame;
    std::atomic<int> Count{0};
    std::atomic<int> Duplicates{0};
    std::atomic<int> OutOfOrder{0};
    std::atomic<int> LastId{-1};
    std::atomic<bool> WarmedUp{false};
    // Anything else: the program's start-up.
    std::atomic<std::int64_t> OtherAt{0};
};

// A receiving client on libjack.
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
            if (jack_midi_event_get(&event, buffer, index) != 0)
                continue;
            const auto kind = static_cast<std::uint8_t>(event.buffer[0] & MessageKindMask);
            if (event.size == 3 && kind == WarmUp) {
                m_path.WarmedUp = true;
                continue;
            }
            if (event.size != 3 || kind != NoteOn) {
                m_path.OtherAt = now;
                continue;
            }
            const int id = event.buffer[1] | (event.buffer[2] << DataBits);
            if (id >= EventCount)
                continue;
            std::int64_t none = 0;
            if (!m_path.Received[id].compare_exchange_strong(none, now)) {
                ++m_path.Duplicates;
                continue;
            }
            m_path.ReceivedFrame[id] = cycleStart + event.time;
            ++m_path.Count;
            if (id < m_path.LastId)
                ++m_path.OutOfOrder;
            m_path.LastId = std::max(m_path.LastId.load(), id);
        }
    }

    TPath &m_path;
    jack_client_t *m_client = nullptr;
    jack_port_t *m_port = nullptr;
};

// The sending client on libjack: each event goes out on all its ports in the next cycle, at
// the frame at which it was handed over plus one period, so that every path starts from the
// same frame.
class TSender {
public:
    static constexpr std::size_t Paths = 4;

    explicit TSender(const std::string &name) : m_ring(jack_ringbuffer_create(RingBytes)) {
        m_client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (!m_client)
            return;
        for (std::size_t path = 0; path < Paths; ++path) {
            const std::string port = "out" + std::to_string(path);
            m_ports[path] = jack_port_register(m_client, port.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                               JackPortIsOutput, 0);
            if (!m_ports[path]) {
                jack_client_close(m_client);
                m_client = nullptr;
                return;
            }
        }
        if (jack_set_process_callback(m_client, &TSender::Process, this) != 0 ||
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
    jack_client_t *Client() const { return m_client; }

    // From the one sending thread; the frame at which the event was handed over, or nothing
    // when the ring is full.
    std::optional<jack_nframes_t> Send(std::uint8_t status, std::uint8_t data1,
                                       std::uint8_t data2) {
        const jack_nframes_t frame = jack_frame_time(m_client);
        const TEvent event{frame, {status, data1, data2}};
        if (jack_ringbuffer_write_space(m_ring) < sizeof event)
            return std::nullopt;
        jack_ringbuffer_write(m_ring, reinterpret_cast<const char *>(&event), sizeof event);
        return frame;
    }

private:
    struct TEvent {
        jack_nframes_t Frame;
        std::array<jack_midi_data_t, 3> Bytes;
    };
    static constexpr std::size_t RingBytes = 1 << 16;

    static int Process(jack_nframes_t frames, void *self) {
        static_cast<TSender *>(self)->Emit(frames);
        return 0;
    }

    void Emit(jack_nframes_t frames) {
        const jack_nframes_t cycleStart = jack_last_frame_time(m_client);
        std::array<void *, Paths> buffers{};
        for (std::size_t path = 0; path < Paths; ++path) {
            buffers[path] = jack_port_get_buffer(m_ports[path], frames);
            jack_midi_clear_buffer(buffers[path]);
        }
        jack_nframes_t last = 0;
        TEvent event{};
        while (jack_ringbuffer_read_space(m_ring) >= sizeof event) {
            jack_ringbuffer_peek(m_ring, reinterpret_cast<char *>(&event), sizeof event);
            const auto due = static_cast<std::int32_t>(event.Frame + frames - cycleStart);
            if (due >= static_cast<std::int32_t>(frames))
                break;
            jack_ringbuffer_read_advance(m_ring, sizeof event);
            last = std::max(last, static_cast<jack_nframes_t>(std::max(due, 0)));
            for (void *buffer : buffers)
                jack_midi_event_write(buffer, last, event.Bytes.data(), event.Bytes.size());
        }
    }

    jack_ringbuffer_t *m_ring;
    jack_client_t *m_client = nullptr;
    std::array<jack_port_t *, Paths> m_ports{};
};

struct TFigures {
    double MeanFrames = 0;
    std::int64_t P50Frames = 0;
    std::int64_t P99Frames = 0;
    int Lost = 0;
    int Duplicates = 0;
    int OutOfOrder = 0;
};

template <class T> T Percentile(std::vector<T> values, double share) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(share * values.size()));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

TFigures Figures(const TPath &path, const std::vector<jack_nframes_t> &sentFrames) {
    std::vector<std::int64_t> frames;
    for (int id = 0; id < EventCount; ++id)
        if (path.Received[id].load() != 0)
            // Frame counters wrap; the difference of two nearby ones does not.
            frames.push_back(
                static_cast<std::int32_t>(path.ReceivedFrame[id].load() - sentFrames[id]));
    TFigures figures;
    figures.Lost = EventCount - static_cast<int>(frames.size());
    figures.Duplicates = path.Duplicates;
    figures.OutOfOrder = path.OutOfOrder;
    if (frames.empty())
        return figures;
    double sum = 0;
    for (const std::int64_t value : frames)
        sum += static_cast<double>(value);
    figures.MeanFrames = sum / static_cast<double>(frames.size());
    figures.P50Frames = Percentile(frames, 0.50);
    figures.P99Frames = Percentile(frames, 0.99);
    return figures;
}

int Measure(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    qputenv("JACK_NO_START_SERVER", "1");
    const QString prefix = QStringLiteral("pultrion-bench-%1").arg(getpid());
    const QString programPath = Harness::TProgramHome::ProgramPath();
    if (!QFile::exists(programPath)) {
        std::fprintf(stderr, "%s is not built\n", qPrintable(programPath));
        return 2;
    }
    QTemporaryDir scratch;
    const QString serverLog = scratch.filePath("jackd.log");
    Bench::TJackServer server(prefix, serverLog, PeriodFrames, SampleRate);
    if (!server.Start()) {
        std::fprintf(stderr, "the benchmark's JACK server did not start\n");
        return 2;
    }
    qputenv("JACK_DEFAULT_SERVER", prefix.toLocal8Bit());

    TPath programPath_;
    TPath relayPath;
    TPath directPath;
    TPath monitorPath;
    TReceiver fromProgram((prefix + "-program").toStdString(), programPath_);
    TReceiver fromMonitor((prefix + "-monitor").toStdString(), monitorPath);
    TReceiver fromRelay((prefix + "-relay").toStdString(), relayPath);
    TReceiver fromDirect((prefix + "-direct").toStdString(), directPath);
    TSender sender((prefix + "-sender").toStdString());
    if (!fromProgram.IsOpen() || !fromRelay.IsOpen() || !fromDirect.IsOpen() ||
        !fromMonitor.IsOpen() || !sender.IsOpen()) {
        std::fprintf(stderr, "the benchmark's JACK clients did not open\n");
        return 2;
    }
    jack_client_t *jack = sender.Client();
    const jack_nframes_t period = jack_get_buffer_size(jack);
    const jack_nframes_t rate = jack_get_sample_rate(jack);
    const double frameMs = 1000.0 / rate;
    const auto senderPort = [&](int path) {
        return prefix + "-sender:out" + QString::number(path);
    };
    if (jack_connect(jack, qPrintable(senderPort(2)), qPrintable(prefix + "-direct:in")) != 0) {
        std::fprintf(stderr, "the direct connection could not be made\n");
        return 2;
    }

    QProcess relay;
    if (!Bench::StartHelper(relay, QCoreApplication::applicationFilePath(),
                            {"--relay", senderPort(1), prefix + "-relay:in"}, DeadlineMs)) {
        std::fprintf(stderr, "the bare relay did not get ready\n");
        return 2;
    }

    // The program as a user starts it, with its devices stored, in a home of its own.
    const auto startProgram = [&](QProcess &program, const Harness::TProgramHome &home, int path,
                                  const QString &receiver, bool monitorOpen) {
        QMap<QString, QVariant> store{
            {"Global/In", senderPort(path)}, {"Global/Out", receiver}, {"About/First start", "0"}};
        if (monitorOpen)
            store.insert("MIDI monitor/Open", "1");
        if (!home.Plant(store))
            return false;
        home.Start(program);
        return program.waitForStarted(DeadlineMs);
    };
    const Harness::TProgramHome home;
    const Harness::TProgramHome monitorHome;
    QProcess program;
    QProcess monitored;
    if (!startProgram(program, home, 0, prefix + "-program:in", false) ||
        !startProgram(monitored, monitorHome, 3, prefix + "-monitor:in", true)) {
        std::fprintf(stderr, "%s did not start\n", qPrintable(programPath));
        return 2;
    }

    // Every path carries a message, and the program's start-up is over, before the clock
    // starts.
    const auto startDeadline = TClock::now() + std::chrono::milliseconds(ProgramStartDeadlineMs);
    const auto quiet = [&](const TPath &path) {
        const std::int64_t other = path.OtherAt;
        return other != 0 &&
               Nanoseconds(TClock::now()) - other > std::chrono::nanoseconds(StartUpQuiet).count();
    };
    const auto ready = [&] {
        return programPath_.WarmedUp && relayPath.WarmedUp && directPath.WarmedUp &&
               monitorPath.WarmedUp && quiet(programPath_) && quiet(monitorPath);
    };
    while (!ready() && TClock::now() < startDeadline && program.state() == QProcess::Running &&
           monitored.state() == QProcess::Running) {
        sender.Send(WarmUp, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ready()) {
        std::fprintf(stderr, "the paths did not all carry a message before the measurement\n");
        program.kill();
        monitored.kill();
        return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const int xrunsBefore = server.Xruns();
    const double programCpuBefore = Bench::CpuSeconds(program.processId());
    const double relayCpuBefore = Bench::CpuSeconds(relay.processId());
    const double monitorCpuBefore = Bench::CpuSeconds(monitored.processId());
    std::vector<jack_nframes_t> sentFrames(EventCount, 0);
    const TClock::time_point start = TClock::now();
    for (int id = 0; id < EventCount; ++id) {
        std::this_thread::sleep_until(start + id * EventSpacing);
        const auto frame = sender.Send(NoteOn, static_cast<std::uint8_t>(id & DataMask),
                                       static_cast<std::uint8_t>((id >> DataBits) & DataMask));
        if (!frame) {
            std::fprintf(stderr, "the sender's ring is full\n");
            return 2;
        }
        sentFrames[id] = *frame;
    }
    const TClock::time_point end = TClock::now();
    const double programCpu = Bench::CpuSeconds(program.processId()) - programCpuBefore;
    const double relayCpu = Bench::CpuSeconds(relay.processId()) - relayCpuBefore;
    const double monitorCpu = Bench::CpuSeconds(monitored.processId()) - monitorCpuBefore;
    const auto drainDeadline = TClock::now() + DrainTime;
    while ((programPath_.Count < EventCount || relayPath.Count < EventCount ||
            directPath.Count < EventCount || monitorPath.Count < EventCount) &&
           TClock::now() < drainDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int xruns = server.Xruns() - xrunsBefore;

    for (QProcess *each : {&program, &monitored})
        Bench::TerminateMs(*each, DeadlineMs);
    Bench::StopHelper(relay, DeadlineMs);

    const double seconds = std::chrono::duration<double>(end - start).count();
    const TFigures direct = Figures(directPath, sentFrames);
    const TFigures bare = Figures(relayPath, sentFrames);
    const TFigures passed = Figures(programPath_, sentFrames);
    const TFigures withMonitor = Figures(monitorPath, sentFrames);
    const double programPercent = programCpu / seconds * 100.0;
    const double relayPercent = relayCpu / seconds * 100.0;
    const double monitorPercent = monitorCpu / seconds * 100.0;

    std::printf("JACK server of the benchmark's own (%s): %u frames at %u Hz = %.2f ms a "
                "period; %d note events per path in %.2f s; xruns during the measurement: %d\n",
                server.RealTime() ? "real-time" : "not real-time", period, rate, period * frameMs,
                EventCount, seconds, xruns);
    std::printf("%-26s %12s %12s %12s %6s %10s %12s %10s\n", "path", "mean", "p50", "p99", "lost",
                "duplicated", "out of order", "CPU");
    const auto row = [&](const char *name, const TFigures &path, const char *cpu) {
        std::printf("%-26s %5.1f frames %5lld frames %5lld frames %6d %10d %12d %10s\n", name,
                    path.MeanFrames, static_cast<long long>(path.P50Frames),
                    static_cast<long long>(path.P99Frames), path.Lost, path.Duplicates,
                    path.OutOfOrder, cpu);
    };
    const QByteArray programCpuText = QByteArray::number(programPercent, 'f', 2) + " %";
    const QByteArray relayCpuText = QByteArray::number(relayPercent, 'f', 2) + " %";
    row("direct connection", direct, "-");
    row("bare RtMidi relay", bare, relayCpuText.constData());
    const QByteArray monitorCpuText = QByteArray::number(monitorPercent, 'f', 2) + " %";
    row("the program", passed, programCpuText.constData());
    row("the program, monitor open", withMonitor, monitorCpuText.constData());

    // Latency is judged only when nothing was lost: a path that lost events, or came back
    // empty, has figures of only what arrived. A CPU time is judged only against a reference
    // that did the whole work, and only for a program that did it too: one that drops events
    // spends less. A direct reference that lost events leaves nothing to judge against.
    const auto clean = [](const TFigures &path) {
        return path.Lost == 0 && path.OutOfOrder == 0 && path.Duplicates == 0;
    };
    const auto empty = [](const TFigures &path) { return path.Lost == EventCount; };
    const bool directClean = clean(direct);
    const bool relayClean = clean(bare);
    const bool complete = clean(passed) && clean(withMonitor);
    const bool anyEmpty = empty(direct) || empty(bare) || empty(passed) || empty(withMonitor);
    const Bench::TTarget completeness{directClean, complete};
    const Bench::TTarget p99Target{directClean && complete && !anyEmpty,
                                   passed.P99Frames <= direct.P99Frames + ExtraFramesAllowed};
    const Bench::TTarget meanTarget{p99Target.Judged,
                                    passed.MeanFrames <= direct.MeanFrames + ExtraFramesAllowed};
    const Bench::TTarget cpuTarget{directClean && relayClean && complete,
                                   Bench::WithinRatio(programCpu, relayCpu, CpuRatioAllowed)};
    const Bench::TTarget monitorCpuTarget{
        directClean && complete,
        Bench::WithinRatio(monitorCpu, programCpu, MonitorCpuRatioAllowed)};
    if (!directClean)
        std::printf("the direct reference lost %d, duplicated %d and reordered %d events: "
                    "nothing is judged against it\n",
                    direct.Lost, direct.Duplicates, direct.OutOfOrder);
    if (!relayClean)
        std::printf("the bare relay lost %d, duplicated %d and reordered %d events: the CPU time "
                    "is not judged against it\n",
                    bare.Lost, bare.Duplicates, bare.OutOfOrder);
    if (directClean && !complete)
        std::printf("the program's paths are not complete: their latency and CPU time are not "
                    "judged\n");
    if (anyEmpty)
        std::printf("a path came back empty: the latency is not judged\n");
    std::printf("target p99 at most direct + %lld frames (%lld <= %lld): %s\n",
                static_cast<long long>(ExtraFramesAllowed),
                static_cast<long long>(passed.P99Frames),
                static_cast<long long>(direct.P99Frames + ExtraFramesAllowed), p99Target.Text());
    std::printf("target mean at most direct + %lld frames (%.1f <= %.1f): %s\n",
                static_cast<long long>(ExtraFramesAllowed), passed.MeanFrames,
                direct.MeanFrames + static_cast<double>(ExtraFramesAllowed), meanTarget.Text());
    std::printf("target nothing lost, duplicated or out of order on both of the program's "
                "paths: %s\n",
                completeness.Text());
    std::printf("target CPU at most %.1f x the bare relay's (%.3f s against %.3f s = %.2f x): "
                "%s\n",
                CpuRatioAllowed, programCpu, relayCpu, Bench::Ratio(programCpu, relayCpu),
                cpuTarget.Text());
    std::printf("target CPU with the monitor open at most %.1f x the program's with it closed "
                "(%.3f s against %.3f s = %.2f x): %s\n",
                MonitorCpuRatioAllowed, monitorCpu, programCpu,
                Bench::Ratio(monitorCpu, programCpu), monitorCpuTarget.Text());
    if (xruns > 0)
        std::printf("the server had %d xruns during the measurement (see its log)\n", xruns);
    return Bench::ExitCode({completeness, p99Target, meanTarget, cpuTarget, monitorCpuTarget});
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--relay")
        return RunRelay(argv[2], argv[3]);
    return Measure(argc, argv);
}
