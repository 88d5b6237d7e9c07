#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace Harness {

// A keyboard or synthesiser on the JACK server in a process of its own (the test program
// pultrion_jack_midi_peer), with the ports "<client>:in" and "<client>:out".
class TJackPeerProcess {
public:
    explicit TJackPeerProcess(const QString &name);
    ~TJackPeerProcess();
    TJackPeerProcess(const TJackPeerProcess &) = delete;
    TJackPeerProcess &operator=(const TJackPeerProcess &) = delete;

    // Whether it runs and its client is active.
    bool IsReady() const { return !m_client.isEmpty(); }
    QString InPort() const { return m_client + QStringLiteral(":in"); }
    QString OutPort() const { return m_client + QStringLiteral(":out"); }

    // Plays one message ("90 40 64") on its output in its next cycle.
    void Play(const QString &message);
    // Every message that reached its input so far, as "B2 06 45".
    QStringList Received();
    void Clear();

private:
    void ReadLines();

    QProcess m_process;
    QString m_client;
    QByteArray m_partial;
    QStringList m_received;
};

} // namespace Harness
