/*
 * Speaks the client's side of the session manager's protocol: it announces the program, waits for
 * the first open request, and later turns incoming OSC requests into handler calls and their
 * results into replies. Both phases read the one socket through TakeFromManager, which passes on
 * nothing but the manager's messages. Handshake has to come before Listen, because the handshake's
 * loop alone understands the answer to the announce; Handle has no branch for it. Reports of the
 * program's own state go out through Send without waiting for an answer.
 */
#include "app/NsmClient.h"

#include "platform/ErrorDisplay.h"

#include <QSocketNotifier>

#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <utility>

namespace {
constexpr const char *Capabilities = ":switch:dirty:optional-gui:";
constexpr int ApiVersionMajor = 1;
constexpr int ApiVersionMinor = 2;
constexpr const char *AnnouncePath = "/nsm/server/announce";
constexpr const char *OpenPath = "/nsm/client/open";
constexpr const char *SavePath = "/nsm/client/save";
constexpr const char *ShowGuiPath = "/nsm/client/show_optional_gui";
constexpr const char *HideGuiPath = "/nsm/client/hide_optional_gui";

// Throws instead of returning nothing, so that the constructor can initialise m_manager straight
// from it.
TOscEndpoint ManagerAt(const QString &serverUrl) {
    const std::optional<TOscEndpoint> manager = TOscEndpoint::FromUrl(serverUrl);
    if (!manager)
        throw std::runtime_error("NSM_URL is no OSC address over UDP with an IPv4 host: " +
                                 serverUrl.toStdString());
    return *manager;
}

// The manager may answer from another loopback address than the one its URL names (a host
// name that stands for 127.0.1.1, answers from 127.0.0.1): on loopback the port tells.
bool IsFrom(const TOscEndpoint &source, const TOscEndpoint &manager) {
    if (source.Address.sin_port != manager.Address.sin_port)
        return false;
    return source == manager || (source.IsLoopback() && manager.IsLoopback());
}
} // namespace

// m_manager must stay declared before m_socket: members are initialised in that order, and the
// socket's local address is worked out from the manager's.
TNsmClient::TNsmClient(const QString &serverUrl, TErrorDisplay &notices)
    : m_notices(notices), m_manager(ManagerAt(serverUrl)),
      m_socket(std::make_unique<TOscSocket>(TOscSocket::LocalAddressFor(m_manager))) {}

// Defined here because the header only forward-declares QSocketNotifier, which unique_ptr needs
// complete to delete. The notifier, declared after the socket, is destroyed before the descriptor
// is closed.
TNsmClient::~TNsmClient() = default;

std::optional<TNsmOpenRequest> TNsmClient::Handshake(const QString &applicationName,
                                                     const QString &executable,
                                                     std::chrono::milliseconds timeout) {
    Announce(applicationName, executable);
    return WaitForOpen(timeout);
}

void TNsmClient::Announce(const QString &applicationName, const QString &executable) {
    Send(QLatin1String(AnnouncePath),
         {applicationName, QLatin1String(Capabilities), executable, ApiVersionMajor,
          ApiVersionMinor, static_cast<int>(getpid())});
}

std::optional<TNsmOpenRequest> TNsmClient::WaitForOpen(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (const TRequest &request : TakeFromManager()) {
            // Replies and errors name the path they answer in their first argument; those about
            // other paths must not count as the answer to the announce.
            const bool aboutAnnounce =
                !request.Arguments.empty() && request.Arguments[0] == QLatin1String(AnnouncePath);
            if (request.Path == QLatin1String("/error") && aboutAnnounce) {
                m_refusal = request.Arguments.size() >= 3 ? request.Arguments[2]
                                                          : QStringLiteral("refused");
                return std::nullopt;
            }
            // A reply to the announce does not end the wait. It is kept for ManagerHasOptionalGui,
            // and the loop goes on until the open request comes.
            if (request.Path == QLatin1String("/reply") && aboutAnnounce &&
                request.Arguments.size() >= 4)
                m_managerCapabilities = request.Arguments[3];
            if (request.Path == QLatin1String(OpenPath) && request.Arguments.size() == 3)
                return TNsmOpenRequest{request.Arguments[0], request.Arguments[1],
                                       request.Arguments[2]};
        }
        // The rest is worked out anew in each round, so a dropped message does not prolong the
        // wait: of 5000 ms, a datagram after 1200 ms leaves 3800.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A negative time must not reach Wait, since poll takes it as no limit at all.
        if (left.count() <= 0)
            return std::nullopt;
        m_socket->Wait(left);
    }
}

void TNsmClient::ReplyOpen(const std::optional<QString> &error) {
    Reply(QString::fromLatin1(OpenPath), error);
}

void TNsmClient::Listen(THandlers handlers) {
    // The handlers are in place before anything is received, as the first request may be handled
    // before Listen returns.
    m_handlers = std::move(handlers);
    m_notifier = std::make_unique<QSocketNotifier>(m_socket->Descriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { ReceivePending(); });
    // Whatever came in after the handshake is already waiting on the socket.
    ReceivePending();
}

std::vector<TNsmClient::TRequest> TNsmClient::TakeFromManager() {
    std::vector<TRequest> requests;
    for (TOscSocket::TMessage &message : m_socket->ReceivePending()) {
        if (IsFrom(message.Source, m_manager)) {
            requests.push_back({std::move(message.Path), std::move(message.Arguments)});
            continue;
        }
        // The flag is set before the notice is shown, so strangers' messages that arrive while the
        // display runs an event loop, as a message box does, raise no second notice.
        if (std::exchange(m_strangerTold, true))
            continue;
        m_notices.ShowError(
            QStringLiteral("Ignored an OSC message from %1, as any others will be: only the "
                           "session manager at %2 is obeyed")
                .arg(message.Source.Text(), m_manager.Text()));
    }
    return requests;
}

void TNsmClient::ReceivePending() {
    for (const TRequest &request : TakeFromManager())
        Handle(request);
}

void TNsmClient::Handle(const TRequest &request) {
    if (request.Path == QLatin1String(OpenPath) && request.Arguments.size() == 3) {
        // Without a handler the request gets no reply. With one, its error text or its absence
        // decides between the two forms in Reply.
        if (m_handlers.Open)
            Reply(request.Path, m_handlers.Open({request.Arguments[0], request.Arguments[1],
                                                 request.Arguments[2]}));
    } else if (request.Path == QLatin1String(SavePath)) {
        if (m_handlers.Save)
            Reply(request.Path, m_handlers.Save());
    } else if (request.Path == QLatin1String(ShowGuiPath) ||
               request.Path == QLatin1String(HideGuiPath)) {
        if (m_handlers.ShowGui)
            m_handlers.ShowGui(request.Path == QLatin1String(ShowGuiPath));
    }
}

void TNsmClient::Reply(const QString &path, const std::optional<QString> &error) {
    if (error)
        Send(QStringLiteral("/error"), {path, GeneralError, *error});
    else
        Send(QStringLiteral("/reply"), {path, QStringLiteral("OK")});
}

void TNsmClient::Send(const QString &path, const std::vector<TOscSocket::TArgument> &arguments) {
    m_socket->Send(m_manager, path, arguments);
}

void TNsmClient::ReportDirty(bool dirty) {
    Send(dirty ? QStringLiteral("/nsm/client/is_dirty") : QStringLiteral("/nsm/client/is_clean"));
}

void TNsmClient::ReportGuiShown(bool shown) {
    Send(shown ? QStringLiteral("/nsm/client/gui_is_shown")
               : QStringLiteral("/nsm/client/gui_is_hidden"));
}

bool TNsmClient::ManagerHasOptionalGui() const {
    // Empty, and so false, until WaitForOpen has seen the announce's reply. The colons on both
    // sides keep a longer name from matching.
    return m_managerCapabilities.contains(QLatin1String(":optional-gui:"));
}
