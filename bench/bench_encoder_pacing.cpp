// Sends a drum part's 268 NRPNs through the encoder to a recording port on the real clock and
// reports the time each 1 ms pause takes and how much of that time the process spent on the CPU.
#include "module/ModuleEncoder.h"
#include "module/SendGate.h"
#include "platform/QtEventPump.h"
#include "platform/RecordingMidiBackend.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace {
class TOpenGate : public TSendGate {
public:
    bool IsUpdating() const override { return false; }
    bool HasOutputSelected() const override { return true; }
    void OutputActivity() override {}
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

constexpr int NrpnCount = 268;
constexpr int Rounds = 10;
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    TOpenGate gate;
    TRecordingMidiBackend port;
    TQtEventPump pump;
    TModuleEncoder encoder(gate, port, pump);

    double worstPerPause = 0;
    double totalWall = 0;
    double totalCpu = 0;
    for (int round = 0; round < Rounds; ++round) {
        port.Clear();
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        for (int i = 0; i < NrpnCount; ++i)
            encoder.SendNRPN(9, 24 + (i % 4), static_cast<std::uint8_t>(27 + i % 69), 64);
        const double cpu = CpuSeconds() - cpuStart;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double perPause = wall * 1000 / NrpnCount;
        std::printf("round %2d: %d NRPNs in %.1f ms, %.3f ms per pause, CPU %.1f %% of wall\n",
                    round + 1, NrpnCount, wall * 1000, perPause, 100 * cpu / wall);
        worstPerPause = std::max(worstPerPause, perPause);
        totalWall += wall;
        totalCpu += cpu;
    }
    std::printf("average %.3f ms per pause (worst round %.3f ms; target at most 2.2 ms), "
                "CPU %.1f %% of wall (target at most 15 %%)\n",
                totalWall * 1000 / (NrpnCount * Rounds), worstPerPause, 100 * totalCpu / totalWall);
    return 0;
}
