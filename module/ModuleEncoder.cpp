/*
 * Builds the module's MIDI messages and hands them to the output port, dropping them while the
 * gate is updating or has no output selected. The system-exclusive senders write their bytes into
 * the member templates and pass through SendSysEx and SendMidi to Send. Parameter numbers call
 * Send directly, three times inside one message group, so that a stop request cannot cut them
 * short. Send refuses a malformed message by throwing EMidiDataError and picks the long or the
 * short form.
 */
#include "module/ModuleEncoder.h"

#include "module/SendGate.h"
#include "platform/EventPump.h"
#include "platform/MidiBytes.h"
#include "platform/MidiOutputBackend.h"

#include <array>
#include <string>
#include <vector>

namespace {
// Marks an event built from three loose bytes. Send passes only the status and data bytes of such
// an event to the port, not this stamp.
constexpr std::int32_t BuiltShortTimeStamp = -1;

// An exclusive message needs F0 first, F7 last and only data bytes between, so F0 F7 alone passes.
// A short one needs a status byte other than F0 and F7.
bool IsWellFormed(const TMyMidiEvent &event) {
    if (event.HasExclusiveData()) {
        const auto &data = event.ExclusiveData;
        if (data.size() < 2 || data.front() != MidiBytes::SysExStart ||
            data.back() != MidiBytes::SysExEnd)
            return false;
        for (std::size_t i = 1; i + 1 < data.size(); ++i)
            if (data[i] > MidiBytes::DataMax)
                return false;
        return true;
    }
    if (event.StatusByte <= MidiBytes::DataMax || event.StatusByte == MidiBytes::SysExStart ||
        event.StatusByte == MidiBytes::SysExEnd)
        return false;
    // Only the data bytes that the status calls for are checked: with a count of 1, a second byte
    // above 7F does not matter.
    const int count = MidiBytes::DataByteCount(event.StatusByte);
    return (count < 1 || event.FirstData <= MidiBytes::DataMax) &&
           (count < 2 || event.SecondData <= MidiBytes::DataMax);
}

void RefuseIfMalformed(const TMyMidiEvent &event) {
    if (IsWellFormed(event))
        return;
    MidiBytes::TShortMessage holder(0, 0, 0);
    throw EMidiDataError("MIDI message " +
                         MidiBytes::Hex(MidiBytes::EventBytes(event, holder)).toStdString() +
                         " not sent: it is not a well-formed MIDI message");
}
} // namespace

TModuleEncoder::TModuleEncoder(TSendGate &gate, TMidiOutputBackend &port, TEventPump &pump)
    : m_gate(gate), m_port(port), m_pump(pump) {}

bool TModuleEncoder::StopRequested() const {
    return m_pump.StopRequested();
}

void TModuleEncoder::SendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                              const TMyMidiEvent *event) {
    if (StopRequested())
        return;
    Send(status, data1, data2, event);
}

void TModuleEncoder::Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                          const TMyMidiEvent *event) {
    // This comes before the check of the bytes, so a malformed message is dropped without an
    // exception while the gate holds sending back.
    if (m_gate.IsUpdating() || !m_gate.HasOutputSelected())
        return;
    m_gate.OutputActivity();

    TMyMidiEvent built;
    if (event == nullptr) {
        built.StatusByte = status;
        built.FirstData = data1;
        built.SecondData = data2;
        built.TimeStamp = BuiltShortTimeStamp;
        event = &built;
    }
    // Checked before the port is, so a malformed message throws even when the port is closed.
    RefuseIfMalformed(*event);
    if (!m_port.IsOpen())
        return;

    if (event->HasExclusiveData())
        m_port.SendLong(event->ExclusiveData);
    else
        m_port.SendShort(event->StatusByte, event->FirstData, event->SecondData);
}

// The length must not exceed the template's size, as the copy does not check it. The event owns
// its copy of the bytes.
void TModuleEncoder::SendSysEx(std::span<const std::uint8_t> messageTemplate, std::size_t length) {
    TMyMidiEvent event;
    event.ExclusiveData.assign(messageTemplate.begin(),
                               messageTemplate.begin() + static_cast<std::ptrdiff_t>(length));
    if (m_gate.IsUpdating())
        return;
    event.StatusByte = MidiBytes::SysExStart;
    event.TimeStamp = 0;
    SendMidi(0, 0, 0, &event);
}

// The three bytes follow the six-byte header, and the closing F7 at index 9 stays in place. They
// remain in the template until the next call overwrites them.
void TModuleEncoder::SendModuleParameter(std::uint8_t a, std::uint8_t b, std::uint8_t d) {
    ModuleParameterMessage[6] = a;
    ModuleParameterMessage[7] = b;
    ModuleParameterMessage[8] = d;
    SendSysEx(ModuleParameterMessage, ModuleParameterLength);
}

// Brings the sum of 40, the header's last byte, and the three arguments up to a multiple of 128.
// For 11, 04 and 7F the sum is 212, the remainder 84 and the result 44 (2C). The outer modulo
// turns 128 into 0 when the remainder is 0, which keeps the result a data byte.
std::uint8_t TModuleEncoder::GsChecksum(std::uint8_t a, std::uint8_t b, std::uint8_t d) {
    const unsigned sum = 0x40u + a + b + d;
    return static_cast<std::uint8_t>((128u - sum % 128u) % 128u);
}

void TModuleEncoder::SendGsDataSet(std::uint8_t a, std::uint8_t b, std::uint8_t d) {
    GsDataSetMessage[6] = a;
    GsDataSetMessage[7] = b;
    GsDataSetMessage[8] = d;
    GsDataSetMessage[9] = GsChecksum(a, b, d);
    SendSysEx(GsDataSetMessage, GsDataSetLength);
}

void TModuleEncoder::SendGmMode(bool on) {
    GmModeMessage[4] = on ? MidiMessage::GmSystemOn : MidiMessage::GmSystemOff;
    SendSysEx(GmModeMessage, GmModeLength);
}

void TModuleEncoder::SendParameterNumber(std::uint8_t channel, std::uint8_t msbController,
                                         std::uint8_t lsbController, std::uint8_t msb,
                                         std::uint8_t lsb, std::uint8_t value) {
    // Nothing is validated or paused for when sending is held back or the program is stopping.
    if (m_gate.IsUpdating() || StopRequested())
        return;
    // Channel index 2 gives B2. An index of 16 would give C0, a program change, which is why the
    // check below limits the channel to 0F.
    const auto status = static_cast<std::uint8_t>(MidiMessage::ControlChange + channel);
    // Refused whole: a selected parameter number without its value would leave the module
    // waiting for a data entry that belongs to the next message.
    if (channel > 0x0F || msb > MidiBytes::DataMax || lsb > MidiBytes::DataMax ||
        value > MidiBytes::DataMax)
        throw EMidiDataError("Parameter number " +
                             MidiBytes::Hex(std::array{msb, lsb}).toStdString() + " with value " +
                             MidiBytes::Hex(std::array{value}).toStdString() +
                             " on channel index " + std::to_string(channel) +
                             " not sent: every byte must be a data byte");
    {
        // Nothing passed through from the input may stand inside the parameter number, and a
        // stop request that comes while these go out waits for the whole number.
        const TMessageGroup group(m_port);
        // The two selecting controllers must precede the data entry, which applies to the
        // parameter number selected last on the channel.
        Send(status, msbController, msb);
        Send(status, lsbController, lsb);
        Send(status, MidiMessage::DataEntry, value);
    }
    // Reached also when Send has dropped all three messages for want of an output or an open port.
    PauseMs(ParameterPauseMs);
}

void TModuleEncoder::SendRPN(std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb,
                             std::uint8_t value) {
    SendParameterNumber(channel, MidiMessage::RpnMsb, MidiMessage::RpnLsb, msb, lsb, value);
}

void TModuleEncoder::SendNRPN(std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb,
                              std::uint8_t value) {
    SendParameterNumber(channel, MidiMessage::NrpnMsb, MidiMessage::NrpnLsb, msb, lsb, value);
}

void TModuleEncoder::PauseMs(std::uint32_t n) {
    m_port.Paused(n);
}
