#pragma once

#include "module/SgPart.h"

#include <array>
#include <cstdint>

// The addresses, controllers and parameter numbers of the module's own messages, shared by
// the catalogue that sends them and the decoder that names them.
namespace CatalogueMessage {

struct TModuleAddress {
    std::uint8_t A;
    std::uint8_t B;
};

inline constexpr TModuleAddress MasterVolumeAddress{0x00, 0x04};
inline constexpr TModuleAddress ReverbSwitchAddress{0x00, 0x06};
inline constexpr TModuleAddress ReverbTypeAddress{0x01, 0x30};
inline constexpr TModuleAddress ResetAddress{0x00, 0x7F};
inline constexpr std::uint8_t ResetData = 0x00;

inline constexpr std::uint8_t PartAddressBase = 0x10;
inline constexpr std::uint8_t PartChannelAddress = 0x02;
inline constexpr std::uint8_t PartLevelAddress = 0x19;
inline constexpr std::uint8_t RhythmPartAddress = 0x15;

inline constexpr std::uint8_t ReverbSendController = 91;

struct TDrumNrpn {
    TDrumField Field;
    std::uint8_t Msb;
    const char *Name;
};

inline constexpr std::array<TDrumNrpn, 4> DrumNrpns{{
    {TDrumField::Pitch, 24, "pitch"},
    {TDrumField::Volume, 26, "volume"},
    {TDrumField::Pan, 28, "pan"},
    {TDrumField::ReverbSend, 29, "reverb"},
}};

// What the parameters are called where a message or an edit is named.
namespace Name {
inline constexpr char MasterVolume[] = "Master volume";
inline constexpr char ReverbOn[] = "Reverb on";
inline constexpr char ReverbOff[] = "Reverb off";
inline constexpr char ReverbType[] = "Reverb type";
inline constexpr char Reset[] = "Reset";
inline constexpr char Channel[] = "channel";
inline constexpr char Level[] = "level";
inline constexpr char ReverbSend[] = "reverb send";
inline constexpr char Bank[] = "bank";
inline constexpr char Program[] = "program";
inline constexpr char DrumNote[] = "drum note";
} // namespace Name

} // namespace CatalogueMessage
