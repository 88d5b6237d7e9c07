#pragma once

#include <QString>
#include <QStringList>

#include <jack/jack.h>

#include <cstdint>
#include <vector>

namespace Harness {

// The sample rate of the JACK server, asked by a client of the test's own with that name; 0
// when none can be reached.
jack_nframes_t ServerSampleRate(const QString &client);

// Checks the frames at which a receiver got a stream (one message per entry as hexadecimal
// bytes, "pause" after each message that is followed by a pause) against the spacing that its
// pacing asks for: every message at least its pause after the one before and, paced for a
// cable, also after the bytes of the one before have left a cable at 31 250 baud; no gap is
// short of its time by any part of a frame. Empty when the frames keep it, otherwise the first
// gap at fault; also when fewer frames came than the stream has messages.
QString SpacingFault(const QStringList &stream, const std::vector<std::uint32_t> &frames,
                     jack_nframes_t rate, bool cable);

} // namespace Harness
