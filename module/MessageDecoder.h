#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// What a message on the wire means to the module, in words: "P 3 Cut-off +5", "Master volume
// 65", "Note on C4 velocity 100 (ch 2)". A message the module's catalogue does not know is
// named by its kind and channel.
//
// Messages of one stream are decoded in their order: a parameter number is named on its data
// entry, after the two controllers that select it, and a program change carries the bank that
// was selected last on its channel. Following the stream and putting a message into words are
// two steps, so that a long log follows every message as it comes and words only the messages
// that are looked at.
class TMessageDecoder {
public:
    // The kind of parameter number that a channel's data entry is for.
    enum class TSelection : std::uint8_t { None, Rpn, Nrpn };

    // What the messages before one had selected on its channel: all that its meaning needs
    // besides its own bytes.
    struct TContext {
        TSelection Selection = TSelection::None;
        std::uint8_t Msb = 0;
        std::uint8_t Lsb = 0;
        std::uint8_t Bank = 0;
    };

    // Takes the message into the stream; returns the context that it is read in.
    TContext Follow(std::span<const std::uint8_t> bytes);
    // The message's meaning in its context.
    static QString Describe(std::span<const std::uint8_t> bytes, TContext context);
    // Both at once.
    QString Decode(std::span<const std::uint8_t> bytes);

    // The MIDI channel (0..15) of a channel message; none for any other.
    static std::optional<int> ChannelOf(std::span<const std::uint8_t> bytes);
    // The part (1..16) that a message is for, as its meaning names it: a channel message's is
    // the part of its channel, a module or GS message's the part at its address; the others
    // are for no part.
    static std::optional<int> PartOf(std::span<const std::uint8_t> bytes);

private:
    std::array<TContext, 16> m_channels{};
};
