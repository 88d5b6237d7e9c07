#pragma once

#include <QString>
#include <QStringList>

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Harness {

// One MIDI event as a client of our own saw it on its port.
struct TJackEvent {
    // The bytes; the pieces of a system-exclusive message that came in several events are
    // joined into one.
    std::vector<std::uint8_t> Bytes;
    // The absolute frame (cycle start + offset) of the event, of its last piece for a joined one.
    jack_nframes_t Frame = 0;
    // How many events it came in.
    int Pieces = 1;
};

// A receiving JACK client on libjack with one MIDI input port, "<name>:in".
class TJackReceiver {
public:
    explicit TJackReceiver(const QString &name);
    ~TJackReceiver();
    TJackReceiver(const TJackReceiver &) = delete;
    TJackReceiver &operator=(const TJackReceiver &) = delete;

    bool IsOpen() const { return m_client != nullptr; }
    QString Port() const { return m_port; }
    // How many ports its port is connected to.
    int Connections() const { return jack_port_connected(m_input); }
    std::vector<TJackEvent> Events() const;
    // Every event as "B2 06 45".
    QStringList Messages() const;
    void Clear();

private:
    static int Process(jack_nframes_t frames, void *self);

    jack_client_t *m_client = nullptr;
    jack_port_t *m_input = nullptr;
    QString m_port;
    // The process thread appends under the lock; the test only reads what is complete.
    mutable std::mutex m_mutex;
    std::vector<TJackEvent> m_events;
    TJackEvent m_joining;
    bool m_inSysEx = false;
};

// A sending JACK client on libjack with one MIDI output port, "<name>:out". Each event is
// written in the next cycle at the offset given.
class TJackSender {
public:
    explicit TJackSender(const QString &name);
    ~TJackSender();
    TJackSender(const TJackSender &) = delete;
    TJackSender &operator=(const TJackSender &) = delete;

    bool IsOpen() const { return m_client != nullptr; }
    QString Port() const { return m_port; }
    int Connections() const { return jack_port_connected(m_output); }
    // The events go out in one cycle, each at its offset (ascending); returns that cycle's
    // start frame once it has gone, or 0 when it could not be sent.
    jack_nframes_t
    SendInOneCycle(const std::vector<std::pair<jack_nframes_t, std::vector<std::uint8_t>>> &events);

private:
    static int Process(jack_nframes_t frames, void *self);

    jack_client_t *m_client = nullptr;
    jack_port_t *m_output = nullptr;
    QString m_port;
    std::mutex m_mutex;
    // Set by the test, taken by the process thread under a try-lock.
    std::vector<std::pair<jack_nframes_t, std::vector<std::uint8_t>>> m_pending;
    bool m_hasPending = false;
    std::atomic<jack_nframes_t> m_sentAt{0};
};

// A JACK server with the dummy driver of a test's own, so that stopping it disturbs no other
// test. The server's name is set as JACK_DEFAULT_SERVER while it lives.
class TPrivateJackServer {
public:
    TPrivateJackServer(const QString &name, int period);
    ~TPrivateJackServer();
    TPrivateJackServer(const TPrivateJackServer &) = delete;
    TPrivateJackServer &operator=(const TPrivateJackServer &) = delete;

    // Starts it and waits until it runs.
    bool Start();
    void Pause();
    void Resume();
    // Ends it, also while it is paused.
    void Kill();

private:
    QString LogPath() const;

    QString m_name;
    int m_period;
    qint64 m_pid = 0;
    QByteArray m_previousServer;
};

} // namespace Harness
