#pragma once

#include "app/OscSocket.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
class TErrorDisplay;

// What the session manager asks the program to open: the folder (a path prefix that the
// program makes its own folder of), the name shown in the session and the unique client id,
// which is also the name for the program's MIDI client.
struct TNsmOpenRequest {
    QString Path;
    QString DisplayName;
    QString ClientId;
};

// A client of a session manager over OSC on UDP. The socket is bound to loopback when the
// manager is on this machine, else to the interface that reaches it, and only what comes from
// the manager's own address and port is obeyed: anything else is dropped and told of once on
// the notices display. Messages are received without a thread of its own: during the
// start-up's handshake by waiting with a deadline, afterwards from the Qt event loop through a
// socket notifier. Handlers run on the GUI thread.
class TNsmClient {
public:
    // The protocol's error code for a failed request.
    static constexpr int GeneralError = -1;

    struct THandlers {
        // Opens the request's folder (a switch once the program runs); an error text when it
        // failed.
        std::function<std::optional<QString>(const TNsmOpenRequest &)> Open;
        // Stores everything into the folder; an error text when it failed.
        std::function<std::optional<QString>()> Save;
        std::function<void(bool shown)> ShowGui;
    };

    // serverUrl is the session manager's (NSM_URL); notices must outlive the client. Throws
    // std::runtime_error when the address is no OSC URL over UDP or no socket can be made.
    TNsmClient(const QString &serverUrl, TErrorDisplay &notices);
    ~TNsmClient();
    TNsmClient(const TNsmClient &) = delete;
    TNsmClient &operator=(const TNsmClient &) = delete;

    // Announces the program and waits until the session manager asks it to open a session,
    // at most for the timeout; nothing when the manager refused the program or did not ask in
    // time (Refusal tells which). The open is answered with ReplyOpen.
    std::optional<TNsmOpenRequest> Handshake(const QString &applicationName,
                                             const QString &executable,
                                             std::chrono::milliseconds timeout);

    void ReplyOpen(const std::optional<QString> &error);
    // The manager's reason when it refused the announce; empty otherwise.
    QString Refusal() const { return m_refusal; }
    // From now on the requests reach the handlers from the event loop.
    void Listen(THandlers handlers);

    void ReportDirty(bool dirty);
    void ReportGuiShown(bool shown);
    bool ManagerHasOptionalGui() const;

private:
    struct TRequest {
        QString Path;
        QStringList Arguments;
    };

    void Announce(const QString &applicationName, const QString &executable);
    std::optional<TNsmOpenRequest> WaitForOpen(std::chrono::milliseconds timeout);
    // What the manager sent since the last call; the rest is dropped.
    std::vector<TRequest> TakeFromManager();
    void ReceivePending();
    void Handle(const TRequest &request);
    void Reply(const QString &path, const std::optional<QString> &error);
    void Send(const QString &path, const std::vector<TOscSocket::TArgument> &arguments = {});

    TErrorDisplay &m_notices;
    TOscEndpoint m_manager;
    std::unique_ptr<TOscSocket> m_socket;
    bool m_strangerTold = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    THandlers m_handlers;
    QString m_managerCapabilities;
    QString m_refusal;
};
