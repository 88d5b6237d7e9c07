#pragma once

#include <QString>
#include <QStringList>

// What loading a part sends, as the rig's Sent() reads it, for the parts as their defaults
// leave them.
namespace Harness {

// The four drum NRPNs of one note on MIDI channel 10: the note and the four values as hex
// pairs.
QStringList DrumNrpns(const QString &note, const QStringList &values = {"40", "40", "40", "40"});

// The first messages of the drum part of slot 9 with its defaults: part channel, rhythm part,
// program messages without a program change, level and reverb send.
QStringList DefaultDrumPartHead();

// A click on P 10, the drum part of slot 9 with its defaults: its head, the drum NRPNs of the
// notes 95 down to 27 without 89 and 71, then those of its drum note 27 once more.
QStringList DefaultDrumPartLoad();

// The sound offsets of a melodic part with its defaults, on the status byte of its control
// changes ("B3").
QStringList DefaultSoundOffsets(const QString &status);

// What switching to single mode sends with the defaults: the mode and the single-mode part,
// with its program messages on MIDI channel 10.
QStringList SingleModeSwitch();

} // namespace Harness
