#pragma once

#include <QObject>

#include <array>
#include <csignal>
#include <functional>

class QSessionManager;
class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP, and the end of the desktop session, into a call of the
// quit request on the GUI thread, so that the program ends through the same path as its Quit
// command and stores everything. The signals stay caught while this object lives: one that
// comes while the program is already ending only asks again, and cannot cut the ending short.
// A signal that was ignored when the object was made stays ignored. One object at a time.
class TQuitSignals : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<int, 3> Caught{SIGINT, SIGTERM, SIGHUP};

    explicit TQuitSignals(std::function<void()> quitRequest, QObject *parent = nullptr);
    ~TQuitSignals() override;
    TQuitSignals(const TQuitSignals &) = delete;
    TQuitSignals &operator=(const TQuitSignals &) = delete;

    // The last signal that asked to quit; 0 before any did.
    int ReceivedSignal() const { return m_received; }

private:
    void SignalsArrived();
    void SessionEnding(QSessionManager &manager);
    void Request();

    std::function<void()> m_quitRequest;
    std::array<int, 2> m_sockets{-1, -1};
    std::array<struct sigaction, Caught.size()> m_previous{};
    QSocketNotifier *m_notifier = nullptr;
    int m_received = 0;
};
