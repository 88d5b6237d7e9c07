#include "harness/NsmTestServer.h"

#include <QDeadlineTimer>
#include <QTest>

#include <lo/lo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Harness {

namespace {
// liblo hands the arguments out where they lie in the packet, 4-byte aligned only: read
// them as bytes, not through lo_arg's members.
std::int32_t Int32At(const lo_arg *argument) {
    std::int32_t value = 0;
    std::memcpy(&value, argument, sizeof value);
    return value;
}
} // namespace

class TNsmTestServer::TOsc {
public:
    TOsc() {
        m_server = lo_server_new_multicast_iface(nullptr, nullptr, nullptr, "127.0.0.1", nullptr);
        if (m_server)
            lo_server_add_method(m_server, nullptr, nullptr, &TOsc::Keep, this);
    }
    ~TOsc() {
        if (m_client)
            lo_address_free(m_client);
        if (m_server)
            lo_server_free(m_server);
    }
    TOsc(const TOsc &) = delete;
    TOsc &operator=(const TOsc &) = delete;

    lo_server Server() const { return m_server; }
    lo_address Client() const { return m_client; }
    std::vector<TMessage> &Received() { return m_received; }

private:
    static int Keep(const char *path, const char *types, lo_arg **argv, int argc,
                    lo_message message, void *self) {
        auto &osc = *static_cast<TOsc *>(self);
        TMessage kept{QString::fromUtf8(path), {}};
        for (int index = 0; index < argc; ++index) {
            if (types[index] == LO_STRING)
                kept.Arguments << QString::fromUtf8(reinterpret_cast<const char *>(argv[index]));
            else if (types[index] == LO_INT32)
                kept.Arguments << QString::number(Int32At(argv[index]));
            else
                kept.Arguments << QStringLiteral("?%1").arg(QLatin1Char(types[index]));
        }
        if (!osc.m_client) {
            char *url = lo_address_get_url(lo_message_get_source(message));
            osc.m_client = lo_address_new_from_url(url);
            std::free(url);
        }
        osc.m_received.push_back(std::move(kept));
        return 0;
    }

    lo_server m_server = nullptr;
    lo_address m_client = nullptr;
    std::vector<TMessage> m_received;
};

TNsmTestServer::TNsmTestServer() : m_osc(std::make_unique<TOsc>()) {}

TNsmTestServer::~TNsmTestServer() = default;

bool TNsmTestServer::IsValid() const {
    return m_osc->Server() != nullptr;
}

QString TNsmTestServer::Url() const {
    return QStringLiteral("osc.udp://127.0.0.1:%1/").arg(lo_server_get_port(m_osc->Server()));
}

std::optional<TNsmTestServer::TMessage> TNsmTestServer::WaitFor(const QString &path, int timeoutMs,
                                                                const QString &firstArgument) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        auto &received = m_osc->Received();
        for (auto message = received.begin(); message != received.end(); ++message) {
            if (message->Path == path &&
                (firstArgument.isEmpty() ||
                 (!message->Arguments.isEmpty() && message->Arguments[0] == firstArgument))) {
                TMessage found = *message;
                received.erase(message);
                return found;
            }
        }
        if (deadline.hasExpired())
            return std::nullopt;
        // The program runs in a process of its own: only the test's own events need serving.
        lo_server_recv_noblock(m_osc->Server(), 50);
        QCoreApplication::processEvents();
    }
}

void TNsmTestServer::ReplyToAnnounce() {
    lo_send_from(m_osc->Client(), m_osc->Server(), LO_TT_IMMEDIATE, "/reply", "ssss",
                 "/nsm/server/announce", "Welcome", "Test session manager",
                 ":server-control:optional-gui:");
}

void TNsmTestServer::RefuseAnnounce() {
    lo_send_from(m_osc->Client(), m_osc->Server(), LO_TT_IMMEDIATE, "/error", "sis",
                 "/nsm/server/announce", -2, "Incompatible API");
}

void TNsmTestServer::Open(const QString &path, const QString &displayName,
                          const QString &clientId) {
    lo_send_from(m_osc->Client(), m_osc->Server(), LO_TT_IMMEDIATE, "/nsm/client/open", "sss",
                 path.toUtf8().constData(), displayName.toUtf8().constData(),
                 clientId.toUtf8().constData());
}

void TNsmTestServer::Request(const QString &path) {
    lo_send_from(m_osc->Client(), m_osc->Server(), LO_TT_IMMEDIATE, path.toUtf8().constData(), "");
}

} // namespace Harness
