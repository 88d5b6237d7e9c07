/*
 * Plays a session manager over an OSC socket. Receive empties the socket into one list in the
 * order of arrival and picks the client address that the sending methods use. Only WaitFor and
 * Count call it, so a reply or request needs one of them to have taken in a message from the
 * client first. WaitFor removes the message it returns, while Count leaves the list as it is.
 */
#include "harness/NsmTestServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <chrono>

namespace Harness {

TNsmTestServer::TNsmTestServer(const TOscEndpoint &local) : m_socket(local) {}

QString TNsmTestServer::Url() const {
    return QStringLiteral("osc.udp://%1/").arg(m_socket.Local().Text());
}

void TNsmTestServer::Receive() {
    for (TMessage &message : m_socket.ReceivePending()) {
        // A client made without the handshake is known by its first message.
        if (message.Path == QLatin1String("/nsm/server/announce") || m_client.Address.sin_port == 0)
            m_client = message.Source;
        // Moved only after the path and the source have been read from it.
        m_received.push_back(std::move(message));
    }
}

std::optional<TNsmTestServer::TMessage> TNsmTestServer::WaitFor(const QString &path, int timeoutMs,
                                                                const QString &firstArgument) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        Receive();
        for (auto message = m_received.begin(); message != m_received.end(); ++message) {
            if (message->Path == path &&
                (firstArgument.isEmpty() ||
                 (!message->Arguments.isEmpty() && message->Arguments[0] == firstArgument))) {
                // Copied out before the erase, which ends the element and makes the iterator
                // invalid.
                TMessage found = *message;
                m_received.erase(message);
                return found;
            }
        }
        // Looked at only after a search, so a timeout of 0 still reads the socket once and finds a
        // message that is already there.
        if (deadline.hasExpired())
            return std::nullopt;
        // The program runs in a process of its own: only the test's own events need serving.
        m_socket.Wait(std::chrono::milliseconds(50));
        QCoreApplication::processEvents();
    }
}

int TNsmTestServer::Count(const QString &path) {
    Receive();
    return static_cast<int>(
        std::count_if(m_received.cbegin(), m_received.cend(),
                      [&](const TMessage &message) { return message.Path == path; }));
}

void TNsmTestServer::ReplyToAnnounce(const QString &capabilities) {
    // The first argument names the path that is being answered, so the client can tell which of
    // its messages the reply belongs to. RefuseAnnounce does the same with an error code and a
    // text after it.
    m_socket.Send(m_client, QStringLiteral("/reply"),
                  {QStringLiteral("/nsm/server/announce"), QStringLiteral("Welcome"),
                   QStringLiteral("Test session manager"), capabilities});
}

void TNsmTestServer::RefuseAnnounce() {
    m_socket.Send(m_client, QStringLiteral("/error"),
                  {QStringLiteral("/nsm/server/announce"), -2, QStringLiteral("Incompatible API")});
}

void TNsmTestServer::Open(const QString &path, const QString &displayName,
                          const QString &clientId) {
    m_socket.Send(m_client, QStringLiteral("/nsm/client/open"), {path, displayName, clientId});
}

void TNsmTestServer::Request(const QString &path) {
    m_socket.Send(m_client, path);
}

} // namespace Harness
