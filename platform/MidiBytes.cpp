/*
 * Derives the length of a short MIDI message from its status byte and presents messages as byte
 * spans or hexadecimal text. TShortMessage takes its size from DataByteCount, and EventBytes uses
 * it for events without exclusive data.
 */
#include "platform/MidiBytes.h"

#include "platform/MidiEvent.h"

namespace MidiBytes {

int DataByteCount(std::uint8_t status) {
    // Values below 0x80 are data bytes, not statuses.
    if (status < 0x80)
        return 0;
    if (status < 0xF0) {
        // The low four bits hold the channel: 0xB2 gives 0xB0 and two data bytes, 0xC5 gives 0xC0
        // and one.
        const std::uint8_t kind = status & 0xF0;
        return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    }
    switch (status) {
    case 0xF1: // time code quarter frame
    case 0xF3: // song select
        return 1;
    case 0xF2: // song position
        return 2;
    default:
        return 0;
    }
}

// All three bytes are stored, but Bytes shows only m_size of them: status 0xC5 gives 2, leaving
// data2 out.
TShortMessage::TShortMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
    : m_bytes{status, data1, data2}, m_size(1 + static_cast<std::size_t>(DataByteCount(status))) {}

std::span<const std::uint8_t> EventBytes(const TMyMidiEvent &event, TShortMessage &holder) {
    if (event.HasExclusiveData())
        return event.ExclusiveData;
    holder = TShortMessage(event.StatusByte, event.FirstData, event.SecondData);
    return holder.Bytes();
}

QString Hex(std::span<const std::uint8_t> bytes) {
    constexpr char Digits[] = "0123456789ABCDEF";
    constexpr int NibbleBits = 4;
    constexpr std::uint8_t NibbleMask = 0x0F;
    // Two digits a byte and a space between each two.
    constexpr std::size_t CharsPerByte = 3;
    // Without this return, the length below would wrap around for zero bytes.
    if (bytes.empty())
        return {};
    // Three bytes take 3 * 3 - 1 = 8 characters. The text starts as all spaces, so the loop writes
    // only digits.
    QString text(static_cast<qsizetype>(bytes.size() * CharsPerByte - 1), QLatin1Char(' '));
    QChar *out = text.data();
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        out[CharsPerByte * index] = QLatin1Char(Digits[bytes[index] >> NibbleBits]);
        out[CharsPerByte * index + 1] = QLatin1Char(Digits[bytes[index] & NibbleMask]);
    }
    return text;
}

} // namespace MidiBytes
