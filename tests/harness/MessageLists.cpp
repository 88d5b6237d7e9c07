/*
 * Walks two message lists side by side and describes where they first part.
 */
#include "harness/MessageLists.h"

#include <algorithm>

namespace Harness {

QString FirstDifference(const QStringList &actual, const QStringList &expected) {
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        if (actual[i] != expected[i])
            return QStringLiteral("message %1 is %2, expected %3")
                .arg(i)
                .arg(actual[i], expected[i]);
    // The common part is equal by now, so lengths 3 and 5 give "3 messages, expected 5".
    if (actual.size() != expected.size())
        return QStringLiteral("%1 messages, expected %2").arg(actual.size()).arg(expected.size());
    return {};
}

} // namespace Harness
