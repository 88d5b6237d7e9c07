#pragma once

#include "platform/NotifyEvent.h"

#include <QEvent>
#include <QObject>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

// Calls OnTimer once, on the GUI thread, Interval milliseconds after it was armed. Taking a
// tick switches Enabled off before OnTimer runs; a handler that wants another tick enables the
// timer again. The delay is measured on a thread of the component's own, which only posts a
// tick event to the component. The thread sleeps on a kernel timer that the arming thread
// sets, so arming never has to wake it: it wakes once per expiry.
class TFastTimer : public QObject {
    Q_OBJECT
public:
    static constexpr std::uint16_t MaxPendingEvents = 20;

    explicit TFastTimer(QObject *owner = nullptr);
    ~TFastTimer() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

    std::uint16_t Interval() const { return m_interval; }
    void SetInterval(std::uint16_t milliseconds);

    const TNotifyEvent &OnTimer() const { return m_onTimer; }
    // Every assignment arms the timer when it may start, even one of the same handler.
    void SetOnTimer(TNotifyEvent handler);

    // Ticks posted to the component and not yet taken.
    std::uint16_t PendingEvents() const { return m_pendingEvents.load(); }
    // One-shot events armed and not yet expired.
    std::size_t ArmedEvents() const;

    // The event type of a tick, registered once and shared by every fast timer.
    static QEvent::Type TickEventType();

protected:
    bool event(QEvent *event) override;

private:
    using TClock = std::chrono::steady_clock;

    void ArmTimer();
    void TakeTick();
    void RunTimerThread();
    void TimerCallback();
    // Sets the kernel timer to the earliest deadline, or stops it; with m_mutex held.
    void ProgramTimer();

    bool m_enabled = true;
    std::uint16_t m_interval = 1000;
    TNotifyEvent m_onTimer;
    std::atomic<std::uint16_t> m_pendingEvents{0};
    const QEvent::Type m_tickType;

    mutable std::mutex m_mutex;
    int m_timerFd = -1;
    std::multiset<TClock::time_point> m_deadlines;
    bool m_stopping = false;
    std::thread m_thread;
};
