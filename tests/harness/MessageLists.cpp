/*
 * Compares message lists and reads a monitor model's rows as such a list, keeping of each row what
 * follows its first tab.
 */
#include "harness/MessageLists.h"

#include "editor/MidiMonitorModel.h"

#include <algorithm>

namespace Harness {

QString FirstDifference(const QStringList &actual, const QStringList &expected) {
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        if (actual[i] != expected[i])
            return QStringLiteral("message %1 is %2, expected %3")
                .arg(i)
                .arg(actual[i], expected[i]);
    // Reached only when one list is the start of the other: {A, B} against {A} gives "2 messages,
    // expected 1".
    if (actual.size() != expected.size())
        return QStringLiteral("%1 messages, expected %2").arg(actual.size()).arg(expected.size());
    return {};
}

QStringList MonitorRows(const TMidiMonitorModel &model) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.append(model.RowText(row).section(QLatin1Char('\t'), 1));
    return rows;
}

} // namespace Harness
