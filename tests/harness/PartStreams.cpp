/*
 * Builds the message lists that tests expect a part to send, as hex text with "pause" entries
 * between parameter settings. The longer lists are put together from the shorter ones, so a change
 * in DrumNrpns or DefaultSoundOffsets reaches the lists built on it.
 */
#include "harness/PartStreams.h"

namespace Harness {

QStringList DrumNrpns(const QString &note, const QStringList &values) {
    QStringList sent;
    const QStringList numbers{"18", "1A", "1C", "1D"};
    // Controls 63 and 62 pick the parameter by number and note, 06 sets it. Note 1B with the value
    // 40 starts with B9 63 18, B9 62 1B, B9 06 40 and a pause. The list must hold at least four
    // values, as the loop reads four.
    for (int i = 0; i < 4; ++i)
        sent << "B9 63 " + numbers[i] << "B9 62 " + note << "B9 06 " + values[i] << "pause";
    return sent;
}

QStringList DefaultDrumPartHead() {
    return {
        "F0 47 10 42 5D 40 10 02 09 F7",
        "F0 41 10 42 12 40 10 15 01 1A F7",
        "B9 7B 00",
        "B9 00 00",
        "F0 47 10 42 5D 40 10 19 64 F7",
        "B9 5B 28",
    };
}

QStringList DefaultDrumPartLoad() {
    QStringList sent = DefaultDrumPartHead();
    // 89 is 59, 71 is 47.
    const QStringList notes =
        QStringLiteral("5F 5E 5D 5C 5B 5A 58 57 56 55 54 53 52 51 50 4F 4E 4D 4C 4B 4A 49 48 "
                       "46 45 44 43 42 41 40 3F 3E 3D 3C 3B 3A 39 38 37 36 35 34 33 32 31 30 "
                       "2F 2E 2D 2C 2B 2A 29 28 27 26 25 24 23 22 21 20 1F 1E 1D 1C 1B 1B")
            .split(' ');
    for (const QString &note : notes)
        sent << DrumNrpns(note);
    return sent;
}

QStringList DefaultSoundOffsets(const QString &status) {
    QStringList sent{status + " 10 40", status + " 11 40", status + " 12 40"};
    // Each row holds the two control and value pairs that select a parameter, then its value: 65
    // 00 64 01 40 becomes three messages ending in 06 40, then a pause.
    const QStringList numbers{"63 01 62 20 40", "63 01 62 21 40", "65 00 64 00 02",
                              "65 00 64 01 40", "65 00 64 02 40", "63 01 62 63 40",
                              "63 01 62 64 40", "63 01 62 66 40", "63 01 62 08 40",
                              "63 01 62 09 40", "63 01 62 0A 40"};
    for (const QString &number : numbers) {
        const QStringList bytes = number.split(' ');
        sent << status + ' ' + bytes[0] + ' ' + bytes[1] << status + ' ' + bytes[2] + ' ' + bytes[3]
             << status + " 06 " + bytes[4] << "pause";
    }
    return sent << status + " 41 00" << status + " 05 00";
}

QStringList SingleModeSwitch() {
    return QStringList{"F0 7E 7F 09 02 F7",
                       "F0 47 10 42 5D 40 10 02 00 F7",
                       "F0 41 10 42 12 40 10 15 00 1B F7",
                       "B9 7B 00",
                       "B9 00 00",
                       "C9 00",
                       "F0 47 10 42 5D 40 10 19 64 F7",
                       "B0 5B 28"}
           << DefaultSoundOffsets("B0");
}

} // namespace Harness
