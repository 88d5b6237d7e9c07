#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <span>

// What a message on the wire means to the module, in words: "P 3 Cut-off +5", "Master volume
// 65", "Note on C4 velocity 100 (ch 2)". A message the module's catalogue does not know is
// named by its kind and channel.
//
// Messages of one stream are decoded in their order: a parameter number is named on its data
// entry, after the two controllers that select it, and a program change carries the bank that
// was selected last on its channel.
class TMessageDecoder {
public:
    QString Decode(std::span<const std::uint8_t> bytes);

    // The kind of parameter number that a channel's data entry is for.
    enum class TSelection : std::uint8_t { None, Rpn, Nrpn };

private:
    struct TChannelState {
        TSelection Selection = TSelection::None;
        std::uint8_t Msb = 0;
        std::uint8_t Lsb = 0;
        std::uint8_t Bank = 0;
    };

    QString ControlChange(int channel, std::uint8_t controller, std::uint8_t value);
    QString DataEntry(int channel, std::uint8_t value) const;

    std::array<TChannelState, 16> m_channels{};
};
