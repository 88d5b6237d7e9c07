#pragma once

#include "module/EventPump.h"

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

    std::vector<QEventLoop *> m_loops;
    std::vector<TClock::time_point> m_deadlines;
    int m_timerFd = -1;
    QSocketNotifier *m_timerNotifier = nullptr;
};
