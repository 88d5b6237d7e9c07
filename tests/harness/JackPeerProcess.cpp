/*
 * Drives a JACK client in a child process and sorts what it prints into separate state. Commands
 * go to its standard input; ReadOutput is the one place that reads its answers, and each getter
 * calls it first to be up to date, except Port and IsReady, which rest on the constructor's wait.
 * Answers to commands are counted, so a call that waits compares the count with the one before it
 * wrote.
 */
#include "harness/JackPeerProcess.h"

#include "harness/HexBytes.h"
#include "platform/MidiBytes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace Harness {

namespace {
constexpr int StartDeadlineMs = 5000;
constexpr int EndDeadlineMs = 5000;
constexpr int SendDeadlineMs = 2000;
// Lines with "#" are the child's own reports and a line with "@" is a received message, so the two
// cannot be mixed up.
constexpr QLatin1String ReadyLine{"# ready "};
constexpr QLatin1String ConnectionsLine{"# connections "};
constexpr QLatin1String SentLine{"# sent"};
constexpr QLatin1String LostLine{"# lost"};
constexpr QLatin1String NamedLine{"# named"};
constexpr QLatin1Char FrameMark{'@'};

QString PeerPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pultrion_test_peer");
}
} // namespace

TJackPeerProcess::TJackPeerProcess(TRole role, const QString &client, bool physical) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{
        role == TRole::Receiver ? QStringLiteral("receive") : QStringLiteral("send"), client};
    if (physical)
        arguments.append(QStringLiteral("physical"));
    m_process.start(PeerPath(), arguments);
    const QDeadlineTimer deadline(StartDeadlineMs);
    // Ends early when the child ends. Without a ready line the port stays empty and IsReady is
    // false.
    while (m_port.isEmpty() && m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
        if (m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            ReadOutput();
}

TJackPeerProcess::~TJackPeerProcess() {
    Quit();
}

void TJackPeerProcess::ReadOutput() {
    // Takes in what the pipe holds also where no event loop runs.
    if (m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(0);
    m_partial += m_process.readAllStandardOutput();
    // A line that came only in part waits in m_partial for the rest.
    for (qsizetype end = m_partial.indexOf('\n'); end >= 0; end = m_partial.indexOf('\n')) {
        const QString line = QString::fromLatin1(m_partial.left(end));
        m_partial.remove(0, end + 1);
        if (line.startsWith(ReadyLine))
            m_port = line.mid(ReadyLine.size());
        else if (line.startsWith(ConnectionsLine))
            m_connections = line.mid(ConnectionsLine.size()).toInt();
        else if (line == SentLine)
            ++m_sent;
        else if (line == LostLine)
            m_lost = true;
        else if (line == NamedLine)
            ++m_named;
        else if (line.startsWith(FrameMark))
            AddMessage(line);
        else
            m_messages.append(line);
    }
}

// "@48010 90 40 64" has its first space at 6, so the five characters from position 1 give frame
// 48010 and the rest is the message. Both lists grow together here, which lets the same index
// serve for a message and its frame.
void TJackPeerProcess::AddMessage(const QString &line) {
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    m_frames.push_back(line.mid(1, space - 1).toUInt());
    m_messages.append(line.mid(space + 1));
}

QStringList TJackPeerProcess::Messages() {
    ReadOutput();
    return m_messages;
}

std::vector<std::uint32_t> TJackPeerProcess::Frames() {
    ReadOutput();
    return m_frames;
}

int TJackPeerProcess::Connections() {
    ReadOutput();
    return m_connections;
}

// Reads first, so that messages already in the pipe go too and do not turn up after the call. Both
// lists are emptied to keep their indexes in step; the connection count and the lost mark stay.
void TJackPeerProcess::Clear() {
    ReadOutput();
    m_messages.clear();
    m_frames.clear();
}

bool TJackPeerProcess::Lost() {
    ReadOutput();
    return m_lost;
}

bool TJackPeerProcess::Send(const std::vector<std::uint8_t> &message) {
    // The count before writing; one more "# sent" line than this is the answer to the message.
    const int sent = m_sent;
    m_process.write((MidiBytes::Hex(message) + QLatin1Char('\n')).toLatin1());
    const QDeadlineTimer deadline(SendDeadlineMs);
    while (m_sent == sent && m_process.state() == QProcess::Running && !deadline.hasExpired())
        if (m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            ReadOutput();
    return m_sent > sent;
}

// Each message waits for its answer before the next is written, so the order is kept and nothing
// after a failed one is sent.
bool TJackPeerProcess::Send(const QStringList &messages) {
    for (const QString &message : messages)
        if (!Send(HexBytes(message)))
            return false;
    return true;
}

bool TJackPeerProcess::SetPrettyName(const QString &name) {
    const int named = m_named;
    // Written as UTF-8, since a pretty name may hold characters beyond Latin-1. An empty name
    // leaves nothing after "pretty ".
    m_process.write((QStringLiteral("pretty ") + name + QLatin1Char('\n')).toUtf8());
    const QDeadlineTimer deadline(SendDeadlineMs);
    while (m_named == named && m_process.state() == QProcess::Running && !deadline.hasExpired())
        if (m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            ReadOutput();
    return m_named > named;
}

// False also when the child had already ended, so a second call gives false.
bool TJackPeerProcess::Quit() {
    if (m_process.state() == QProcess::NotRunning)
        return false;
    m_process.terminate();
    if (!m_process.waitForFinished(EndDeadlineMs)) {
        Kill();
        return false;
    }
    // Takes in what the child printed while it was closing.
    ReadOutput();
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void TJackPeerProcess::Kill() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waits so that the child is really gone when the call returns.
    m_process.waitForFinished(EndDeadlineMs);
}

} // namespace Harness
