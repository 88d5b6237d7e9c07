#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Decides the channel on which each channel message played on the input goes out, so that
// nothing is left sounding on a part that stops being the one played: a note's release and its
// key pressure go where its note-on went; a sustain, sostenuto or soft pedal held down while
// the channel changes is released on every channel that it went down on when it is released on
// the input; pitch bend and modulation left away from rest on a channel are brought back to
// rest there once the channel changes. Everything else goes to the channel of now.
//
// Fixed tables only: it neither allocates nor locks nor throws, so that it may run inside a
// real-time callback. One thread uses it at a time.
class TPassThroughTracker {
public:
    static constexpr std::size_t ChannelCount = 16;
    // A change of channel resets pitch bend and modulation on up to 15 channels; a pedal's
    // release then goes out on up to 16.
    static constexpr std::size_t MostMessages = 2 * (ChannelCount - 1) + ChannelCount;

    // The short messages that one input message or one change of channel gives, in order.
    class TMessages {
    public:
        std::size_t size() const noexcept { return m_count; }
        bool empty() const noexcept { return m_count == 0; }
        std::span<const std::uint8_t> operator[](std::size_t index) const noexcept {
            return std::span(m_bytes[index]).first(m_lengths[index]);
        }
        void Add(std::span<const std::uint8_t> message) noexcept;
        void Add(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept;
        // The message that is the input message itself, moved to its channel; the others go
        // with it to end what was left on other channels.
        std::size_t Played() const noexcept { return m_played; }
        void MarkPlayed() noexcept { m_played = m_count; }

    private:
        std::array<std::array<std::uint8_t, 3>, MostMessages> m_bytes{};
        std::array<std::uint8_t, MostMessages> m_lengths{};
        std::size_t m_count = 0;
        std::size_t m_played = 0;
    };

    // One whole channel message of the input (status 80..EF) played while channel (0-15) is the
    // one played: what goes out for it, after what the change to that channel gives (MoveTo).
    TMessages PassOn(std::span<const std::uint8_t> message, std::uint8_t channel) noexcept;
    // The channel played is now channel: pitch bend and modulation away from rest on another
    // channel are brought back to rest there. Nothing when the channel is the one of before.
    TMessages MoveTo(std::uint8_t channel) noexcept;
    // Every held note, pedal and controller is forgotten (after a panic has silenced them).
    void Forget() noexcept;

private:
    static constexpr std::size_t NoteCount = 128;
    static constexpr std::size_t PedalCount = 3;

    void MoveTo(std::uint8_t channel, TMessages &out) noexcept;
    void Note(std::span<const std::uint8_t> message, std::uint8_t channel, TMessages &out) noexcept;
    void Controller(std::span<const std::uint8_t> message, std::uint8_t channel,
                    TMessages &out) noexcept;

    // Per input channel and note: 1 + the channel that its note-on went out on; 0 when the note
    // is not held.
    std::array<std::uint8_t, ChannelCount * NoteCount> m_noteChannels{};
    // Per pedal: the channels (one bit each) on which it is held down.
    std::array<std::uint16_t, PedalCount> m_pedalsDown{};
    std::uint16_t m_bent = 0;
    std::uint16_t m_modulated = 0;
    std::uint8_t m_channel = 0;
};
