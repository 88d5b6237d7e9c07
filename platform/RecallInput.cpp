/*
 * Sorts input messages into those that recall a set-up and those left to be played. The action is
 * worked out only for messages that pass the hold-back test, so both answers rest on the same
 * channel, kind and length checks. Settings are range-checked on construction and can travel as
 * one packed word.
 */
#include "platform/RecallInput.h"

#include "platform/MidiBytes.h"

namespace {

constexpr std::uint8_t ProgramChange = 0xC0;
constexpr int ChannelCount = 16;
constexpr int ControllerCount = 128;
constexpr std::uint32_t FieldMask = 0xFF;
constexpr int NextShift = 8;
// Above both ranges, 0-15 and 0-127, so it cannot be mistaken for a setting.
constexpr std::uint32_t OffField = 0xFF;

int InRange(int value, int count) {
    return value >= 0 && value < count ? value : TRecallInput::Off;
}

} // namespace

TRecallInput::TRecallInput(int channel, int nextController) noexcept
    : m_channel(InRange(channel, ChannelCount)),
      m_nextController(InRange(nextController, ControllerCount)) {}

bool TRecallInput::HoldsBack(std::span<const std::uint8_t> message) const noexcept {
    if (m_channel == Off || message.empty() || (message[0] & MidiBytes::ChannelMask) != m_channel)
        return false;
    const std::uint8_t kind = message[0] & MidiBytes::KindMask;
    if (kind == ProgramChange)
        return message.size() == 2;
    return kind == MidiBytes::ControlChange && message.size() == 3 && m_nextController != Off &&
           message[1] == m_nextController;
}

std::optional<TRecallInput::TAction>
TRecallInput::ActionOf(std::span<const std::uint8_t> message) const noexcept {
    // Passing this test also proves the length, so the data bytes read below exist.
    if (!HoldsBack(message))
        return std::nullopt;
    if ((message[0] & MidiBytes::KindMask) == ProgramChange)
        return TAction{TAction::TKind::Entry, message[1]};
    if (message[2] >= PressedFrom)
        return TAction{TAction::TKind::Next, 0};
    return std::nullopt;
}

std::uint32_t TRecallInput::Packed() const noexcept {
    const auto field = [](int value) {
        return value == Off ? OffField : static_cast<std::uint32_t>(value);
    };
    // Channel 2 with controller 64 gives 0x4002; both Off give 0xFFFF.
    return field(m_channel) | (field(m_nextController) << NextShift);
}

TRecallInput TRecallInput::FromPacked(std::uint32_t packed) noexcept {
    const auto value = [](std::uint32_t field) {
        return field == OffField ? Off : static_cast<int>(field);
    };
    // The constructor checks the ranges again, so a field of 200 becomes Off. A word of 0 means
    // channel 0 and controller 0, not Off.
    return {value(packed & FieldMask), value((packed >> NextShift) & FieldMask)};
}
