#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <span>

struct TMyMidiEvent;

namespace MidiBytes {

inline constexpr std::uint8_t SysExStart = 0xF0;
inline constexpr std::uint8_t SysExEnd = 0xF7;
inline constexpr std::uint8_t DataMax = 0x7F;

// A channel message's status byte: its kind in the high four bits, its channel in the low ones.
inline constexpr std::uint8_t KindMask = 0xF0;
inline constexpr std::uint8_t ChannelMask = 0x0F;
inline constexpr std::uint8_t NoteOff = 0x80;
inline constexpr std::uint8_t NoteOn = 0x90;
inline constexpr std::uint8_t KeyPressure = 0xA0;
inline constexpr std::uint8_t ControlChange = 0xB0;
inline constexpr std::uint8_t PitchBend = 0xE0;

// Controllers.
inline constexpr std::uint8_t Modulation = 1;
inline constexpr std::uint8_t Sustain = 64;
inline constexpr std::uint8_t Sostenuto = 66;
inline constexpr std::uint8_t SoftPedal = 67;
inline constexpr std::uint8_t ResetAllControllers = 121;

// How many data bytes follow a status byte in a short message.
int DataByteCount(std::uint8_t status);

// A short message as it goes on the wire: the status byte and the data bytes that it calls for.
class TShortMessage {
public:
    TShortMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    std::span<const std::uint8_t> Bytes() const { return std::span(m_bytes).first(m_size); }

private:
    std::array<std::uint8_t, 3> m_bytes;
    std::size_t m_size;
};

// The event's bytes as they go on the wire: its exclusive data, or its short message.
// The span points into the event or into the holder, which must outlive it.
std::span<const std::uint8_t> EventBytes(const TMyMidiEvent &event, TShortMessage &holder);

// The bytes as upper-case hexadecimal pairs separated by spaces, "B2 06 45".
QString Hex(std::span<const std::uint8_t> bytes);

} // namespace MidiBytes
