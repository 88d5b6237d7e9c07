#pragma once

#include "app/OscSocket.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Harness {

// A session manager's side of the protocol for the tests, over OSC on UDP, on loopback unless
// told otherwise. Messages are received while a test waits for one; replies go to the address
// of the client that announced itself.
class TNsmTestServer {
public:
    using TMessage = TOscSocket::TMessage;

    explicit TNsmTestServer(const TOscEndpoint &local = TOscEndpoint::Loopback());

    // The value for NSM_URL.
    QString Url() const;
    // Where the client that announced itself listens, or the first that sent anything.
    const TOscEndpoint &Client() const { return m_client; }

    // The first message received (now or within the timeout) on the path, and with the first
    // argument when one is given; messages on other paths before it are kept for later waits.
    std::optional<TMessage> WaitFor(const QString &path, int timeoutMs,
                                    const QString &firstArgument = {});
    // The messages received so far and not yet waited for, on the path.
    int Count(const QString &path);

    void
    ReplyToAnnounce(const QString &capabilities = QStringLiteral(":server-control:optional-gui:"));
    void RefuseAnnounce();
    void Open(const QString &path, const QString &displayName, const QString &clientId);
    // A request without arguments: save, show_optional_gui, hide_optional_gui.
    void Request(const QString &path);

private:
    void Receive();

    TOscSocket m_socket;
    TOscEndpoint m_client;
    std::vector<TMessage> m_received;
};

} // namespace Harness
