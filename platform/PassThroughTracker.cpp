/*
 * Moves passed-through messages to a chosen channel and remembers what is still in effect on the
 * channels played before, so that it can be ended there. PassOn first lets MoveTo bring bend and
 * modulation to rest on the channel left behind, then hands notes and controllers to Note and
 * Controller and rewrites the rest itself. TMessages collects the extra messages and the moved one
 * in the order in which they are to be sent. Channel sets are 16-bit masks, one bit for each
 * channel.
 */
#include "platform/PassThroughTracker.h"

#include "platform/MidiBytes.h"

#include <algorithm>

namespace {
using MidiBytes::ChannelMask;
using MidiBytes::ControlChange;
using MidiBytes::DataMax;
using MidiBytes::KeyPressure;
using MidiBytes::KindMask;
using MidiBytes::Modulation;
using MidiBytes::NoteOff;
using MidiBytes::NoteOn;
using MidiBytes::PitchBend;
using MidiBytes::ResetAllControllers;

// m_pedalsDown is indexed by the position in this table, so the two must keep the same order and
// size.
constexpr std::array<std::uint8_t, 3> Pedals{MidiBytes::Sustain, MidiBytes::Sostenuto,
                                             MidiBytes::SoftPedal};
// A switch controller is down from this value up.
constexpr std::uint8_t PedalDownFrom = 64;
// Pitch bend sends its low seven bits first: 0x40 * 128 + 0x00 = 8192, the middle of 0 to 16383.
constexpr std::uint8_t BendRestLsb = 0x00;
constexpr std::uint8_t BendRestMsb = 0x40;
constexpr std::uint8_t ReleaseVelocity = 0;

std::uint16_t Bit(std::uint8_t channel) {
    return static_cast<std::uint16_t>(1u << channel);
}

// Kind 0x90 on channel 5 gives 0x95.
std::uint8_t On(std::uint8_t kind, std::uint8_t channel) {
    return static_cast<std::uint8_t>((kind & KindMask) | (channel & ChannelMask));
}
} // namespace

void TPassThroughTracker::TMessages::Add(std::span<const std::uint8_t> message) noexcept {
    // What does not fit is left out without telling the caller, so MostMessages has to cover the
    // longest answer. That is a pedal release just after a change of channel: 2 from MoveTo, the
    // release itself and 15 other channels, 18 in all.
    if (m_count == MostMessages || message.empty() || message.size() > m_bytes[0].size())
        return;
    std::copy(message.begin(), message.end(), m_bytes[m_count].begin());
    m_lengths[m_count] = static_cast<std::uint8_t>(message.size());
    ++m_count;
}

void TPassThroughTracker::TMessages::Add(std::uint8_t status, std::uint8_t data1,
                                         std::uint8_t data2) noexcept {
    const std::array<std::uint8_t, 3> message{status, data1, data2};
    Add(message);
}

TPassThroughTracker::TMessages TPassThroughTracker::MoveTo(std::uint8_t channel) noexcept {
    TMessages out;
    // The other overload compares and shifts by the channel as it is, so it has to be masked here.
    MoveTo(static_cast<std::uint8_t>(channel & ChannelMask), out);
    return out;
}

void TPassThroughTracker::MoveTo(std::uint8_t channel, TMessages &out) noexcept {
    if (channel == m_channel)
        return;
    m_channel = channel;
    // Only bend and modulation are ended here. Held notes and pedals stay as they are until their
    // own release arrives, which Note and Controller send to the old channels.
    for (std::uint8_t other = 0; other < ChannelCount; ++other) {
        if (other == channel)
            continue;
        if ((m_bent & Bit(other)) != 0)
            out.Add(On(PitchBend, other), BendRestLsb, BendRestMsb);
        if ((m_modulated & Bit(other)) != 0)
            out.Add(On(ControlChange, other), Modulation, 0);
    }
    m_bent &= Bit(channel);
    m_modulated &= Bit(channel);
}

TPassThroughTracker::TMessages TPassThroughTracker::PassOn(std::span<const std::uint8_t> message,
                                                           std::uint8_t channel) noexcept {
    TMessages out;
    // Data bytes above 7F make no message; the sender refuses it as it stands.
    if (message.empty() || std::any_of(message.begin() + 1, message.end(),
                                       [](std::uint8_t byte) { return byte > DataMax; })) {
        // Goes on unchanged, without MarkPlayed and without a change of channel; an empty message
        // is left out by Add.
        out.Add(message);
        return out;
    }
    channel &= ChannelMask;
    // Before the message itself, so that the old channel is at rest when the new one plays.
    MoveTo(channel, out);
    const auto kind = static_cast<std::uint8_t>(message[0] & KindMask);
    // Note and Controller read message[1] and message[2], so a shorter message must not reach
    // them.
    if ((kind == NoteOff || kind == NoteOn || kind == KeyPressure) && message.size() == 3) {
        Note(message, channel, out);
        return out;
    }
    if (kind == ControlChange && message.size() == 3) {
        Controller(message, channel, out);
        return out;
    }
    if (kind == PitchBend && message.size() == 3) {
        // A bend back to the middle clears the bit, and MoveTo then has nothing to undo.
        const bool atRest = message[1] == BendRestLsb && message[2] == BendRestMsb;
        m_bent =
            static_cast<std::uint16_t>(atRest ? m_bent & ~Bit(channel) : m_bent | Bit(channel));
    }
    std::array<std::uint8_t, 3> moved{};
    const std::size_t length = std::min(message.size(), moved.size());
    std::copy_n(message.begin(), length, moved.begin());
    // C2 05 moved to channel 4 goes out as C4 05. The low bits of the status are replaced whatever
    // the kind, so this expects channel messages.
    moved[0] = On(kind, channel);
    out.MarkPlayed();
    out.Add(std::span(moved).first(length));
    return out;
}

void TPassThroughTracker::Note(std::span<const std::uint8_t> message, std::uint8_t channel,
                               TMessages &out) noexcept {
    const auto kind = static_cast<std::uint8_t>(message[0] & KindMask);
    const std::uint8_t note = message[1];
    // One entry for each incoming channel and note: the channel it was sent to plus one, 0 when it
    // is not held.
    std::uint8_t &held = m_noteChannels[(message[0] & ChannelMask) * NoteCount + note];
    // By the MIDI standard, a note-on with velocity 0 is a release.
    const bool isOn = kind == NoteOn && message[2] != 0;
    if (isOn) {
        // Played again while it still sounds where the channel was before: that one ends first.
        if (held != 0 && held - 1 != channel)
            out.Add(On(NoteOff, static_cast<std::uint8_t>(held - 1)), note, ReleaseVelocity);
        held = static_cast<std::uint8_t>(channel + 1);
        out.MarkPlayed();
        out.Add(On(kind, channel), note, message[2]);
        return;
    }
    // Release and pressure follow the note to where it started: begun on channel 3, it is released
    // on 3 even if the channel is 5 by now. A note not held goes to the current channel.
    const std::uint8_t target = held != 0 ? static_cast<std::uint8_t>(held - 1) : channel;
    // Pressure leaves the note sounding, so its release still needs the entry.
    if (kind != KeyPressure)
        held = 0;
    out.MarkPlayed();
    out.Add(On(kind, target), note, message[2]);
}

void TPassThroughTracker::Controller(std::span<const std::uint8_t> message, std::uint8_t channel,
                                     TMessages &out) noexcept {
    const std::uint8_t controller = message[1];
    const std::uint8_t value = message[2];
    out.MarkPlayed();
    out.Add(On(ControlChange, channel), controller, value);
    if (controller == Modulation) {
        m_modulated = static_cast<std::uint16_t>(value == 0 ? m_modulated & ~Bit(channel)
                                                            : m_modulated | Bit(channel));
        return;
    }
    // The receiver resets this channel only, so pedals held on other channels stay remembered.
    if (controller == ResetAllControllers) {
        for (std::uint16_t &down : m_pedalsDown)
            down = static_cast<std::uint16_t>(down & ~Bit(channel));
        m_bent = static_cast<std::uint16_t>(m_bent & ~Bit(channel));
        m_modulated = static_cast<std::uint16_t>(m_modulated & ~Bit(channel));
        return;
    }
    const auto pedal = std::find(Pedals.begin(), Pedals.end(), controller);
    if (pedal == Pedals.end())
        return;
    std::uint16_t &down = m_pedalsDown[static_cast<std::size_t>(pedal - Pedals.begin())];
    if (value >= PedalDownFrom) {
        down = static_cast<std::uint16_t>(down | Bit(channel));
        return;
    }
    // The pedal may have gone down on several earlier channels: if 1 and 3 hold it and 3 is
    // current, the release goes to 3 above and to 1 here.
    for (std::uint8_t other = 0; other < ChannelCount; ++other)
        if (other != channel && (down & Bit(other)) != 0)
            out.Add(On(ControlChange, other), controller, value);
    down = 0;
}

// Sends nothing, so whatever still sounds has to be ended by other means. The current channel is
// kept.
void TPassThroughTracker::Forget() noexcept {
    m_noteChannels.fill(0);
    m_pedalsDown.fill(0);
    m_bent = 0;
    m_modulated = 0;
}
