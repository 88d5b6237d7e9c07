#pragma once

#include "module/Setup.h"
#include "module/StandardMidiFile.h"

#include <vector>

namespace SetupStream {

// The whole set-up stream as the encoder paces it, on a clock that moves only while the
// encoder waits: each message at the time it would leave.
std::vector<TTimedMessage> Record(const TSetup &setup);

} // namespace SetupStream
