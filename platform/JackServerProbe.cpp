#include "platform/JackServerProbe.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
// Where libjack of JACK 2 looks for the server's request socket:
// <server dir>/jack_<server name>_<user id>_0.
constexpr const char *ServerDirectory = "/dev/shm";
constexpr const char *DefaultServerName = "default";

std::string ServerName() {
    const char *name = std::getenv("JACK_DEFAULT_SERVER");
    return name != nullptr && *name != '\0' ? name : DefaultServerName;
}

// A socket that takes a connection has a server behind it; one that a killed server left
// refuses. The connection is closed at once: the server drops it as a client that never
// opened.
bool TakesConnection(const std::string &path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}
} // namespace

std::string TJackServerProbe::SocketPath() {
    return std::string(ServerDirectory) + "/jack_" + ServerName() + "_" +
           std::to_string(::getuid()) + "_0";
}

bool TJackServerProbe::SocketIdentity(TIdentity &identity) {
    struct stat status {};
    if (::stat(SocketPath().c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return false;
    identity = {status.st_dev, status.st_ino};
    return true;
}

bool TJackServerProbe::IsUp() const {
    TIdentity identity;
    return SocketIdentity(identity) && !(identity == m_gone) && TakesConnection(SocketPath());
}

void TJackServerProbe::MarkInUse() {
    TIdentity identity;
    m_inUse = SocketIdentity(identity) ? identity : TIdentity{};
}
