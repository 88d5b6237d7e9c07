// Sends a drum part's 268 NRPNs through the encoder to a recording port on the real clock and
// reports the time each 1 ms pause takes and how much of that time the process spent on the CPU.
// Fails when the mean pause over all rounds lies outside 1.0 .. 2.1 ms, or when the CPU time
// while pacing is above 5 % of the wall time.
#include "bench/BenchTools.h"
#include "harness/EncoderRig.h"
#include "harness/ProcessCpu.h"
#include "harness/RecordingMidiBackend.h"
#include "module/ModuleEncoder.h"
#include "platform/QtEventPump.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

namespace {
constexpr int NrpnCount = 268;
constexpr int Rounds = 10;
constexpr double MinMeanPauseMs = 1.0;
constexpr double MaxMeanPauseMs = 2.1;
constexpr double MaxCpuPercent = 5.0;
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    Harness::TTestGate gate;
    TRecordingMidiBackend port;
    TQtEventPump pump;
    TModuleEncoder encoder(gate, port, pump);

    double worstPerPause = 0;
    double totalWall = 0;
    double totalCpu = 0;
    for (int round = 0; round < Rounds; ++round) {
        port.Clear();
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = Harness::ProcessCpuSeconds();
        for (int i = 0; i < NrpnCount; ++i)
            encoder.SendNRPN(9, 24 + (i % 4), static_cast<std::uint8_t>(27 + i % 69), 64);
        const double cpu = Harness::ProcessCpuSeconds() - cpuStart;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double perPause = wall * 1000 / NrpnCount;
        std::printf("round %2d: %d NRPNs in %.1f ms, %.3f ms per pause, CPU %.1f %% of wall\n",
                    round + 1, NrpnCount, wall * 1000, perPause, 100 * cpu / wall);
        worstPerPause = std::max(worstPerPause, perPause);
        totalWall += wall;
        totalCpu += cpu;
    }
    const double meanPause = totalWall * 1000 / (NrpnCount * Rounds);
    const double cpuPercent = 100 * totalCpu / totalWall;
    const bool pauseOk = meanPause >= MinMeanPauseMs && meanPause <= MaxMeanPauseMs;
    const bool cpuOk = cpuPercent <= MaxCpuPercent;
    std::printf("mean pause %.3f ms (worst round %.3f ms; target %.1f .. %.1f ms): %s\n", meanPause,
                worstPerPause, MinMeanPauseMs, MaxMeanPauseMs, Bench::Verdict(pauseOk));
    std::printf("CPU while pacing %.1f %% of wall (target at most %.0f %%): %s\n", cpuPercent,
                MaxCpuPercent, Bench::Verdict(cpuOk));
    return pauseOk && cpuOk ? 0 : 1;
}
