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
// The set-up file that the set-up was opened from or saved to last, the name it shows in the
// title, and whether it was changed since.
inline constexpr QLatin1String SetupFile{"SetupFile"};
inline constexpr QLatin1String SetupName{"SetupName"};
inline constexpr QLatin1String SetupModified{"SetupModified"};
// The set list opened last; the channel (1-16, 0 for off) whose program changes recall its
// entries, and the controller (-1 for none) that steps to the next one.
inline constexpr QLatin1String SetList{"SetList"};
inline constexpr QLatin1String SetListRecall{"SetListRecall"};
inline constexpr QLatin1String SetListNext{"SetListNext"};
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
inline constexpr int SetListRecall = 0;
inline constexpr int SetListNext = -1;
} // namespace SettingsDefault
