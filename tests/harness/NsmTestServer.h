#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace Harness {

// A session manager's side of the protocol for the tests, over OSC on UDP, on loopback only.
// Messages are received while a test waits for one; replies go to the address of the client
// that announced itself.
class TNsmTestServer {
public:
    struct TMessage {
        QString Path;
        // Strings as they are, integers in decimal.
        QStringList Arguments;
    };

    TNsmTestServer();
    ~TNsmTestServer();
    TNsmTestServer(const TNsmTestServer &) = delete;
    TNsmTestServer &operator=(const TNsmTestServer &) = delete;

    bool IsValid() const;
    // The value for NSM_URL.
    QString Url() const;

    // The first message received (now or within the timeout) on the path, and with the first
    // argument when one is given; messages on other paths before it are kept for later waits.
    std::optional<TMessage> WaitFor(const QString &path, int timeoutMs,
                                    const QString &firstArgument = {});

    void ReplyToAnnounce();
    void RefuseAnnounce();
    void Open(const QString &path, const QString &displayName, const QString &clientId);
    // A request without arguments: save, show_optional_gui, hide_optional_gui.
    void Request(const QString &path);

private:
    class TOsc;
    std::unique_ptr<TOsc> m_osc;
};

} // namespace Harness
