#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace Harness {

// A receiver or a sender on the JACK server in a process of its own (tests/peers), as a
// synthesiser or a keyboard is in a rig.
class TJackPeer {
public:
    enum class TKind { Receiver, Sender };

    // Starts the peer with a client of that name and waits until its port is there; IsOpen
    // tells whether it came up.
    TJackPeer(TKind kind, const QString &name);
    ~TJackPeer();
    TJackPeer(const TJackPeer &) = delete;
    TJackPeer &operator=(const TJackPeer &) = delete;

    bool IsOpen() const { return !m_port.isEmpty(); }
    // The port's full name, "<client>:in" or "<client>:out".
    QString Port() const { return m_port; }
    // What a receiver has written so far: every message as "B2 06 45".
    QStringList Messages();
    // Sends the messages ("90 40 64"), each one event; true once all of them have left.
    bool Send(const QStringList &messages);
    // Closes the client the normal way and waits for the process to end; true when it ended
    // with 0.
    bool Close();
    // Ends the process with SIGKILL, as a crash does.
    void Kill();

private:
    void ReadOutput();

    QProcess m_process;
    QString m_port;
    QByteArray m_pending;
    QStringList m_lines;
};

} // namespace Harness
