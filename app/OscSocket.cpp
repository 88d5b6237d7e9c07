/*
 * Wraps an IPv4 UDP socket for OSC: liblo parses URLs and packs and unpacks messages, while the
 * system calls do the sending and receiving. An endpoint made by FromUrl goes to LocalAddressFor,
 * whose result the socket is bound to; after that a caller alternates Wait and ReceivePending, or
 * watches Descriptor. Addresses and ports stay in network byte order inside sockaddr_in and are
 * converted where they are tested or printed.
 */
#include "app/OscSocket.h"

#include <lo/lo.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {
// The largest UDP payload; OSC messages of a session manager are far smaller.
constexpr std::size_t DatagramBytes = 65536;
constexpr std::uint32_t LoopbackNet = 0x7F000000;
constexpr std::uint32_t LoopbackMask = 0xFF000000;

// liblo allocates the URL's parts with malloc, so they must go back through free, not delete.
struct TFree {
    void operator()(char *text) const { std::free(text); }
};
using TMallocText = std::unique_ptr<char, TFree>;

// Reads errno, so it has to be called before any other call that may change it.
std::runtime_error SystemError(const std::string &what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// liblo hands the arguments out where they lie in the message, 4-byte aligned only: read
// them as bytes, not through lo_arg's members.
std::int32_t Int32At(const lo_arg *argument) {
    std::int32_t value = 0;
    std::memcpy(&value, argument, sizeof value);
    return value;
}

// Each argument yields one text, whatever its type, so positions and counts match the message: a
// string "abc", the integer 5 and a float become "abc", "5" and "?f".
QStringList ArgumentTexts(lo_message message) {
    QStringList texts;
    const char *types = lo_message_get_types(message);
    lo_arg **arguments = lo_message_get_argv(message);
    const int count = lo_message_get_argc(message);
    for (int index = 0; index < count; ++index) {
        if (types[index] == LO_STRING)
            texts << QString::fromUtf8(reinterpret_cast<const char *>(arguments[index]));
        else if (types[index] == LO_INT32)
            texts << QString::number(Int32At(arguments[index]));
        else
            texts << QStringLiteral("?%1").arg(QLatin1Char(types[index]));
    }
    return texts;
}

int OpenSocket() {
    // ReceivePending relies on the socket not blocking: its loop ends when a read fails for want
    // of data. Programs started with exec do not inherit the descriptor.
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        throw SystemError("No UDP socket could be made");
    return descriptor;
}

sockaddr *AsAddress(sockaddr_in &address) {
    return reinterpret_cast<sockaddr *>(&address);
}
const sockaddr *AsAddress(const sockaddr_in &address) {
    return reinterpret_cast<const sockaddr *>(&address);
}
} // namespace

std::optional<TOscEndpoint> TOscEndpoint::FromUrl(const QString &url) {
    const QByteArray urlBytes = url.toUtf8();
    if (lo_url_get_protocol_id(urlBytes.constData()) != LO_UDP)
        return std::nullopt;
    const TMallocText host(lo_url_get_hostname(urlBytes.constData()));
    const TMallocText port(lo_url_get_port(urlBytes.constData()));
    if (!host || !port || *host == '\0' || *port == '\0')
        return std::nullopt;
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the copy below valid: the result is then a
    // sockaddr_in. The first address found is taken.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.get(), port.get(), &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    TOscEndpoint endpoint;
    std::memcpy(&endpoint.Address, found->ai_addr, sizeof endpoint.Address);
    ::freeaddrinfo(found);
    return endpoint;
}

TOscEndpoint TOscEndpoint::Loopback() {
    TOscEndpoint endpoint;
    endpoint.Address.sin_family = AF_INET;
    endpoint.Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return endpoint;
}

bool TOscEndpoint::IsLoopback() const {
    return (ntohl(Address.sin_addr.s_addr) & LoopbackMask) == LoopbackNet;
}

bool TOscEndpoint::operator==(const TOscEndpoint &other) const {
    // Compared by field, so the structure's padding and family have no say.
    return Address.sin_addr.s_addr == other.Address.sin_addr.s_addr &&
           Address.sin_port == other.Address.sin_port;
}

QString TOscEndpoint::Text() const {
    std::array<char, INET_ADDRSTRLEN> host{};
    ::inet_ntop(AF_INET, &Address.sin_addr, host.data(), host.size());
    return QStringLiteral("%1:%2").arg(QLatin1String(host.data())).arg(ntohs(Address.sin_port));
}

TOscSocket::TOscSocket(const TOscEndpoint &local) : m_socket(OpenSocket()) {
    sockaddr_in address = local.Address;
    // Port 0 lets the kernel choose a free one; Local tells which it became.
    address.sin_port = 0;
    if (::bind(m_socket, AsAddress(address), sizeof address) != 0) {
        // The error is built before the close, which may change errno. The close is needed because
        // the destructor does not run when a constructor throws.
        const std::runtime_error error =
            SystemError("No UDP socket could be bound to " + local.Text().toStdString());
        ::close(m_socket);
        throw error;
    }
}

TOscSocket::~TOscSocket() {
    ::close(m_socket);
}

TOscEndpoint TOscSocket::LocalAddressFor(const TOscEndpoint &remote) {
    if (remote.IsLoopback())
        return TOscEndpoint::Loopback();
    // Connecting a datagram socket sends nothing; it only picks the route and its address.
    const int probe = OpenSocket();
    TOscEndpoint local;
    socklen_t length = sizeof local.Address;
    const bool found = ::connect(probe, AsAddress(remote.Address), sizeof remote.Address) == 0 &&
                       ::getsockname(probe, AsAddress(local.Address), &length) == 0;
    // Kept over the close, which may overwrite it, for SystemError to report the real cause.
    const int savedErrno = errno;
    ::close(probe);
    if (!found) {
        errno = savedErrno;
        throw SystemError("No route to " + remote.Text().toStdString());
    }
    // The port belonged to the probe, which is closed by now; only the address is of use.
    local.Address.sin_port = 0;
    return local;
}

TOscEndpoint TOscSocket::Local() const {
    TOscEndpoint local;
    socklen_t length = sizeof local.Address;
    ::getsockname(m_socket, AsAddress(local.Address), &length);
    return local;
}

bool TOscSocket::Send(const TOscEndpoint &to, const QString &path,
                      const std::vector<TArgument> &arguments) {
    lo_message message = lo_message_new();
    for (const TArgument &argument : arguments) {
        if (const auto *text = std::get_if<QString>(&argument))
            lo_message_add_string(message, text->toUtf8().constData());
        else
            lo_message_add_int32(message, std::get<int>(argument));
    }
    std::size_t size = 0;
    // Given no buffer, liblo allocates one, which is freed after the sending. The message itself
    // is no longer needed once serialised.
    void *bytes = lo_message_serialise(message, path.toUtf8().constData(), nullptr, &size);
    lo_message_free(message);
    if (bytes == nullptr)
        return false;
    const ssize_t sent =
        ::sendto(m_socket, bytes, size, 0, AsAddress(to.Address), sizeof to.Address);
    std::free(bytes);
    return sent == static_cast<ssize_t>(size);
}

std::vector<TOscSocket::TMessage> TOscSocket::ReceivePending() {
    std::vector<TMessage> received;
    std::vector<char> datagram(DatagramBytes);
    for (;;) {
        TOscEndpoint source;
        socklen_t length = sizeof source.Address;
        const ssize_t size = ::recvfrom(m_socket, datagram.data(), datagram.size(), 0,
                                        AsAddress(source.Address), &length);
        // The usual way out: nothing is waiting any more. Any other receive error ends the loop
        // too, with what has been read so far.
        if (size < 0)
            return received;
        const char *path = lo_get_path(datagram.data(), size);
        int result = 0;
        lo_message message =
            path ? lo_message_deserialise(datagram.data(), static_cast<std::size_t>(size), &result)
                 : nullptr;
        // Only this datagram is skipped; those behind it are still read.
        if (message == nullptr)
            continue;
        // The path points into the datagram buffer, which the next round overwrites, so its text
        // is copied now.
        received.push_back({QString::fromUtf8(path), ArgumentTexts(message), source});
        lo_message_free(message);
    }
}

void TOscSocket::Wait(std::chrono::milliseconds timeout) const {
    // The result of poll is not passed on, and a signal can end the wait early, so callers check
    // the time and the socket themselves.
    pollfd waiting{m_socket, POLLIN, 0};
    ::poll(&waiting, 1, static_cast<int>(timeout.count()));
}
