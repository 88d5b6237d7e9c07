/*
 * Supplies test cases for input that is still held when the part played changes, and the helpers
 * to run them. AddHeldInputRows turns the cases into a Qt Test data table; ChangePart carries out
 * one entry of a row's changes in the window, and PlayedMessages cuts an output stream down to the
 * messages that a row's last list can be compared with. The cases pin one rule: what was begun on
 * a channel is also ended on that channel.
 */
#include "harness/HeldInputCases.h"

#include "controls/SpinEdit.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace Harness {

QList<THeldInputCase> HeldInputCases() {
    // The input plays on channel digit 0 and P 3 sends on digit 2, so "90 40 64" goes out as "92
    // 40 64", and its release is expected as "82 40 00" even after paPart0 was clicked. A pedal's
    // release is expected on the new channel first and then on the old one. Pitch bend and
    // modulation are expected back at rest on the old channel through the change alone, with
    // nothing played after it.
    const QStringList toP1{"paPart0"};
    return {
        {"note released after the change",
         {"90 40 64"},
         toP1,
         {"80 40 00"},
         {"92 40 64", "82 40 00"}},
        {"note released by a note-on of velocity 0",
         {"90 40 64"},
         toP1,
         {"90 40 00"},
         {"92 40 64", "92 40 00"}},
        {"key pressure of the held note, then its release",
         {"90 40 64"},
         toP1,
         {"A0 40 30", "80 40 00"},
         {"92 40 64", "A2 40 30", "82 40 00"}},
        {"a new note plays the new part",
         {"90 40 64"},
         toP1,
         {"90 41 64", "80 41 00"},
         {"92 40 64", "90 41 64", "80 41 00"}},
        {"note held across two changes",
         {"90 40 64"},
         {"paPart0", "paPart4"},
         {"80 40 00"},
         {"92 40 64", "82 40 00"}},
        {"note held while the part's channel changes",
         {"90 40 64"},
         {"seChannel 9"},
         {"80 40 00"},
         {"92 40 64", "82 40 00"}},
        {"note held while switching to single mode",
         {"90 40 64"},
         {"buMulti"},
         {"80 40 00"},
         {"92 40 64", "82 40 00"}},
        {"sustain held", {"B0 40 7F"}, toP1, {"B0 40 00"}, {"B2 40 7F", "B0 40 00", "B2 40 00"}},
        {"sostenuto and soft pedal held",
         {"B0 42 7F", "B0 43 7F"},
         toP1,
         {"B0 42 00", "B0 43 00"},
         {"B2 42 7F", "B2 43 7F", "B0 42 00", "B2 42 00", "B0 43 00", "B2 43 00"}},
        {"sustain held across two changes, pressed again",
         {"B0 40 7F"},
         {"paPart0", "paPart4"},
         {"B0 40 7F", "B0 40 00"},
         {"B2 40 7F", "B4 40 7F", "B4 40 00", "B2 40 00"}},
        {"sustain released before the change",
         {"B0 40 7F", "B0 40 00"},
         toP1,
         {"B0 40 00"},
         {"B2 40 7F", "B2 40 00", "B0 40 00"}},
        {"pitch bend away from rest", {"E0 00 50"}, toP1, {}, {"E2 00 50", "E2 00 40"}},
        {"pitch bend away from rest across two changes",
         {"E0 00 50"},
         {"paPart0", "paPart4"},
         {"E0 00 60"},
         {"E2 00 50", "E2 00 40", "E4 00 60"}},
        {"pitch bend back at rest", {"E0 00 50", "E0 00 40"}, toP1, {}, {"E2 00 50", "E2 00 40"}},
        {"modulation away from rest", {"B0 01 40"}, toP1, {}, {"B2 01 40", "B2 01 00"}},
    };
}

void AddHeldInputRows() {
    // The columns have to exist before the first row, and a row streams its four lists in the
    // order of the columns.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("played");
    for (const THeldInputCase &row : HeldInputCases())
        QTest::newRow(qPrintable(row.Name)) << row.Before << row.Changes << row.After << row.Played;
}

void ChangePart(QWidget &window, const QString &change) {
    const QStringList words = change.split(QLatin1Char(' '));
    auto *control = window.findChild<QWidget *>(words.front());
    // qFatal ends the test program, so a misspelt name in a case cannot pass for a change without
    // effect.
    if (control == nullptr)
        qFatal("The window has no control %s", qPrintable(words.front()));
    if (words.size() == 1) {
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        return;
    }
    auto *edit = control->findChild<QLineEdit *>();
    // With the old text selected, the typed channel replaces it instead of being joined to it.
    edit->selectAll();
    QTest::keyClicks(control, words.at(1));
    QTest::keyClick(control, Qt::Key_Return);
}

QStringList PlayedMessages(const QStringList &stream) {
    const QStringList pedalsAndModulation{"01", "40", "42", "43"};
    QStringList played;
    for (const QString &message : stream) {
        // The first hexadecimal digit tells the kind of message on whatever channel; letters match
        // only as capitals.
        const QChar kind = message.front();
        const bool note = kind == QLatin1Char('8') || kind == QLatin1Char('9') ||
                          kind == QLatin1Char('A') || kind == QLatin1Char('E');
        // In "B2 40 7F" the two characters from position 3 are the controller "40", which is kept;
        // "B2 06 45" is dropped.
        const bool controller =
            kind == QLatin1Char('B') && pedalsAndModulation.contains(message.mid(3, 2));
        if (note || controller)
            played.append(message);
    }
    return played;
}

} // namespace Harness
