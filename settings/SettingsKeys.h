#pragma once

#include <QLatin1String>

// Sections and value names of the settings store, and the defaults of the values whose
// default does not depend on the screen.
namespace SettingsKey {
inline constexpr QLatin1String Global{"Global"};
inline constexpr QLatin1String Window{"Window"};
inline constexpr QLatin1String About{"About"};

inline constexpr QLatin1String In{"In"};
inline constexpr QLatin1String Out{"Out"};
inline constexpr QLatin1String Multi{"Multi"};
inline constexpr QLatin1String RevNum{"RevNum"};
inline constexpr QLatin1String Reverb{"Reverb"};
inline constexpr QLatin1String Master{"Master"};
inline constexpr QLatin1String PartNr{"PartNr"};
inline constexpr QLatin1String Left{"Left"};
inline constexpr QLatin1String Top{"Top"};
inline constexpr QLatin1String FirstStart{"First start"};
inline constexpr QLatin1String MidiSystem{"MidiSystem"};
inline constexpr QLatin1String GmEquivalents{"GMEquivalents"};
} // namespace SettingsKey

// The stored text of a device choice that stands for no device; also the device lists' entry
// for it, so that a stored choice finds its entry again.
namespace SettingsValue {
inline constexpr QLatin1String NoDevice{"[None]"};
} // namespace SettingsValue

namespace SettingsDefault {
inline constexpr QLatin1String Device = SettingsValue::NoDevice;
inline constexpr bool Multi = true;
inline constexpr int RevNum = 0;
inline constexpr bool Reverb = true;
inline constexpr int Master = 65;
inline constexpr int PartNr = 1;
inline constexpr bool FirstStart = true;
inline constexpr bool GmEquivalents = false;
} // namespace SettingsDefault
