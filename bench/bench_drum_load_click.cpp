// The window while a drum part's load goes out: the real main window on the program's JACK
// driver and event pump, its output stored as the port of a receiver of our own in a process
// of its own, on a JACK server of the benchmark's own (the dummy driver, 1024 frames at
// 48 kHz), stopped at the end also when the benchmark fails. The user clicks the part cells
// with the mouse.
//
// Each round, after the start-up has gone out: a click on P 10 (the first start's drum part)
// and its load sent whole; then, with nothing going out, a click on P 11 (melodic), timed
// from the click to the notice that P 11 was selected, which the model gives once its
// handler has sent or queued the part: the idle click; then P 10 once more, and 50 ms after
// that click, while the drum part's load still goes out, the same click on P 11, timed the same
// way. Each click on P 10 is timed too, from the click until the window takes events again.
// What arrived is checked message for message before anything is judged: each load of P 10 as
// the first start's drum part, each of P 11 as its defaults give it.
//
// Targets, on the medians of the rounds: a click on P 10 (the drum part's load queued) takes
// at most 2 ms; the click during the load is handled within 2 x the idle click of the same
// run. A click that came when the load had gone out already says nothing: the target is then
// not judged. Exits 1 when a judged target is missed or what arrived differs, else 2 when one
// was not judged (or the server or the receiver did not come up), else 0.
#include "bench/BenchTools.h"
#include "harness/JackEditorRig.h"
#include "harness/JackPeerProcess.h"
#include "harness/MessageLists.h"
#include "harness/PartStreams.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "model/SetupObserver.h"

#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr int PeriodFrames = 1024;
constexpr int SampleRate = 48000;
constexpr int Rounds = 7;
constexpr int ClickAfterLoadMs = 50;
constexpr double QueueLimitMs = 2.0;
constexpr double ClickRatioLimit = 2.0;
// The start-up takes about a second; a drum part's load under a second.
constexpr int SendDeadlineMs = 30000;
constexpr int DrumPart = 9;
constexpr int MelodicPart = 10;

double Milliseconds(TClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// What a click on P 11, the melodic part of slot 10 with its defaults, sends.
QStringList MelodicPartLoad() {
    return QStringList{"F0 47 10 42 5D 40 1A 02 0A F7",
                       "F0 41 10 42 12 40 1A 15 00 11 F7",
                       "BA 7B 00",
                       "BA 00 00",
                       "CA 0A",
                       "F0 47 10 42 5D 40 1A 19 64 F7",
                       "BA 5B 28"}
           << Harness::DefaultSoundOffsets(QStringLiteral("BA"));
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Worst(const std::vector<double> &values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Notes when the user has selected a part; told after the window's sender, which was there
// first.
class TSelectionClock : public TSetupObserver {
public:
    void PartSelected(int slot) override { Selected = {slot, TClock::now()}; }

    struct TSelection {
        int Slot;
        TClock::time_point At;
    };
    std::optional<TSelection> Selected;
};

class TUser {
public:
    TUser(Harness::TJackEditorRig &rig, TSelectionClock &clock) : m_rig(rig), m_clock(clock) {}

    // Clicks the part's cell; the time until the window takes events again, in ms.
    double ClickPart(int slot) {
        auto *cell = m_rig.Find<QWidget>(QStringLiteral("paPart%1").arg(slot));
        const auto start = TClock::now();
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        return Milliseconds(TClock::now() - start);
    }

    // Clicks the part's cell, and from then on looks out for its selection.
    void ClickToSelect(int slot) {
        m_clock.Selected.reset();
        m_clickedAt = TClock::now();
        ClickPart(slot);
    }

    // The time from the click until the part was selected, in ms, or -1 when it was not
    // within the deadline.
    double SelectedAfter(int slot) {
        const bool selected = Bench::WaitFor(
            [&] { return m_clock.Selected.has_value() && m_clock.Selected->Slot == slot; },
            SendDeadlineMs);
        return selected ? Milliseconds(m_clock.Selected->At - m_clickedAt) : -1;
    }

private:
    Harness::TJackEditorRig &m_rig;
    TSelectionClock &m_clock;
    TClock::time_point m_clickedAt;
};

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv, Harness::ShownErrors());
    // Each round is told as it ends, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString prefix = QStringLiteral("pultrion-bench-click-%1").arg(getpid());
    Bench::TJackBenchRig bench(prefix, PeriodFrames, SampleRate);
    if (!bench.Start())
        return 2;
    Bench::TJackServer &server = bench.Server();
    Harness::TJackPeerProcess &receiver = bench.Receiver();
    const auto received = [&] { return receiver.Messages().size(); };
    const auto receivedAll = [&](qsizetype count) {
        return Bench::WaitFor([&] { return received() >= count; }, SendDeadlineMs);
    };

    Harness::TJackEditorRig rig(prefix.toStdString(),
                                {{QStringLiteral("Global/Out"), receiver.Port()},
                                 {QStringLiteral("About/First start"), QStringLiteral("0")}});
    TSelectionClock clock;
    rig.Window().Model().AddObserver(clock);
    const QStringList startUp = Harness::WithoutPauses(Harness::FirstStartStream());
    if (!receivedAll(startUp.size()) ||
        !Bench::WaitFor([&] { return rig.Idle(); }, SendDeadlineMs)) {
        std::printf("the start-up did not go out: %lld of %lld messages\n",
                    static_cast<long long>(received()), static_cast<long long>(startUp.size()));
        return 1;
    }
    rig.Window().show();
    if (!QTest::qWaitForWindowExposed(&rig.Window())) {
        std::fprintf(stderr, "the main window was not shown\n");
        return 2;
    }
    receiver.Clear();

    const QStringList drumLoad = Harness::WithoutPauses(Harness::DefaultDrumPartLoad());
    const QStringList melodicLoad = Harness::WithoutPauses(MelodicPartLoad());
    QStringList expected;
    std::vector<double> queueMs;
    std::vector<double> idleMs;
    std::vector<double> duringLoadMs;
    bool allDuringLoad = true;
    TUser user(rig, clock);
    const int xrunsBefore = server.Xruns();
    for (int round = 0; round < Rounds; ++round) {
        queueMs.push_back(user.ClickPart(DrumPart));
        expected << drumLoad;
        if (!receivedAll(expected.size()))
            break;

        user.ClickToSelect(MelodicPart);
        idleMs.push_back(user.SelectedAfter(MelodicPart));
        expected << melodicLoad;
        if (!receivedAll(expected.size()))
            break;

        const qsizetype beforeLoad = received();
        std::optional<qsizetype> atClick;
        // Where the load waits on the GUI thread, the click comes inside that wait: nothing
        // here may wait for its handler, which runs once the load's handler has returned.
        QTimer::singleShot(ClickAfterLoadMs, Qt::PreciseTimer, [&] {
            atClick = received() - beforeLoad;
            user.ClickToSelect(MelodicPart);
        });
        queueMs.push_back(user.ClickPart(DrumPart));
        if (!Bench::WaitFor([&] { return atClick.has_value(); }, SendDeadlineMs))
            break;
        duringLoadMs.push_back(user.SelectedAfter(MelodicPart));
        allDuringLoad = allDuringLoad && *atClick < drumLoad.size();
        expected << drumLoad << melodicLoad;
        if (!receivedAll(expected.size()) ||
            !Bench::WaitFor([&] { return rig.Idle(); }, SendDeadlineMs))
            break;
        std::printf("round %d: P 10 clicked in %.2f and %.2f ms; P 11 handled idle after %.2f "
                    "ms, during the load (%lld of %lld messages out) after %.2f ms\n",
                    round + 1, queueMs[queueMs.size() - 2], queueMs.back(), idleMs.back(),
                    static_cast<long long>(*atClick), static_cast<long long>(drumLoad.size()),
                    duringLoadMs.back());
    }
    const int xruns = server.Xruns() - xrunsBefore;

    const QString difference = Harness::FirstDifference(receiver.Messages(), expected);
    const QStringList errors = Harness::ShownErrors().Errors;
    std::printf("what arrived: %lld messages, message for message %d rounds of P 10's load (%lld "
                "messages) and P 11's (%lld)%s%s: %s\n",
                static_cast<long long>(receiver.Messages().size()), Rounds,
                static_cast<long long>(drumLoad.size()), static_cast<long long>(melodicLoad.size()),
                difference.isEmpty() ? "" : "; ", qPrintable(difference),
                Bench::Verdict(difference.isEmpty()));
    for (const QString &error : errors)
        std::printf("the window showed: %s\n", qPrintable(error));
    const bool allHandled =
        std::none_of(idleMs.begin(), idleMs.end(), [](double ms) { return ms < 0; }) &&
        std::none_of(duringLoadMs.begin(), duringLoadMs.end(), [](double ms) { return ms < 0; });
    if (!difference.isEmpty() || !errors.isEmpty() || !allHandled) {
        if (!allHandled)
            std::printf("a click on P 11 was not handled within %d ms\n", SendDeadlineMs);
        return 1;
    }

    const double queueMedianMs = Median(queueMs);
    const double idleMedianMs = Median(idleMs);
    const double duringLoadMedianMs = Median(duringLoadMs);
    const Bench::TTarget queueTarget{true, queueMedianMs <= QueueLimitMs};
    const Bench::TTarget clickTarget{
        allDuringLoad, Bench::WithinRatio(duringLoadMedianMs, idleMedianMs, ClickRatioLimit)};
    std::printf("a click on P 10, its load queued: median %.2f ms, worst %.2f ms (at most %.1f "
                "ms): %s\n",
                queueMedianMs, Worst(queueMs), QueueLimitMs, queueTarget.Text());
    std::printf("a click on P 11 during the load handled after median %.2f ms (worst %.2f ms), "
                "idle after %.2f ms (worst %.2f ms); ratio %.2f (limit %.1f): %s\n",
                duringLoadMedianMs, Worst(duringLoadMs), idleMedianMs, Worst(idleMs),
                Bench::Ratio(duringLoadMedianMs, idleMedianMs), ClickRatioLimit,
                clickTarget.Text());
    if (!allDuringLoad)
        std::printf("a click on P 11 came when P 10's load had gone out already\n");
    std::printf("JACK server of the benchmark's own (%s), %d frames at %d Hz: %d xruns\n",
                server.RealTime() ? "real-time" : "not real-time", PeriodFrames, SampleRate, xruns);
    return Bench::ExitCode({queueTarget, clickTarget});
}
