/*
 * Builds the whole MIDI file in memory and then has it written in one go. Encode assembles the
 * track first, because the chunk header in front of it carries its size.
 */
#include "module/StandardMidiFile.h"

#include "platform/MidiBytes.h"
#include "platform/WholeFile.h"

namespace {

constexpr std::uint16_t SingleTrackFormat = 0;
constexpr std::uint16_t TrackCount = 1;
constexpr std::uint32_t HeaderLength = 6;
constexpr std::uint8_t MetaEvent = 0xFF;
constexpr std::uint8_t TempoMeta = 0x51;
constexpr std::uint8_t TempoLength = 3;
constexpr std::uint8_t EndOfTrackMeta = 0x2F;
constexpr int VariableLengthBits = 7;
constexpr std::uint32_t VariableLengthMask = 0x7F;
constexpr std::uint8_t VariableLengthMore = 0x80;
constexpr int ByteBits = 8;

// Most significant byte first, as MIDI files require: 500 in two bytes is 01 F4.
void AppendBigEndian(QByteArray &out, std::uint32_t value, int bytes) {
    for (int shift = (bytes - 1) * ByteBits; shift >= 0; shift -= ByteBits)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// Seven bits to a byte, highest group first, with the top bit set on all but the last. 200 becomes
// 81 48; 0 still takes one byte.
void AppendVariableLength(QByteArray &out, std::uint32_t value) {
    QByteArray reversed;
    reversed.append(static_cast<char>(value & VariableLengthMask));
    while ((value >>= VariableLengthBits) != 0)
        reversed.append(static_cast<char>((value & VariableLengthMask) | VariableLengthMore));
    for (auto byte = reversed.crbegin(); byte != reversed.crend(); ++byte)
        out.append(*byte);
}

void AppendMessage(QByteArray &track, const std::vector<std::uint8_t> &bytes) {
    if (bytes.empty())
        return;
    if (bytes.front() == MidiBytes::SysExStart) {
        track.append(static_cast<char>(MidiBytes::SysExStart));
        // In a file, system exclusive is F0, a length, then the rest. The length leaves out the F0
        // but counts the closing F7.
        AppendVariableLength(track, static_cast<std::uint32_t>(bytes.size() - 1));
        track.append(reinterpret_cast<const char *>(bytes.data()) + 1,
                     static_cast<qsizetype>(bytes.size() - 1));
        return;
    }
    // Short messages may carry spare bytes; only the status and its data bytes are written, as
    // more would be read as the next event. The min keeps a shorter message within its buffer.
    const auto length = static_cast<std::size_t>(1 + MidiBytes::DataByteCount(bytes.front()));
    track.append(reinterpret_cast<const char *>(bytes.data()),
                 static_cast<qsizetype>(std::min(length, bytes.size())));
}

} // namespace

namespace StandardMidiFile {

QByteArray Encode(const std::vector<TTimedMessage> &messages) {
    QByteArray track;
    AppendVariableLength(track, 0);
    track.append(static_cast<char>(MetaEvent));
    track.append(static_cast<char>(TempoMeta));
    track.append(static_cast<char>(TempoLength));
    AppendBigEndian(track, MicrosecondsPerQuarter, TempoLength);

    std::uint32_t previousTick = 0;
    for (const TTimedMessage &message : messages) {
        const std::uint32_t tick = message.TimeMs * TicksPerMs;
        // A message timed before its predecessor gets a delta of 0, since the unsigned difference
        // would wrap. After 20 ms (tick 40), one at 15 ms is written at tick 40 as well.
        AppendVariableLength(track, tick >= previousTick ? tick - previousTick : 0);
        previousTick = std::max(previousTick, tick);
        AppendMessage(track, message.Bytes);
    }
    AppendVariableLength(track, 0);
    track.append(static_cast<char>(MetaEvent));
    track.append(static_cast<char>(EndOfTrackMeta));
    track.append('\0');

    QByteArray file("MThd");
    // The length counts the three two-byte values that follow, not the tag or itself.
    AppendBigEndian(file, HeaderLength, 4);
    AppendBigEndian(file, SingleTrackFormat, 2);
    AppendBigEndian(file, TrackCount, 2);
    AppendBigEndian(file, TicksPerQuarter, 2);
    file.append("MTrk");
    AppendBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
    file.append(track);
    return file;
}

void Write(const QString &path, const std::vector<TTimedMessage> &messages) {
    if (const std::optional<QString> error = WholeFile::Replace(path, Encode(messages)))
        throw EMidiFileError(QStringLiteral("Cannot write the MIDI file \"%1\": %2.")
                                 .arg(path, *error)
                                 .toStdString());
}

} // namespace StandardMidiFile
