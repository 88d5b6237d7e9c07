#include "harness/JackPeerProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace Harness {

namespace {
constexpr int StartDeadlineMs = 5000;
constexpr int EndDeadlineMs = 2000;
const QString ReadyWord = QStringLiteral("ready ");
} // namespace

TJackPeerProcess::TJackPeerProcess(const QString &name) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationDirPath() +
                        QStringLiteral("/pultrion_jack_midi_peer"),
                    {name});
    const QDeadlineTimer deadline(StartDeadlineMs);
    while (m_client.isEmpty() && !deadline.hasExpired() &&
           m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        ReadLines();
    }
}

TJackPeerProcess::~TJackPeerProcess() {
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(EndDeadlineMs)) {
        m_process.kill();
        m_process.waitForFinished(EndDeadlineMs);
    }
}

void TJackPeerProcess::Play(const QString &message) {
    m_process.write(message.toLatin1() + '\n');
    m_process.waitForBytesWritten(EndDeadlineMs);
}

QStringList TJackPeerProcess::Received() {
    m_process.waitForReadyRead(0);
    ReadLines();
    return m_received;
}

void TJackPeerProcess::Clear() {
    Received();
    m_received.clear();
}

void TJackPeerProcess::ReadLines() {
    m_partial += m_process.readAllStandardOutput();
    for (qsizetype end = m_partial.indexOf('\n'); end >= 0; end = m_partial.indexOf('\n')) {
        const QString line = QString::fromLatin1(m_partial.left(end)).trimmed();
        m_partial.remove(0, end + 1);
        if (m_client.isEmpty() && line.startsWith(ReadyWord))
            m_client = line.mid(ReadyWord.size());
        else if (!line.isEmpty())
            m_received.append(line);
    }
}

} // namespace Harness
