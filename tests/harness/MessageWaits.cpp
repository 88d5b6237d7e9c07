#include "harness/MessageWaits.h"

#include "harness/MessageLists.h"

#include <QTest>

#include <algorithm>

namespace Harness {

namespace {
// A stream is shown from a little before the place where it parts from the other one.
constexpr qsizetype ShownMessages = 8;
constexpr qsizetype ShownBefore = 2;

// "3 messages: 90 40 64, 80 40 00, B0 40 7F"; a long stream from the message given, as
// "1612 messages, from message 1598: … F0 47 10 42 5D 40 00 04 5A F7, …".
QString Excerpt(const QStringList &messages, qsizetype first) {
    const QString count = messages.size() == 1 ? QStringLiteral("1 message")
                                               : QStringLiteral("%1 messages").arg(messages.size());
    if (messages.isEmpty())
        return count;
    QString text = count + (first > 0 ? QStringLiteral(", from message %1: … ").arg(first)
                                      : QStringLiteral(": "));
    text += messages.mid(first, ShownMessages).join(QStringLiteral(", "));
    if (first + ShownMessages < messages.size())
        text += QStringLiteral(", …");
    return text;
}

// Both streams from a little before the place where they part, so that they line up.
qsizetype ShownFrom(const QStringList &actual, const QStringList &expected) {
    const qsizetype common = std::min(actual.size(), expected.size());
    qsizetype parting = 0;
    while (parting < common && actual[parting] == expected[parting])
        ++parting;
    return std::max(parting - ShownBefore, qsizetype{0});
}

// The last messages of a stream.
qsizetype TailOf(const QStringList &messages) {
    return std::max(messages.size() - ShownMessages, qsizetype{0});
}

QString Report(const QString &what, int deadlineMs, const QString &expected,
               const QString &arrived) {
    return QStringLiteral("Within %1 ms: %2\n   Expected: %3\n   Arrived:  %4")
        .arg(deadlineMs)
        .arg(what, expected, arrived);
}
} // namespace

QString WaitForMessages(const TArrived &arrived, const QStringList &expected, int deadlineMs) {
    if (QTest::qWaitFor([&] { return arrived() == expected; }, deadlineMs))
        return {};
    const QStringList actual = arrived();
    const qsizetype from = ShownFrom(actual, expected);
    return Report(FirstDifference(actual, expected), deadlineMs, Excerpt(expected, from),
                  Excerpt(actual, from));
}

QString WaitForMessageCount(const TArrived &arrived, qsizetype count, int deadlineMs) {
    if (QTest::qWaitFor([&] { return arrived().size() >= count; }, deadlineMs))
        return {};
    const QStringList actual = arrived();
    return Report(QStringLiteral("%1 of %2 messages arrived").arg(actual.size()).arg(count),
                  deadlineMs, QStringLiteral("at least %1 messages").arg(count),
                  Excerpt(actual, TailOf(actual)));
}

QString WaitForMessage(const TArrived &arrived, const QString &message, int deadlineMs) {
    if (QTest::qWaitFor([&] { return arrived().contains(message); }, deadlineMs))
        return {};
    const QStringList actual = arrived();
    return Report(QStringLiteral("%1 did not arrive").arg(message), deadlineMs, message,
                  Excerpt(actual, TailOf(actual)));
}

} // namespace Harness
