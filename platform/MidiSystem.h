#pragma once

#include <QString>

#include <optional>

// Which MIDI system the program uses: Automatic takes the ALSA sequencer when it opens, and
// JACK otherwise.
enum class TMidiSystem { Automatic, Alsa, Jack };

namespace MidiSystem {
// The texts of the store and of the command line: auto, alsa, jack.
QString Text(TMidiSystem system);
// The system that the text names, ignoring letter case; none for any other text.
std::optional<TMidiSystem> FromText(const QString &text);
} // namespace MidiSystem
