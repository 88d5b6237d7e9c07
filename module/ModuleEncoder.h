#pragma once

#include "platform/MidiBytes.h"
#include "platform/MidiEvent.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

class TEventPump;
class TMidiOutputBackend;
class TSendGate;

// A message that would carry a byte above 7F in a data position; it is never sent.
class EMidiDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace MidiMessage {
inline constexpr std::uint8_t ControlChange = 0xB0;
inline constexpr std::uint8_t ProgramChange = 0xC0;
inline constexpr std::uint8_t NoteOn = 0x90;
inline constexpr int ChannelCount = 16;

inline constexpr std::uint8_t BankSelect = 0;
inline constexpr std::uint8_t Sustain = MidiBytes::Sustain;
inline constexpr std::uint8_t AllSoundOff = 120;
inline constexpr std::uint8_t ResetAllControllers = MidiBytes::ResetAllControllers;
inline constexpr std::uint8_t AllNotesOff = 123;

inline constexpr std::uint8_t RpnMsb = 101;
inline constexpr std::uint8_t RpnLsb = 100;
inline constexpr std::uint8_t NrpnMsb = 99;
inline constexpr std::uint8_t NrpnLsb = 98;
inline constexpr std::uint8_t DataEntry = 6;

inline constexpr std::uint8_t GmSystemOn = 1;
inline constexpr std::uint8_t GmSystemOff = 2;

// The bytes in front of a, b and d in a module parameter and in a GS data set, and in front of
// the mode in a GM mode message.
inline constexpr std::array<std::uint8_t, 6> ModuleParameterHeader{0xF0, 0x47, 0x10,
                                                                   0x42, 0x5D, 0x40};
inline constexpr std::array<std::uint8_t, 6> GsDataSetHeader{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40};
inline constexpr std::array<std::uint8_t, 4> GmModeHeader{0xF0, 0x7E, 0x7F, 0x09};

// A system-exclusive message of the given length: the header, zero bytes, and the end.
template <std::size_t Length, std::size_t HeaderLength>
constexpr std::array<std::uint8_t, Length>
SysExTemplate(const std::array<std::uint8_t, HeaderLength> &header) {
    static_assert(HeaderLength < Length);
    std::array<std::uint8_t, Length> message{};
    for (std::size_t index = 0; index < HeaderLength; ++index)
        message[index] = header[index];
    message.back() = MidiBytes::SysExEnd;
    return message;
}
} // namespace MidiMessage

// Every byte to the module goes through here: single events, parameter numbers with their
// pause, and the three system-exclusive templates. Nothing here waits for the wire: the port
// keeps each pause after the message sent last, and a long message's completion report holds
// nothing up.
class TModuleEncoder {
public:
    static constexpr std::size_t ModuleParameterLength = 10;
    static constexpr std::size_t GsDataSetLength = 11;
    static constexpr std::size_t GmModeLength = 6;
    static constexpr std::uint32_t ParameterPauseMs = 1;

    TModuleEncoder(TSendGate &gate, TMidiOutputBackend &port, TEventPump &pump);

    // Sends event unchanged when given; otherwise a short event built from the three bytes.
    void SendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                  const TMyMidiEvent *event = nullptr);
    // Sends the first length bytes of a template as one system-exclusive message.
    void SendSysEx(std::span<const std::uint8_t> messageTemplate, std::size_t length);
    void SendModuleParameter(std::uint8_t a, std::uint8_t b, std::uint8_t d);
    void SendGsDataSet(std::uint8_t a, std::uint8_t b, std::uint8_t d);
    void SendGmMode(bool on);
    void SendRPN(std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value);
    void SendNRPN(std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value);
    // Hands a pause of n milliseconds after the message sent last to the port and returns.
    void PauseMs(std::uint32_t n);

    // Set once the program is ending; every send is dropped from then on.
    bool StopRequested() const;

    static std::uint8_t GsChecksum(std::uint8_t a, std::uint8_t b, std::uint8_t d);

    std::array<std::uint8_t, ModuleParameterLength> ModuleParameterMessage =
        MidiMessage::SysExTemplate<ModuleParameterLength>(MidiMessage::ModuleParameterHeader);
    std::array<std::uint8_t, GsDataSetLength> GsDataSetMessage =
        MidiMessage::SysExTemplate<GsDataSetLength>(MidiMessage::GsDataSetHeader);
    std::array<std::uint8_t, GmModeLength> GmModeMessage =
        MidiMessage::SysExTemplate<GmModeLength>(MidiMessage::GmModeHeader);

private:
    // SendMidi without looking at a stop request, for the messages of a parameter number.
    void Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
              const TMyMidiEvent *event = nullptr);
    void SendParameterNumber(std::uint8_t channel, std::uint8_t msbController,
                             std::uint8_t lsbController, std::uint8_t msb, std::uint8_t lsb,
                             std::uint8_t value);

    TSendGate &m_gate;
    TMidiOutputBackend &m_port;
    TEventPump &m_pump;
};
