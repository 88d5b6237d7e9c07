// The pacing of the first start's whole set-up on a JACK port, judged on the frames at which a
// receiver of our own (in a process of its own, as a synthesiser is in a rig) logs each
// message, on a JACK server of the benchmark's own (the dummy driver, 1024 frames at 48 kHz),
// stopped at the end also when the benchmark fails. The program's sender and output run in
// this process, as in the program.
//
// Runs of the same stream, one after the other:
// - the reference: the waiting sender that the program had before its messages got due
//   times, kept here as the yardstick: it sends the known first-start stream
//   (tests/data/first_start_stream.txt) through the same output on the GUI thread, waits in
//   each pause until a millisecond tick counter has moved on by 2 and after each
//   system-exclusive message for the output's queued completion report, handling events
//   meanwhile;
// - the program's sender paced for software (three of these and of the reference, in turns);
// - the program's sender paced for a MIDI cable.
// Each run's stream is checked message for message against the known one before anything is
// derived from its pauses and bytes; a stream that differs fails the benchmark.
//
// Targets:
// - software, in each run: every gap after a parameter number at least 1.0 ms and their mean
//   at most 1.1 ms; the last message within 1.1 x pauses x 1 ms + one period + 100 ms of the
//   first;
// - cable: every gap at least the wire time of the message before (its bytes x 320 us), plus
//   1 ms after a parameter number; from the first message until the last one has left the
//   cable at most 1.05 x the cable floor (all bytes x 320 us + pauses x 1 ms) + 100 ms;
// - CPU: the process's CPU time from the start of each send until the receiver has the whole
//   stream, over the three runs, at most that of the reference over its three.
// A run in which the server lost cycles (its log's xruns) spoils its frames: its frame targets
// are "not judged". Exits 1 when a judged target is missed, else 2 when one was not judged (or
// the server or the receiver did not come up), else 0.
#include "bench/BenchTools.h"
#include "harness/FirstStartSender.h"
#include "harness/JackPeerProcess.h"
#include "harness/MessageLists.h"
#include "harness/ProcessCpu.h"
#include "harness/SetupStreams.h"
#include "model/SetupSender.h"
#include "platform/JackMidiDriver.h"
#include "platform/MidiOut.h"
#include "platform/NotifyEvent.h"
#include "platform/QtEventPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <vector>

namespace {

constexpr int PeriodFrames = 1024;
constexpr int Rounds = 3;
constexpr int SampleRate = 48000;
constexpr double FramesPerMs = SampleRate / 1000.0;
constexpr double PauseMs = 1.0;
constexpr double CableByteMs = 0.32;
constexpr double MeanPauseLimitMs = 1.1;
constexpr double SoftwareStreamFactor = 1.1;
constexpr double CableStreamFactor = 1.05;
constexpr double StreamAllowanceMs = 100;
constexpr double CpuRatioLimit = 1.0;
constexpr double MsPerSecond = 1000;
// Paced for a cable the stream takes 2.2 s; the slowest sender here half of that.
constexpr int StreamDeadlineMs = 30000;
constexpr std::uint32_t CompletionTimeoutMs = 2000;
constexpr std::uint8_t SysExStart = 0xF0;
const QString PauseEntry = QStringLiteral("pause");

// The first-start stream as the port shows it: each message with its length and whether a
// parameter number's pause follows it.
struct TStreamMessage {
    QString Text;
    int Bytes;
    bool PauseAfter;
};

std::vector<TStreamMessage> Messages(const QStringList &stream) {
    std::vector<TStreamMessage> messages;
    for (const QString &entry : stream) {
        if (entry == PauseEntry) {
            if (!messages.empty())
                messages.back().PauseAfter = true;
            continue;
        }
        messages.push_back({entry, static_cast<int>(entry.split(QLatin1Char(' ')).size()), false});
    }
    return messages;
}

// The sender that waits on the GUI thread itself, as the program's did before its messages
// got due times: the reference that the program's pacing is measured against.
class TWaitingSender {
public:
    explicit TWaitingSender(TMidiOutput &output) : m_output(output) {}

    // Takes the output's reports of long messages while it sends, and gives them back after.
    void Send(const QStringList &stream) {
        const QScopedValueRollback<TNotifyEvent> reports(m_output.Onmidioutput, [this](QObject *) {
            m_inFlight = false;
            m_pump.Wake();
        });
        for (const QString &entry : stream) {
            if (entry == PauseEntry) {
                Pause();
                continue;
            }
            const QByteArray bytes = QByteArray::fromHex(entry.toLatin1());
            const std::span<const std::uint8_t> message(
                reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                static_cast<std::size_t>(bytes.size()));
            if (message.front() == SysExStart) {
                m_inFlight = true;
                m_output.PutLong(message);
                WaitForCompletion();
            } else {
                m_output.PutShort(message[0], message.size() > 1 ? message[1] : 0,
                                  message.size() > 2 ? message[2] : 0);
            }
        }
    }

private:
    // Until the tick counter has moved on by 2: 1 to 2 ms of real time.
    void Pause() {
        const std::uint32_t start = m_pump.NowMs();
        do {
            m_pump.WaitUntil(start + 2);
        } while (m_pump.NowMs() - start <= 1);
    }

    void WaitForCompletion() {
        const std::uint32_t start = m_pump.NowMs();
        while (m_inFlight && m_pump.NowMs() - start < CompletionTimeoutMs)
            m_pump.WaitUntil(start + CompletionTimeoutMs);
        m_inFlight = false;
    }

    TMidiOutput &m_output;
    TQtEventPump m_pump;
    bool m_inFlight = false;
};

// What one run gave on the receiver's port.
struct TRun {
    const char *Name = "";
    QStringList Received;
    std::vector<std::uint32_t> Frames;
    double CpuMs = 0;
    double SendMs = 0;
    int Xruns = 0;
    QString Difference;

    bool Exact() const { return Difference.isEmpty(); }
    // Frames counted from the first message's; frame counters wrap, differences of nearby
    // ones do not.
    double MsAfterFirst(std::size_t index) const {
        return static_cast<std::int32_t>(Frames[index] - Frames.front()) / FramesPerMs;
    }
    double GapMs(std::size_t index) const {
        return static_cast<std::int32_t>(Frames[index + 1] - Frames[index]) / FramesPerMs;
    }
};

TRun Measure(const char *name, Harness::TJackPeerProcess &receiver,
             const Bench::TJackServer &server, const QStringList &expected,
             const std::function<void()> &send) {
    TRun run;
    run.Name = name;
    receiver.Clear();
    const int xrunsBefore = server.Xruns();
    const double cpuStart = Harness::ProcessCpuSeconds();
    QElapsedTimer sending;
    sending.start();
    send();
    run.SendMs = static_cast<double>(sending.nsecsElapsed()) / 1e6;
    Bench::WaitFor([&] { return receiver.Messages().size() >= expected.size(); }, StreamDeadlineMs);
    run.CpuMs = (Harness::ProcessCpuSeconds() - cpuStart) * MsPerSecond;
    run.Xruns = server.Xruns() - xrunsBefore;
    run.Received = receiver.Messages();
    run.Frames = receiver.Frames();
    run.Difference = Harness::FirstDifference(run.Received, expected);
    if (run.Exact() && receiver.Lost())
        run.Difference = QStringLiteral("the receiver lost messages");
    std::printf("%s: %lld messages, message for message the known first-start stream of "
                "%lld%s%s: %s; the send returned after %.1f ms; %d xruns\n",
                name, static_cast<long long>(run.Received.size()),
                static_cast<long long>(expected.size()), run.Exact() ? "" : "; ",
                qPrintable(run.Difference), Bench::Verdict(run.Exact()), run.SendMs, run.Xruns);
    return run;
}

struct TPauseFigures {
    double ShortestMs = 0;
    double MeanMs = 0;
    int Count = 0;
};

// The gaps after the parameter numbers.
TPauseFigures Pauses(const TRun &run, const std::vector<TStreamMessage> &stream) {
    TPauseFigures figures;
    double sum = 0;
    for (std::size_t index = 0; index + 1 < stream.size(); ++index) {
        if (!stream[index].PauseAfter)
            continue;
        const double gap = run.GapMs(index);
        figures.ShortestMs = figures.Count == 0 ? gap : std::min(figures.ShortestMs, gap);
        sum += gap;
        ++figures.Count;
    }
    figures.MeanMs = figures.Count > 0 ? sum / figures.Count : 0;
    return figures;
}

double WireMs(const TStreamMessage &message) {
    return message.Bytes * CableByteMs;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString prefix = QStringLiteral("pultrion-bench-pacing-%1").arg(getpid());
    Bench::TJackBenchRig rig(prefix, PeriodFrames, SampleRate);
    if (!rig.Start())
        return 2;
    Bench::TJackServer &server = rig.Server();
    Harness::TJackPeerProcess &receiver = rig.Receiver();
    TJackMidiDriver driver(prefix.toStdString());
    driver.SetCablePacing(TCablePacing::Off);
    TMidiOutput output(driver);
    output.SetProductName(receiver.Port());
    output.Open();
    if (!output.IsOpen()) {
        std::fprintf(stderr, "the output to %s did not open\n", qPrintable(receiver.Port()));
        return 2;
    }

    const QStringList known = Harness::FirstStartStream();
    const QStringList expected = Harness::WithoutPauses(known);
    const std::vector<TStreamMessage> stream = Messages(known);
    const auto pauses = static_cast<int>(known.count(PauseEntry));
    std::printf("JACK server of the benchmark's own (%s): %d frames at %d Hz; the known "
                "first-start stream: %lld messages, %d pauses\n",
                server.RealTime() ? "real-time" : "not real-time", PeriodFrames, SampleRate,
                static_cast<long long>(expected.size()), pauses);

    // Taken in turns, so that what else the machine does at the time weighs on both alike.
    TWaitingSender waiting(output);
    Harness::TFirstStartSender firstStart(output);
    std::vector<TRun> references;
    std::vector<TRun> softwareRuns;
    for (int round = 0; round < Rounds; ++round) {
        references.push_back(Measure("reference (waiting sender), paced for software", receiver,
                                     server, expected, [&] { waiting.Send(known); }));
        softwareRuns.push_back(Measure("the program, paced for software", receiver, server,
                                       expected, [&] { firstStart.Sender.SendWholeSetup(); }));
    }

    driver.SetCablePacing(TCablePacing::On);
    output.Close();
    output.Open();
    if (!output.IsOpen() || !output.PacedForCable()) {
        std::fprintf(stderr, "the output did not open again paced for a cable\n");
        return 2;
    }
    const TRun cable = Measure("the program, paced for a cable", receiver, server, expected,
                               [&] { firstStart.Sender.SendWholeSetup(); });
    output.Close();

    const auto exact = [](const TRun &run) { return run.Exact(); };
    if (!std::all_of(softwareRuns.begin(), softwareRuns.end(), exact) || !cable.Exact())
        return 1;
    const bool referencesExact = std::all_of(references.begin(), references.end(), exact);

    // The worst of the runs.
    TPauseFigures softwarePauses = Pauses(softwareRuns.front(), stream);
    double softwareMs = 0;
    bool softwareClean = true;
    for (const TRun &run : softwareRuns) {
        const TPauseFigures figures = Pauses(run, stream);
        softwarePauses.ShortestMs = std::min(softwarePauses.ShortestMs, figures.ShortestMs);
        softwarePauses.MeanMs = std::max(softwarePauses.MeanMs, figures.MeanMs);
        softwareMs = std::max(softwareMs, run.MsAfterFirst(stream.size() - 1));
        softwareClean = softwareClean && run.Xruns == 0;
    }
    const double softwareBudgetMs =
        SoftwareStreamFactor * pauses * PauseMs + PeriodFrames / FramesPerMs + StreamAllowanceMs;
    const Bench::TTarget shortestPause{softwareClean, softwarePauses.ShortestMs >= PauseMs};
    const Bench::TTarget meanPause{softwareClean, softwarePauses.MeanMs <= MeanPauseLimitMs};
    const Bench::TTarget softwareStream{softwareClean, softwareMs <= softwareBudgetMs};
    const TRun &reference = references.front();
    std::printf("software, the worst of %d runs: %d gaps after parameter numbers, the shortest "
                "%.3f ms (at least %.1f ms): %s\n",
                Rounds, softwarePauses.Count, softwarePauses.ShortestMs, PauseMs,
                shortestPause.Text());
    std::printf("software: their mean %.3f ms (at most %.1f ms; the reference's %.3f ms): %s\n",
                softwarePauses.MeanMs, MeanPauseLimitMs,
                reference.Exact() ? Pauses(reference, stream).MeanMs : 0.0, meanPause.Text());
    std::printf("software: the last message %.1f ms after the first, budget %.1f x %d x %.1f ms "
                "+ %d frames + %.0f ms = %.1f ms (ratio %.2f; the reference's stream %.1f ms): "
                "%s\n",
                softwareMs, SoftwareStreamFactor, pauses, PauseMs, PeriodFrames, StreamAllowanceMs,
                softwareBudgetMs, softwareMs / softwareBudgetMs,
                reference.Exact() ? reference.MsAfterFirst(stream.size() - 1) : 0.0,
                softwareStream.Text());

    // Each gap against what the message before it needs on the cable, the whole of it: a due
    // time rounded up to its frame moves the messages after it on as well.
    // Frames and milliseconds as doubles differ in their last digits only.
    constexpr double MarginRoundingMs = 1e-9;
    double tightestMarginMs = 0;
    std::size_t tightestAt = 0;
    double bytesMs = 0;
    for (std::size_t index = 0; index < stream.size(); ++index) {
        bytesMs += WireMs(stream[index]);
        if (index + 1 == stream.size())
            break;
        const double leastMs = WireMs(stream[index]) + (stream[index].PauseAfter ? PauseMs : 0);
        const double marginMs = cable.GapMs(index) - leastMs;
        if (index == 0 || marginMs < tightestMarginMs) {
            tightestMarginMs = marginMs;
            tightestAt = index;
        }
    }
    const double cableFloorMs = bytesMs + pauses * PauseMs;
    const double cableMs = cable.MsAfterFirst(stream.size() - 1) + WireMs(stream.back());
    const double cableBudgetMs = CableStreamFactor * cableFloorMs + StreamAllowanceMs;
    const bool cableClean = cable.Xruns == 0;
    const Bench::TTarget cableGaps{cableClean, tightestMarginMs >= -MarginRoundingMs};
    const Bench::TTarget cableStream{cableClean, cableMs <= cableBudgetMs};
    std::printf("cable: the tightest gap %.3f ms after message %zu (%s), which needs %.3f ms: "
                "%s\n",
                cable.GapMs(tightestAt), tightestAt, qPrintable(stream[tightestAt].Text),
                cable.GapMs(tightestAt) - tightestMarginMs, cableGaps.Text());
    std::printf("cable: the stream took %.1f ms to leave the cable, budget %.2f x (%.1f ms of "
                "bytes + %d x %.1f ms) + %.0f ms = %.1f ms (ratio %.2f): %s\n",
                cableMs, CableStreamFactor, bytesMs, pauses, PauseMs, StreamAllowanceMs,
                cableBudgetMs, cableMs / cableBudgetMs, cableStream.Text());

    const auto cpuMs = [](const std::vector<TRun> &runs) {
        double sum = 0;
        for (const TRun &run : runs)
            sum += run.CpuMs;
        return sum;
    };
    const double programCpuMs = cpuMs(softwareRuns);
    const double referenceCpuMs = cpuMs(references);
    const Bench::TTarget cpu{referencesExact,
                             Bench::WithinRatio(programCpuMs, referenceCpuMs, CpuRatioLimit)};
    std::printf("CPU over %d streams paced for software: the program %.1f ms, the reference "
                "(waiting sender) %.1f ms; ratio %.2f (limit %.1f): %s\n",
                Rounds, programCpuMs, referenceCpuMs, Bench::Ratio(programCpuMs, referenceCpuMs),
                CpuRatioLimit, cpu.Text());
    if (!softwareClean || !cableClean)
        std::printf("the server lost cycles during a run (see the xruns above): its frames say "
                    "nothing of the program\n");
    return Bench::ExitCode({shortestPause, meanPause, softwareStream, cableGaps, cableStream, cpu});
}
