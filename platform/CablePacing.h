#pragma once

// Whether the messages to an output are paced for a MIDI cable (31 250 baud): Automatic paces
// an output that the MIDI system marks as hardware (a physical JACK port, a kernel client of
// the ALSA sequencer) and leaves software ports unpaced.
enum class TCablePacing { Automatic, On, Off };

constexpr bool PacesForCable(TCablePacing pacing, bool hardwarePort) {
    return pacing == TCablePacing::On || (pacing == TCablePacing::Automatic && hardwarePort);
}
