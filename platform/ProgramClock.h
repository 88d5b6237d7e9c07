#pragma once

namespace ProgramClock {
// Milliseconds since the program started, on a steady clock.
double ElapsedMs();
} // namespace ProgramClock
