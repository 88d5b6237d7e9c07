#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Harness {

// The messages that have arrived so far at a port, an output or a monitor, read again at every
// turn of the wait.
using TArrived = std::function<QStringList()>;

// Waits, turning the event loop, until the messages that arrived are the expected ones, for at
// most deadlineMs. Empty when they arrived; otherwise what was expected and what had arrived
// by the deadline, as the failure message of a test ("QVERIFY2(missing.isEmpty(), ...)").
// Unlike QTRY_COMPARE it gives up at the deadline (a failing QTRY_* waits three times its
// timeout) and it shows the messages, not only their counts.
QString WaitForMessages(const TArrived &arrived, const QStringList &expected, int deadlineMs);

// Waits until at least count messages have arrived; empty when they did, otherwise the count
// and what arrived.
QString WaitForMessageCount(const TArrived &arrived, qsizetype count, int deadlineMs);

// Waits until the message is among those that arrived; empty when it is, otherwise what arrived.
QString WaitForMessage(const TArrived &arrived, const QString &message, int deadlineMs);

} // namespace Harness
