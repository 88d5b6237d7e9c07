#pragma once

#include <QString>
#include <QStringList>

#include <netinet/in.h>

#include <chrono>
#include <optional>
#include <variant>
#include <vector>

// An IPv4 address and UDP port.
struct TOscEndpoint {
    sockaddr_in Address{};

    // The endpoint of an OSC URL over UDP ("osc.udp://host:port/"), the host resolved; nothing
    // when the URL is none or the host has no IPv4 address.
    static std::optional<TOscEndpoint> FromUrl(const QString &url);
    static TOscEndpoint Loopback();

    bool IsLoopback() const;
    bool operator==(const TOscEndpoint &other) const;
    QString Text() const;
};

// OSC messages over a UDP socket bound to one address, read and written with liblo. The
// socket never blocks; Wait waits for a datagram with a deadline.
class TOscSocket {
public:
    using TArgument = std::variant<QString, int>;
    struct TMessage {
        QString Path;
        // Strings as they are, integers in decimal, other types as "?" and their tag.
        QStringList Arguments;
        TOscEndpoint Source;
    };

    // Bound to the local address (any free port). Throws std::runtime_error when that failed.
    explicit TOscSocket(const TOscEndpoint &local);
    ~TOscSocket();
    TOscSocket(const TOscSocket &) = delete;
    TOscSocket &operator=(const TOscSocket &) = delete;

    // The local address from which the endpoint is reached: loopback for loopback, else the
    // address of the interface that the route to it goes through. Throws std::runtime_error
    // when there is no route.
    static TOscEndpoint LocalAddressFor(const TOscEndpoint &remote);

    int Descriptor() const { return m_socket; }
    TOscEndpoint Local() const;

    // False when the message could not be sent.
    bool Send(const TOscEndpoint &to, const QString &path,
              const std::vector<TArgument> &arguments = {});
    // The messages waiting now; datagrams that are no OSC message are dropped.
    std::vector<TMessage> ReceivePending();
    // Until a datagram is waiting or the timeout has passed.
    void Wait(std::chrono::milliseconds timeout) const;

private:
    int m_socket = -1;
};
