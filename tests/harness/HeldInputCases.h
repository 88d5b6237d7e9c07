#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace Harness {

// Input held across a change of the part played, as a player does it: what is played on the
// input (as hexadecimal bytes, "90 40 64") while P 3 is the active part, what the user then
// does in the window, what is played after it, and what must have gone out.
struct THeldInputCase {
    QString Name;
    QStringList Before;
    // Each a strip cell or button clicked ("paPart0", "buMulti"), or "seChannel N" for a
    // channel typed into the channel field.
    QStringList Changes;
    QStringList After;
    // What went out of the input's notes, pressures, pitch bends, modulation and pedals.
    QStringList Played;
};

QList<THeldInputCase> HeldInputCases();

// Adds the columns "before", "changes", "after" and "played" to the test data, and a row for
// each of HeldInputCases().
void AddHeldInputRows();

// Does one of the case's changes in the main window as a user does.
void ChangePart(QWidget &window, const QString &change);

// The messages of the stream that the player's input gives: notes, key pressure, pitch bend and
// the modulation, sustain, sostenuto and soft pedal controllers; every message that the window
// sends by itself is left out.
QStringList PlayedMessages(const QStringList &stream);

} // namespace Harness
