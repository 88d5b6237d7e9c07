/*
 * Reads the process's CPU clock and joins seconds and nanoseconds into one double.
 */
#include "harness/ProcessCpu.h"

#include <time.h>

namespace Harness {

double ProcessCpuSeconds() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

} // namespace Harness
