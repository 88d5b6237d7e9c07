#include "app/NsmClient.h"

#include <QSocketNotifier>

#include <lo/lo.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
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

// liblo hands the arguments out where they lie in the packet, 4-byte aligned only: read
// them as bytes, not through lo_arg's members.
std::int32_t Int32At(const lo_arg *argument) {
    std::int32_t value = 0;
    std::memcpy(&value, argument, sizeof value);
    return value;
}
} // namespace

// liblo's server and the manager's address; every message received is queued as a request
// and handled once liblo has returned.
class TNsmClient::TOsc {
public:
    explicit TOsc(const QString &serverUrl) {
        m_manager = lo_address_new_from_url(serverUrl.toUtf8().constData());
        if (!m_manager)
            throw std::runtime_error("NSM_URL is no OSC address: " + serverUrl.toStdString());
        m_server = lo_server_new_with_proto(nullptr, lo_address_get_protocol(m_manager), nullptr);
        if (!m_server) {
            lo_address_free(m_manager);
            throw std::runtime_error("No OSC server could be made for the session manager");
        }
        lo_server_add_method(m_server, nullptr, nullptr, &TOsc::Queue, this);
    }
    ~TOsc() {
        lo_server_free(m_server);
        lo_address_free(m_manager);
    }
    TOsc(const TOsc &) = delete;
    TOsc &operator=(const TOsc &) = delete;

    lo_server Server() const { return m_server; }
    lo_address Manager() const { return m_manager; }
    std::vector<TRequest> Take() { return std::exchange(m_received, {}); }

private:
    static int Queue(const char *path, const char *types, lo_arg **argv, int argc, lo_message,
                     void *self) {
        TRequest request{QString::fromUtf8(path), {}};
        for (int index = 0; index < argc; ++index) {
            if (types[index] == LO_STRING)
                request.Arguments.push_back(
                    QString::fromUtf8(reinterpret_cast<const char *>(argv[index])));
            else if (types[index] == LO_INT32)
                request.Arguments.push_back(QString::number(Int32At(argv[index])));
            else
                request.Arguments.emplace_back();
        }
        static_cast<TOsc *>(self)->m_received.push_back(std::move(request));
        return 0;
    }

    lo_address m_manager = nullptr;
    lo_server m_server = nullptr;
    std::vector<TRequest> m_received;
};

TNsmClient::TNsmClient(const QString &serverUrl) : m_osc(std::make_unique<TOsc>(serverUrl)) {}

TNsmClient::~TNsmClient() = default;

std::optional<TNsmOpenRequest> TNsmClient::Handshake(const QString &applicationName,
                                                     const QString &executable,
                                                     std::chrono::milliseconds timeout) {
    lo_send_from(m_osc->Manager(), m_osc->Server(), LO_TT_IMMEDIATE, AnnouncePath, "sssiii",
                 applicationName.toUtf8().constData(), Capabilities,
                 executable.toUtf8().constData(), ApiVersionMajor, ApiVersionMinor,
                 static_cast<int>(getpid()));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        lo_server_recv_noblock(m_osc->Server(), static_cast<int>(left.count()));
        for (const TRequest &request : m_osc->Take()) {
            const bool aboutAnnounce =
                !request.Arguments.empty() && request.Arguments[0] == QLatin1String(AnnouncePath);
            if (request.Path == QLatin1String("/error") && aboutAnnounce) {
                m_refusal = request.Arguments.size() >= 3 ? request.Arguments[2]
                                                          : QStringLiteral("refused");
                return std::nullopt;
            }
            if (request.Path == QLatin1String("/reply") && aboutAnnounce &&
                request.Arguments.size() >= 4)
                m_managerCapabilities = request.Arguments[3];
            if (request.Path == QLatin1String(OpenPath) && request.Arguments.size() == 3)
                return TNsmOpenRequest{request.Arguments[0], request.Arguments[1],
                                       request.Arguments[2]};
        }
    }
}

void TNsmClient::ReplyOpen(const std::optional<QString> &error) {
    Reply(QString::fromLatin1(OpenPath), error);
}

void TNsmClient::Listen(THandlers handlers) {
    m_handlers = std::move(handlers);
    m_notifier = std::make_unique<QSocketNotifier>(lo_server_get_socket_fd(m_osc->Server()),
                                                   QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { ReceivePending(); });
    // Whatever came in after the handshake is already waiting on the socket.
    ReceivePending();
}

void TNsmClient::ReceivePending() {
    while (lo_server_recv_noblock(m_osc->Server(), 0) > 0) {
    }
    for (const TRequest &request : m_osc->Take())
        Handle(request);
}

void TNsmClient::Handle(const TRequest &request) {
    if (request.Path == QLatin1String(OpenPath) && request.Arguments.size() == 3) {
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
    const QByteArray pathBytes = path.toUtf8();
    if (error)
        lo_send_from(m_osc->Manager(), m_osc->Server(), LO_TT_IMMEDIATE, "/error", "sis",
                     pathBytes.constData(), GeneralError, error->toUtf8().constData());
    else
        lo_send_from(m_osc->Manager(), m_osc->Server(), LO_TT_IMMEDIATE, "/reply", "ss",
                     pathBytes.constData(), "OK");
}

void TNsmClient::ReportDirty(bool dirty) {
    lo_send_from(m_osc->Manager(), m_osc->Server(), LO_TT_IMMEDIATE,
                 dirty ? "/nsm/client/is_dirty" : "/nsm/client/is_clean", "");
}

void TNsmClient::ReportGuiShown(bool shown) {
    lo_send_from(m_osc->Manager(), m_osc->Server(), LO_TT_IMMEDIATE,
                 shown ? "/nsm/client/gui_is_shown" : "/nsm/client/gui_is_hidden", "");
}

bool TNsmClient::ManagerHasOptionalGui() const {
    return m_managerCapabilities.contains(QLatin1String(":optional-gui:"));
}
