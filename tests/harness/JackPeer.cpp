/*
 * Drives a JACK client in a child process over its standard input and output. ReadOutput collects
 * the child's lines; the constructor takes the ready line with the port from them, Send counts the
 * answers among them, and Messages returns what is left. Close and Kill end the child in an
 * orderly way or at once.
 */
#include "harness/JackPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace Harness {

namespace {
constexpr int StartDeadlineMs = 5000;
constexpr int SendDeadlineMs = 5000;
constexpr int EndDeadlineMs = 5000;
constexpr char ReadyLine[] = "ready ";
constexpr char SentLine[] = "sent";
} // namespace

TJackPeer::TJackPeer(TKind kind, const QString &name) {
    const QString program = QCoreApplication::applicationDirPath() + "/jack_midi_peer";
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {kind == TKind::Receiver ? "receive" : "send", name});
    if (!m_process.waitForStarted(StartDeadlineMs))
        return;
    const QDeadlineTimer deadline(StartDeadlineMs);
    while (m_lines.isEmpty() && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        ReadOutput();
    }
    // The ready line is taken out, so Messages does not show it. sizeof counts the closing zero,
    // hence the minus 1: six characters are cut from "ready abc:in", leaving "abc:in".
    if (!m_lines.isEmpty() && m_lines.front().startsWith(QLatin1String(ReadyLine)))
        m_port = m_lines.takeFirst().mid(int(sizeof ReadyLine) - 1);
}

TJackPeer::~TJackPeer() {
    if (m_process.state() != QProcess::NotRunning)
        Close();
}

void TJackPeer::ReadOutput() {
    m_pending += m_process.readAllStandardOutput();
    // Only whole lines are taken; the start of a line stays in m_pending until its end arrives.
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        m_lines.append(QString::fromLatin1(m_pending.left(end)));
        m_pending.remove(0, end + 1);
    }
}

QStringList TJackPeer::Messages() {
    ReadOutput();
    return m_lines;
}

bool TJackPeer::Send(const QStringList &messages) {
    ReadOutput();
    // Drops earlier answers, so that three messages need three new "sent" lines.
    m_lines.clear();
    m_process.write((messages.join('\n') + '\n').toLatin1());
    const QDeadlineTimer deadline(SendDeadlineMs);
    while (m_lines.count(QLatin1String(SentLine)) < messages.size() && !deadline.hasExpired() &&
           m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        ReadOutput();
    }
    return m_lines.count(QLatin1String(SentLine)) == messages.size();
}

bool TJackPeer::Close() {
    m_process.terminate();
    // A child that does not end in time is killed, and the result is false.
    if (!m_process.waitForFinished(EndDeadlineMs)) {
        Kill();
        return false;
    }
    ReadOutput();
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void TJackPeer::Kill() {
    m_process.kill();
    m_process.waitForFinished(EndDeadlineMs);
    ReadOutput();
}

} // namespace Harness
