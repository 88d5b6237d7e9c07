#pragma once

#include <string>
#include <sys/types.h>

// Tells, without libjack, whether a JACK server of the name that libjack would use is up and
// is another one than the server seen last: its socket is there and takes a connection.
// libjack keeps the server it opened a client on in state of the whole process, so a client
// is only opened on a server that is up, never on one that is going away.
class TJackServerProbe {
public:
    // Whether a server is up that is not the one marked as gone.
    bool IsUp() const;
    // The server up now is the one in use; once it has stopped, IsUp is false until another
    // has taken its place.
    void MarkInUse();
    void MarkGone() { m_gone = m_inUse; }

private:
    struct TIdentity {
        dev_t Device = 0;
        ino_t Inode = 0;
        bool operator==(const TIdentity &) const = default;
    };
    // The socket of the server that libjack opens a client on: JACK_DEFAULT_SERVER's, or the
    // one named "default".
    static std::string SocketPath();
    // The server socket now; none when there is no socket.
    static bool SocketIdentity(TIdentity &identity);

    TIdentity m_inUse;
    TIdentity m_gone;
};
