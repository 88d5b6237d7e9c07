#pragma once

#include <QString>

#include <optional>

// Whether the messages to an output are paced for a MIDI cable (31 250 baud): Automatic paces
// an output that the MIDI system marks as hardware (a physical JACK port, a kernel client of
// the ALSA sequencer) and leaves software ports unpaced.
enum class TCablePacing { Automatic, On, Off };

constexpr bool PacesForCable(TCablePacing pacing, bool hardwarePort) {
    return pacing == TCablePacing::On || (pacing == TCablePacing::Automatic && hardwarePort);
}

namespace CablePacing {
// The texts of the store and of the command line: auto, on, off.
QString Text(TCablePacing pacing);
// The pacing that the text names, ignoring letter case; none for any other text.
std::optional<TCablePacing> FromText(const QString &text);
} // namespace CablePacing
