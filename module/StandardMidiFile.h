#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

// A MIDI file that could not be written; the text names the file.
class EMidiFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One complete message, short or system exclusive, at its time from the start.
struct TTimedMessage {
    std::uint32_t TimeMs = 0;
    std::vector<std::uint8_t> Bytes;
};

// A Standard MIDI File of format 0: one track with a tempo, the messages with their times as
// delta times, system exclusive as F0 events with their lengths, and the end of the track.
namespace StandardMidiFile {

// At 250000 microseconds a quarter and 500 ticks a quarter, one tick is half a millisecond.
inline constexpr std::uint32_t MicrosecondsPerQuarter = 250000;
inline constexpr std::uint16_t TicksPerQuarter = 500;
inline constexpr std::uint32_t TicksPerMs = 2;

QByteArray Encode(const std::vector<TTimedMessage> &messages);
// Replaces the file whole or leaves it as it was.
void Write(const QString &path, const std::vector<TTimedMessage> &messages);

} // namespace StandardMidiFile
