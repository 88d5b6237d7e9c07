/*
 * Sets up a sender on the first start's set-up and checks how urgent messages were fitted into its
 * stream. The check walks once through what was received and takes out each urgent message it
 * finds, so that the remainder can be compared with the plain stream.
 */
#include "harness/FirstStartSender.h"

#include "harness/SetupStreams.h"
#include "platform/MidiOut.h"

namespace Harness {

// Sender takes Model and Pump by name here, which works because both are declared before it.
TFirstStartSender::TFirstStartSender(TMidiOutput &output) : Sender(Model, output, Pump) {
    Model.ReplaceSetup(FirstStartSetup());
    Sender.OutputSelected = [] { return true; };
}

QString AtOnceFault(QStringList received, const QStringList &atOnce, int sentAt, int queuedAt,
                    bool backToBack) {
    // The hexadecimal controller numbers that select a parameter (NRPN 63 and 62, RPN 65 and 64);
    // a data entry has to follow them undisturbed.
    const QStringList selects{"63", "62", "65", "64"};
    qsizetype at = sentAt;
    for (qsizetype index = 0; index < atOnce.size(); ++index) {
        const QString &message = atOnce[index];
        const qsizetype from = at;
        while (at < received.size() && received[at] != message)
            ++at;
        if (at == 0 || at >= received.size())
            return message + QStringLiteral(" did not arrive after what had arrived before");
        if (backToBack && index > 0 && at != from)
            return message + QStringLiteral(" did not follow ") + atOnce[index - 1];
        const QStringList before = received[at - 1].split(QLatin1Char(' '));
        if (before[0].startsWith(QLatin1Char('B')) && selects.contains(before[1]))
            return message + QStringLiteral(" inside a parameter number, after ") +
                   received[at - 1];
        // After the removal, at is the index of the next message, so an urgent message that
        // follows directly is found with at equal to from. It also makes at - sentAt count stream
        // messages only: with 400 waiting, up to 100 may go before.
        received.remove(at);
    }
    const int waiting = queuedAt - sentAt;
    if (waiting < 100)
        return QStringLiteral("only %1 messages waited").arg(waiting);
    if (at - sentAt > waiting / 4)
        return QStringLiteral("%1 of %2 went before").arg(at - sentAt).arg(waiting);
    if (received != WithoutPauses(FirstStartStream()))
        return QStringLiteral("the stream around them is not the first start's");
    return {};
}

} // namespace Harness
