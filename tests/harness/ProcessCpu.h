#pragma once

namespace Harness {

// The CPU time of this process so far, all its threads together, in seconds.
double ProcessCpuSeconds();

} // namespace Harness
