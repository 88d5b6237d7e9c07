#pragma once

#include "module/Setup.h"

#include <QStringList>

namespace Harness {

// The set-up of a first start: every slot with its defaults, multi mode, reverb type 0 and
// on, master volume 65, P 2 the active part.
TSetup FirstStartSetup();

// The start-up of a first start with an output stored, from data/first_start_stream.txt: one
// message per entry as hexadecimal bytes, "pause" for each pause after a parameter number.
QStringList FirstStartStream();

// What sending the first-start set-up whole gives, from the start-up's stream in
// data/first_start_stream.txt: the mode and the seventeen slots as the start-up sends them,
// the reverb type, the reverb switch and the master volume, then the active part once more;
// "pause" for each pause after a parameter number.
QStringList FirstStartSetupStream();

// What switching to multi mode sends with the first-start set-up: GM System On, slots 00 to 15
// as the start-up sends them (not the single-mode part), the reverb type, the reverb switch and
// the master volume, then the active part P 2; "pause" for each pause after a parameter number.
QStringList MultiModeSwitchStream();

// What switching to single mode sends with the first-start set-up: GM System Off, the
// single-mode part, the reverb type, the reverb switch and the master volume, then the
// single-mode part once more as the active part.
QStringList SingleModeSwitchStream();

// The stream without its pauses, as a MIDI port shows it.
QStringList WithoutPauses(const QStringList &stream);

} // namespace Harness
