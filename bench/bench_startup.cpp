// Measures the built program as a user starts it, with its output open on a JACK server, and
// states each target as a ratio against what the same run measures:
//
// - the start-up stream first: as many parameter numbers (each followed by a pause) as the
//   known first-start stream of the tests (tests/data/first_start_stream.txt) has pauses, and
//   then that stream message for message, nothing after it; when either differs the benchmark
//   fails at once, before any budget is derived from the pauses;
// - start-up: from the start of the process to its last message (the active part sent the
//   second time) at most pauses x 2.1 ms + 200 ms; and the stream itself, from its first
//   message's frame to its last one's on the receiver's port, no faster than 1 ms a pause;
// - idle CPU over 10 s at most 1.2 x that of a bare JACK client (reference_jack_client) with as
//   many ports as the program has on the same server, its outputs connected to the receiver as
//   the program's output is;
// - the program's own memory, VmRSS - RssShmem (the JACK server's shared memory is mapped into
//   every client), at most 1.5 x that of a minimal Qt Widgets program with one RtMidi output
//   port (reference_qt_midi_output).
//
// The program runs on a settings folder of its own with "Out" stored as the port of this
// benchmark's receiver, a JACK client of its own that notes when each message arrives. After
// the start-up the program is left SettleMs to close the clients that it listed ports with;
// then its 10 s begin. The program's ports are the MIDI ports of the clients connected to the
// receiver. The references run after the program has ended, one after the other, each given
// the same time to settle. All of it runs on a JACK server of the benchmark's own (the dummy
// driver at 1024 frames, as the shared server), stopped at the end also when the benchmark
// fails: on a shared server other clients come and go, and the program, which follows the
// server's ports, spends CPU time on each of them where the bare reference spends none.
#include "bench/BenchTools.h"
#include "harness/JackClients.h"
#include "harness/JackTools.h"
#include "harness/MessageLists.h"
#include "harness/ProgramHome.h"
#include "harness/SetupStreams.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr double PauseAllowanceMs = 2.1;
constexpr double StartUpAllowanceMs = 200;
constexpr double MinPauseMs = 1.0;
constexpr double IdleCpuRatioLimit = 1.2;
constexpr double MemoryRatioLimit = 1.5;
constexpr int IdleMs = 10000;
constexpr int SettleMs = 2000;
constexpr int ToolDeadlineMs = 5000;
constexpr int StartUpDeadlineMs = 60000;
constexpr std::size_t RingBytes = 1 << 20;
constexpr double MsPerSecond = 1000;
constexpr int ServerPeriodFrames = 1024;

// The default set-up ends its start-up with the master volume 65 and then the active part, a
// melodic one, twice; a melodic part's last message is its portamento time.
const QByteArray MasterVolume65 = QByteArray::fromHex("F04710425D40000441F7");
constexpr std::uint8_t ControllerKind = 0xB0;
constexpr std::uint8_t KindMask = 0xF0;
constexpr std::uint8_t DataEntryController = 6;
constexpr std::uint8_t PortamentoTimeController = 5;
constexpr int ActivePartLoads = 2;

double Milliseconds(TClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A MIDI input port on JACK itself. Its process callback puts each message with the time it
// saw it into a ring that the main thread reads.
class TReceiver {
public:
    struct TMessage {
        TClock::time_point At;
        // The frame at which it stands in the port's buffer, which keeps the spacing that the
        // sender gave it; arrivals come a whole cycle at a time.
        jack_nframes_t Frame;
        QByteArray Bytes;
    };

    explicit TReceiver(const std::string &name) : m_ring(jack_ringbuffer_create(RingBytes)) {
        m_client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (m_client == nullptr)
            return;
        m_port = jack_port_register(m_client, "input", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (m_port == nullptr || jack_set_process_callback(m_client, &TReceiver::Process, this) ||
            jack_activate(m_client) != 0) {
            jack_client_close(m_client);
            m_client = nullptr;
        }
    }
    ~TReceiver() {
        if (m_client != nullptr)
            jack_client_close(m_client);
        jack_ringbuffer_free(m_ring);
    }
    TReceiver(const TReceiver &) = delete;
    TReceiver &operator=(const TReceiver &) = delete;

    bool IsUp() const { return m_client != nullptr; }
    jack_client_t *Client() const { return m_client; }
    double FramesPerMs() const { return jack_get_sample_rate(m_client) / MsPerSecond; }
    QString PortName() const { return QString::fromUtf8(jack_port_name(m_port)); }
    bool Overflowed() const { return m_overflow; }

    std::vector<TMessage> Take() {
        std::vector<TMessage> messages;
        THeader header{};
        while (jack_ringbuffer_read_space(m_ring) >= sizeof header) {
            jack_ringbuffer_read(m_ring, reinterpret_cast<char *>(&header), sizeof header);
            QByteArray bytes(static_cast<qsizetype>(header.Size), '\0');
            jack_ringbuffer_read(m_ring, bytes.data(), header.Size);
            messages.push_back(
                {TClock::time_point(TClock::duration(header.At)), header.Frame, bytes});
        }
        return messages;
    }

private:
    struct THeader {
        TClock::rep At;
        jack_nframes_t Frame;
        std::size_t Size;
    };

    static int Process(jack_nframes_t frames, void *self) {
        static_cast<TReceiver *>(self)->Receive(frames);
        return 0;
    }

    void Receive(jack_nframes_t frames) {
        void *buffer = jack_port_get_buffer(m_port, frames);
        const THeader stamp{TClock::now().time_since_epoch().count(), 0, 0};
        const jack_nframes_t cycleStart = jack_last_frame_time(m_client);
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t index = 0; index < count; ++index) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, index) != 0)
                continue;
            THeader header = stamp;
            header.Frame = cycleStart + event.time;
            header.Size = event.size;
            if (jack_ringbuffer_write_space(m_ring) < sizeof header + event.size) {
                m_overflow = true;
                continue;
            }
            jack_ringbuffer_write(m_ring, reinterpret_cast<const char *>(&header), sizeof header);
            jack_ringbuffer_write(m_ring, reinterpret_cast<const char *>(event.buffer), event.size);
        }
    }

    jack_ringbuffer_t *m_ring;
    jack_client_t *m_client = nullptr;
    jack_port_t *m_port = nullptr;
    bool m_overflow = false;
};

// A list of port names from JACK, freed.
std::vector<std::string> PortNames(const char **ports) {
    std::vector<std::string> names;
    if (ports == nullptr)
        return names;
    for (const char **name = ports; *name != nullptr; ++name)
        names.emplace_back(*name);
    jack_free(ports);
    return names;
}

std::string ClientOf(const std::string &port) {
    return port.substr(0, port.find(':'));
}

// The MIDI ports of the clients that are connected to the port, by direction.
struct TPortCount {
    int Outputs = 0;
    int Inputs = 0;
    int Clients = 0;
};

TPortCount PortsOfClientsConnectedTo(jack_client_t *client, const QString &port) {
    std::set<std::string> clients;
    for (const std::string &peer : PortNames(
             jack_port_get_all_connections(client, jack_port_by_name(client, qPrintable(port)))))
        clients.insert(ClientOf(peer));
    TPortCount count;
    count.Clients = static_cast<int>(clients.size());
    for (const std::string &name :
         PortNames(jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, 0))) {
        if (!clients.contains(ClientOf(name)))
            continue;
        const int flags = jack_port_flags(jack_port_by_name(client, name.c_str()));
        ++((flags & JackPortIsOutput) != 0 ? count.Outputs : count.Inputs);
    }
    return count;
}

double CpuMs(qint64 pid) {
    return Bench::CpuSeconds(pid) * MsPerSecond;
}

void Idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

QString BesideTheBenchmark(const QString &program) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + program;
}

bool IsController(const QByteArray &message, std::uint8_t number) {
    return message.size() == 3 && (std::uint8_t(message[0]) & KindMask) == ControllerKind &&
           std::uint8_t(message[1]) == number;
}

QString AsText(const QByteArray &message) {
    return QString::fromLatin1(message.toHex(' ').toUpper());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList knownStream = Harness::FirstStartStream();
    const auto knownPauses = static_cast<int>(knownStream.count(QStringLiteral("pause")));
    const QStringList knownMessages = Harness::WithoutPauses(knownStream);
    const QString client = QStringLiteral("pultrion-bench-startup-%1").arg(getpid());
    // Named apart from the receiver: with a client of the server's own name, the server's
    // socket went missing once the program had connected, and the program sent nothing.
    Harness::TPrivateJackServer server(client + QStringLiteral("-server"), ServerPeriodFrames);
    if (!server.Start()) {
        std::fprintf(stderr, "the benchmark's JACK server did not start\n");
        return 2;
    }
    if (!Harness::ProgramMidiSystemIsJack()) {
        std::fprintf(stderr, "The program's MIDI system here is not a running JACK server\n");
        return 2;
    }
    const QString programPath = Harness::TProgramHome::ProgramPath();
    if (!QFile::exists(programPath)) {
        std::fprintf(stderr, "%s is not built\n", qPrintable(programPath));
        return 2;
    }

    TReceiver receiver(client.toStdString());
    if (!receiver.IsUp()) {
        std::fprintf(stderr, "the receiver could not open on the JACK server\n");
        return 2;
    }

    const Harness::TProgramHome home;
    if (!home.Plant({{QStringLiteral("Global/Out"), receiver.PortName()},
                     {QStringLiteral("About/First start"), QStringLiteral("0")}})) {
        std::fprintf(stderr, "the store could not be planted in %s\n", qPrintable(home.Path()));
        return 2;
    }

    QProcess program;
    const auto start = TClock::now();
    home.Start(program);
    if (!program.waitForStarted()) {
        std::fprintf(stderr, "%s did not start\n", qPrintable(programPath));
        return 2;
    }
    const qint64 pid = program.processId();

    QStringList received;
    int pauses = 0;
    const auto receive = [&](const TReceiver::TMessage &message) {
        received.append(AsText(message.Bytes));
        pauses += IsController(message.Bytes, DataEntryController);
    };
    bool masterSeen = false;
    int activePartEnds = 0;
    TClock::time_point firstAt{};
    TClock::time_point lastAt{};
    jack_nframes_t firstFrame = 0;
    jack_nframes_t lastFrame = 0;
    while (activePartEnds < ActivePartLoads && program.state() == QProcess::Running &&
           Milliseconds(TClock::now() - start) < StartUpDeadlineMs) {
        for (const TReceiver::TMessage &message : receiver.Take()) {
            if (received.isEmpty()) {
                firstAt = message.At;
                firstFrame = message.Frame;
            }
            receive(message);
            masterSeen = masterSeen || message.Bytes == MasterVolume65;
            if (activePartEnds < ActivePartLoads && masterSeen &&
                IsController(message.Bytes, PortamentoTimeController) &&
                ++activePartEnds == ActivePartLoads) {
                lastAt = message.At;
                lastFrame = message.Frame;
            }
        }
        QThread::msleep(1);
    }
    const bool finished = activePartEnds == ActivePartLoads;
    if (finished)
        Idle(SettleMs);
    // What came after the end of the start-up belongs to the stream too.
    for (const TReceiver::TMessage &message : receiver.Take())
        receive(message);

    // The budget is derived from the pauses only once the stream is known to be the first
    // start's: a start-up that sends more or fewer parameter numbers would widen or narrow it.
    const bool pausesOk = pauses == knownPauses;
    const QString difference = Harness::FirstDifference(received, knownMessages);
    std::printf("start-up stream: %d parameter numbers, the known first-start stream %d pauses: "
                "%s\n",
                pauses, knownPauses, Bench::Verdict(pausesOk));
    std::printf("start-up stream: %lld messages, message for message the known first-start "
                "stream of %lld%s%s: %s\n",
                static_cast<long long>(received.size()),
                static_cast<long long>(knownMessages.size()), difference.isEmpty() ? "" : "; ",
                qPrintable(difference), Bench::Verdict(difference.isEmpty()));
    if (!finished || !pausesOk || !difference.isEmpty()) {
        if (!finished)
            std::printf("the start-up did not finish: no second load of the active part after "
                        "the master volume\n");
        program.kill();
        program.waitForFinished();
        return 1;
    }
    const double startUpMs = Milliseconds(lastAt - start);
    // Frame counters wrap; the difference of two nearby ones does not.
    const double streamMs =
        static_cast<std::int32_t>(lastFrame - firstFrame) / receiver.FramesPerMs();

    const TPortCount ports = PortsOfClientsConnectedTo(receiver.Client(), receiver.PortName());
    const double programCpuStartMs = CpuMs(pid);
    Idle(IdleMs);
    const double idleCpuMs = CpuMs(pid) - programCpuStartMs;
    const double ownMB = Bench::OwnMB(pid);
    const double peakMB = Bench::StatusMB(pid, "VmHWM");

    const double stopMs = Bench::TerminateMs(program, ToolDeadlineMs);

    // What a JACK client costs depends on where it stands in the server's graph, so the bare
    // client takes the program's place, with its ports and connections, once the program has
    // ended; the same settling time, then the same 10 s.
    QProcess bareClient;
    if (!Bench::StartHelper(bareClient, BesideTheBenchmark(QStringLiteral("reference_jack_client")),
                            {client + QStringLiteral("-bare"), QString::number(ports.Outputs),
                             QString::number(ports.Inputs), receiver.PortName()},
                            ToolDeadlineMs)) {
        std::fprintf(stderr, "the bare JACK client did not come up\n");
        return 2;
    }
    Idle(SettleMs);
    const double bareCpuStartMs = CpuMs(bareClient.processId());
    Idle(IdleMs);
    const double bareIdleCpuMs = CpuMs(bareClient.processId()) - bareCpuStartMs;
    Bench::StopHelper(bareClient, ToolDeadlineMs);

    QProcess qtProgram;
    qtProgram.setProcessEnvironment(home.Environment());
    if (!Bench::StartHelper(
            qtProgram, BesideTheBenchmark(QStringLiteral("reference_qt_midi_output")),
            {client + QStringLiteral("-qt"), receiver.PortName()}, ToolDeadlineMs)) {
        std::fprintf(stderr, "the minimal Qt program did not come up\n");
        return 2;
    }
    Idle(SettleMs);
    const double referenceMB = Bench::OwnMB(qtProgram.processId());
    Bench::StopHelper(qtProgram, ToolDeadlineMs);

    const double startUpBudgetMs = pauses * PauseAllowanceMs + StartUpAllowanceMs;
    const double streamFloorMs = pauses * MinPauseMs;
    const double cpuRatio = Bench::Ratio(idleCpuMs, bareIdleCpuMs);
    const double memoryRatio = Bench::Ratio(ownMB, referenceMB);
    const bool startUpOk = startUpMs <= startUpBudgetMs && !receiver.Overflowed();
    const bool pacingOk = streamMs >= streamFloorMs;
    const bool idleOk = Bench::WithinRatio(idleCpuMs, bareIdleCpuMs, IdleCpuRatioLimit);
    const bool memoryOk = ownMB > 0 && Bench::WithinRatio(ownMB, referenceMB, MemoryRatioLimit);
    const bool stopOk = stopMs >= 0 && Bench::EndedCleanly(program);

    std::printf("start-up: the last message after %.0f ms, budget %d x %.1f ms + %.0f ms = %.0f "
                "ms (ratio %.2f): %s\n",
                startUpMs, pauses, PauseAllowanceMs, StartUpAllowanceMs, startUpBudgetMs,
                startUpMs / startUpBudgetMs, Bench::Verdict(startUpOk));
    std::printf("pacing: the first message after %.0f ms, the stream took %.0f ms, at least "
                "%d x %.1f ms = %.0f ms: %s\n",
                Milliseconds(firstAt - start), streamMs, pauses, MinPauseMs, streamFloorMs,
                Bench::Verdict(pacingOk));
    std::printf("idle %d s: the program %.1f ms CPU with %d ports (%d out, %d in) on %d JACK "
                "clients; a bare JACK client with as many ports %.1f ms; ratio %.2f (limit %.1f): "
                "%s\n",
                IdleMs / 1000, idleCpuMs, ports.Outputs + ports.Inputs, ports.Outputs, ports.Inputs,
                ports.Clients, bareIdleCpuMs, cpuRatio, IdleCpuRatioLimit, Bench::Verdict(idleOk));
    std::printf("own memory (VmRSS - RssShmem): the program %.1f MB (peak resident %.1f MB); a "
                "minimal Qt Widgets program with one RtMidi output %.1f MB; ratio %.2f (limit "
                "%.1f): %s\n",
                ownMB, peakMB, referenceMB, memoryRatio, MemoryRatioLimit,
                Bench::Verdict(memoryOk));
    std::printf("SIGTERM: the program stored everything and ended with %d after %.0f ms: %s\n",
                program.exitCode(), stopMs, Bench::Verdict(stopOk));
    return startUpOk && pacingOk && idleOk && memoryOk && stopOk ? 0 : 1;
}
