#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Where a field lives in the part data block and whether its byte is read as signed.
struct TPartField {
    std::uint16_t Offset;
    bool Signed;

    bool operator==(const TPartField &) const = default;
};

namespace PartField {
inline constexpr TPartField Index{0, false};
inline constexpr TPartField Block{1, false};
inline constexpr TPartField Muted{2, false};
inline constexpr TPartField Channel{3, false};
inline constexpr TPartField Program{4, false};
inline constexpr TPartField Bank{5, false};
inline constexpr TPartField Level{6, false};
inline constexpr TPartField ReverbSend{7, false};
inline constexpr TPartField DrumMode{8, false};
inline constexpr TPartField Shape{9, true};
inline constexpr TPartField Tone{10, true};
inline constexpr TPartField Special{11, true};
inline constexpr TPartField PortaTime{12, false};
inline constexpr TPartField PortaSwitch{13, false};
inline constexpr TPartField CutOff{14, true};
inline constexpr TPartField Resonance{15, true};
inline constexpr TPartField PitchSens{16, false};
inline constexpr TPartField Fine{17, true};
inline constexpr TPartField Coarse{18, true};
inline constexpr TPartField Attack{19, true};
inline constexpr TPartField Decay{20, true};
inline constexpr TPartField Release{21, true};
inline constexpr TPartField Rate{22, true};
inline constexpr TPartField Depth{23, true};
inline constexpr TPartField Delay{24, true};
inline constexpr TPartField DrumNote{25, false};
} // namespace PartField

// The four signed offsets of one drum note entry, in their order within the entry.
enum class TDrumField : std::uint8_t { Pitch = 0, Volume = 1, Pan = 2, ReverbSend = 3 };

// One part's settings: a fixed block of bytes that is also the part's stored form.
class TSgPart {
public:
    static constexpr std::size_t BlockSize = 578;
    static constexpr std::size_t DrumKitOffset = 26;
    static constexpr std::size_t DrumEntrySize = 4;
    static constexpr int DrumKitCount = 2;
    static constexpr int FirstDrumNote = 27;
    static constexpr int LastDrumNote = 95;
    static constexpr std::size_t DrumKitSize = DrumEntrySize * (LastDrumNote - FirstDrumNote + 1);

    using TBlock = std::array<std::uint8_t, BlockSize>;

    // Signed fields come back as -128..127, unsigned ones as 0..255.
    int Get(TPartField field) const;
    // Stores the low 8 bits of value.
    void Set(TPartField field, int value);

    // Kit 1 or 2, note 27..95; anything else throws std::out_of_range.
    static std::size_t DrumEntryOffset(int kit, int note);
    int GetDrum(int kit, int note, TDrumField field) const;
    void SetDrum(int kit, int note, TDrumField field, int value);
    std::span<std::uint8_t, DrumEntrySize> DrumEntry(int kit, int note);

    TBlock &Data() { return m_data; }
    const TBlock &Data() const { return m_data; }

private:
    TBlock m_data{};
};

// The fields of one drum note entry, in their order within the entry.
inline constexpr std::array<TDrumField, TSgPart::DrumEntrySize> DrumEntryFields{
    TDrumField::Pitch, TDrumField::Volume, TDrumField::Pan, TDrumField::ReverbSend};
