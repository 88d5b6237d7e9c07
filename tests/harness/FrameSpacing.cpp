/*
 * Compares the gaps between received frames with the least time that the stream's pacing demands.
 * The entries of the stream and the frames are walked together, but a pause has no frame of its
 * own, so the two are indexed separately.
 */
#include "harness/FrameSpacing.h"

namespace Harness {

namespace {
// A byte takes ten bits on the cable, with its start and stop bit: 10 / 31 250 s is 320
// microseconds.
constexpr std::int64_t CableByteMicroseconds = 320;
constexpr std::int64_t PauseMicroseconds = 1000;
constexpr std::int64_t MicrosecondsPerSecond = 1000000;

// Whole frames in that many microseconds, rounded down.
std::int64_t FramesIn(std::int64_t microseconds, jack_nframes_t rate) {
    // Rounded up: a gap holds the whole of its time.
    return (microseconds * rate + MicrosecondsPerSecond - 1) / MicrosecondsPerSecond;
}

std::int64_t ByteCount(const QString &message) {
    return message.split(QLatin1Char(' ')).size();
}
} // namespace

jack_nframes_t ServerSampleRate(const QString &client) {
    jack_client_t *own =
        jack_client_open(client.toLatin1().constData(), JackNoStartServer, nullptr);
    if (own == nullptr)
        return 0;
    const jack_nframes_t rate = jack_get_sample_rate(own);
    jack_client_close(own);
    return rate;
}

QString SpacingFault(const QStringList &stream, const std::vector<std::uint32_t> &frames,
                     jack_nframes_t rate, bool cable) {
    std::size_t message = 0;
    for (qsizetype entry = 0; entry < stream.size(); ++entry) {
        if (stream[entry] == QLatin1String("pause"))
            continue;
        if (message >= frames.size())
            return QStringLiteral("%1 messages came, the stream has more").arg(frames.size());
        if (message + 1 < frames.size() && entry + 1 < stream.size()) {
            const bool pauseAfter = stream[entry + 1] == QLatin1String("pause");
            // For three bytes and a pause on a cable this is 3 * 320 + 1000 = 1960 microseconds;
            // at 48 000 Hz that is 94.08 frames, so 95 are due.
            const std::int64_t least =
                (cable ? ByteCount(stream[entry]) * CableByteMicroseconds : 0) +
                (pauseAfter ? PauseMicroseconds : 0);
            // The unsigned difference stays right when the frame counter wraps round: from
            // 4294967290 to 10 gives 16. As a signed number, a frame that lies before its
            // predecessor gives a negative gap and counts as a fault.
            const auto gap = static_cast<std::int32_t>(frames[message + 1] - frames[message]);
            if (gap < FramesIn(least, rate))
                return QStringLiteral("%1 frames after message %2 (%3), at least %4 due")
                    .arg(gap)
                    .arg(message)
                    .arg(stream[entry])
                    .arg(FramesIn(least, rate));
        }
        ++message;
    }
    return {};
}

} // namespace Harness
