#pragma once

#include "platform/EventPump.h"

#include <QObject>

#include <chrono>
#include <vector>

class QEventLoop;
class QSocketNotifier;

// Waits in a nested event loop of the GUI thread: the thread sleeps until the next event or
// the deadline, so a wait neither freezes the window nor burns a core.
class TQtEventPump : public QObject, public TEventPump {
    Q_OBJECT
public:
    explicit TQtEventPump(QObject *parent = nullptr);
    ~TQtEventPump() override;

    std::uint32_t NowMs() const override;
    void WaitUntil(std::uint32_t tick) override;
    void Wake() override;

private:
    using TClock = std::chrono::steady_clock;

    void ArmDeadline(TClock::time_point deadline);
    void DeadlineReached();

    struct TWait {
        QEventLoop *Loop;
        TClock::time_point Deadline;
        // Set when the deadline or Wake ended the wait's loop, not the application's end.
        bool Ended;
    };

    void WaitWhileQuitting(TWait &wait);

    std::vector<TWait *> m_waits;
    int m_timerFd = -1;
    QSocketNotifier *m_timerNotifier = nullptr;
};
