#pragma once

#include <cstdint>
#include <optional>
#include <span>

// Which messages of the input recall set-ups of the set list instead of being played: program
// changes on one channel pick an entry, and one controller on that channel steps to the next
// entry. These are held back from the pass-through, also inside a MIDI system that passes
// input on itself. It neither allocates nor throws, so that it may run in a real-time callback.
class TRecallInput {
public:
    static constexpr int Off = -1;
    // A controller value from this on steps to the next entry, as a foot switch pressed down.
    static constexpr std::uint8_t PressedFrom = 64;

    struct TAction {
        enum class TKind : std::uint8_t { Entry, Next };
        TKind Kind;
        // The entry's place in the list from 0, for an Entry.
        int Entry = 0;
    };

    TRecallInput() = default;
    // channel 0-15 or Off; nextController 0-127 or Off. Values outside are Off. The controller
    // acts only while a channel is chosen.
    TRecallInput(int channel, int nextController) noexcept;

    int Channel() const noexcept { return m_channel; }
    int NextController() const noexcept { return m_nextController; }

    // Whether the message is one of the recall's, to be kept from the pass-through: a program
    // change on the channel, and the next controller on it at any value.
    bool HoldsBack(std::span<const std::uint8_t> message) const noexcept;
    // What the message asks for; none for a message that is not held back and for the next
    // controller released.
    std::optional<TAction> ActionOf(std::span<const std::uint8_t> message) const noexcept;

    // Both values in one word, for an atomic that a real-time thread reads.
    std::uint32_t Packed() const noexcept;
    static TRecallInput FromPacked(std::uint32_t packed) noexcept;

    bool operator==(const TRecallInput &) const = default;

private:
    int m_channel = Off;
    int m_nextController = Off;
};
