#include "platform/ProgramClock.h"

#include <chrono>

namespace {
using TClock = std::chrono::steady_clock;

// Taken while the program's statics are set up, before main runs.
const TClock::time_point ProgramStart = TClock::now();
} // namespace

double ProgramClock::ElapsedMs() {
    return std::chrono::duration<double, std::milli>(TClock::now() - ProgramStart).count();
}
