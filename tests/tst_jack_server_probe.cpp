#include "harness/TestMain.h"
#include "platform/JackServerProbe.h"

#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

// The probe on sockets of its own where a JACK server of a made-up name would have its socket:
// no JACK server is involved.
namespace {

std::string ServerName() {
    return "pultrion-probe-" + std::to_string(::getpid());
}

std::string SocketPath() {
    return "/dev/shm/jack_" + ServerName() + "_" + std::to_string(::getuid()) + "_0";
}

// A socket at the server's place, listening or, once closed, left behind as a server that was
// killed leaves it.
class TServerSocket {
public:
    TServerSocket() {
        ::unlink(SocketPath().c_str());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, SocketPath().c_str(), sizeof address.sun_path - 1);
        m_listening =
            m_fd >= 0 &&
            ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
            ::listen(m_fd, 1) == 0;
    }
    ~TServerSocket() {
        StopListening();
        ::unlink(SocketPath().c_str());
    }
    TServerSocket(const TServerSocket &) = delete;
    TServerSocket &operator=(const TServerSocket &) = delete;

    bool IsListening() const { return m_listening; }
    void StopListening() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_listening = false;
};

} // namespace

class TstJackServerProbe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("JACK_DEFAULT_SERVER", QByteArray::fromStdString(ServerName())); }
    void serverIsUpOnlyWhileItsSocketTakesConnections();
    void serverThatStoppedIsNotUpUntilAnotherTakesItsPlace();
};

void TstJackServerProbe::serverIsUpOnlyWhileItsSocketTakesConnections() {
    TJackServerProbe probe;
    QVERIFY(!probe.IsUp());
    auto server = std::make_unique<TServerSocket>();
    QVERIFY(server->IsListening());
    QVERIFY(probe.IsUp());
    // Killed: the socket is left behind and refuses.
    server->StopListening();
    QVERIFY(!probe.IsUp());
    server.reset();
    QVERIFY(!probe.IsUp());
}

// A server going away may still take connections for a while: the one in use does not count
// once it has stopped, whatever its socket does; a new server has a socket of its own.
void TstJackServerProbe::serverThatStoppedIsNotUpUntilAnotherTakesItsPlace() {
    TJackServerProbe probe;
    auto server = std::make_unique<TServerSocket>();
    QVERIFY(probe.IsUp());
    probe.MarkInUse();
    probe.MarkGone();
    QVERIFY(!probe.IsUp());
    server.reset();
    QVERIFY(!probe.IsUp());
    server = std::make_unique<TServerSocket>();
    QVERIFY(server->IsListening());
    QVERIFY(probe.IsUp());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstJackServerProbe>(argc, argv);
}

#include "tst_jack_server_probe.moc"
