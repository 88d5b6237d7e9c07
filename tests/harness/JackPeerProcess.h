#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace Harness {

// A JACK client of our own in a process of its own (tests/peers/JackMidiPeer.cpp), as a
// synthesiser or a keyboard is in a rig: a receiver with the port "<client>:in" that keeps
// every message that arrives, or a sender with the port "<client>:out". The client takes the
// exact name given. The process is ended when the object goes.
class TJackPeerProcess {
public:
    enum class TRole { Receiver, Sender };

    // Starts the peer and waits until its port is there; IsReady tells whether it is. A
    // physical port is marked as the port of a MIDI interface is.
    TJackPeerProcess(TRole role, const QString &client, bool physical = false);
    ~TJackPeerProcess();
    TJackPeerProcess(const TJackPeerProcess &) = delete;
    TJackPeerProcess &operator=(const TJackPeerProcess &) = delete;

    bool IsReady() const { return !m_port.isEmpty(); }
    QString Port() const { return m_port; }
    // What the peer has told so far: every message that arrived as "B2 06 45", and the number of
    // connections of its port as it last told it.
    QStringList Messages();
    // The frame at which each of those messages arrived.
    std::vector<std::uint32_t> Frames();
    int Connections();
    void Clear();
    // Whether it has told that it lost messages.
    bool Lost();

    // A sender plays the message in one cycle of its own; false when it was not played.
    bool Send(const std::vector<std::uint8_t> &message);
    // Plays each message ("90 40 64") so, one after the other; false when one was not played.
    bool Send(const QStringList &messages);
    // Gives its port the JACK pretty name, or with an empty name takes it back; false when the
    // server did not take it.
    bool SetPrettyName(const QString &name);

    // Closes its client the normal way (SIGTERM) and waits for its end, or kills it (SIGKILL).
    // Quit is true when the peer ended by itself with exit code 0.
    bool Quit();
    void Kill();

private:
    void ReadOutput();
    // A message line: "@FRAME" and its hexadecimal pairs.
    void AddMessage(const QString &line);

    QProcess m_process;
    QString m_port;
    QByteArray m_partial;
    QStringList m_messages;
    std::vector<std::uint32_t> m_frames;
    int m_connections = 0;
    int m_sent = 0;
    int m_named = 0;
    bool m_lost = false;
};

} // namespace Harness
