#include "controls/FastTime.h"

#include "app/HandlerErrors.h"

#include <QCoreApplication>

#include <utility>

TFastTimer::TFastTimer(QObject *owner) : QObject(owner), m_tickType(TickEventType()) {
    m_thread = std::thread([this] { RunTimerThread(); });
}

TFastTimer::~TFastTimer() {
    SetEnabled(false);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    // No tick can be posted any more; ~QObject discards those still in the queue.
}

void TFastTimer::SetEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    ArmTimer();
}

void TFastTimer::SetInterval(std::uint16_t milliseconds) {
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    ArmTimer();
}

void TFastTimer::SetOnTimer(TNotifyEvent handler) {
    m_onTimer = std::move(handler);
    ArmTimer();
}

std::size_t TFastTimer::ArmedEvents() const {
    std::lock_guard lock(m_mutex);
    return m_deadlines.size();
}

QEvent::Type TFastTimer::TickEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool TFastTimer::event(QEvent *event) {
    if (event->type() != m_tickType)
        return QObject::event(event);
    TakeTick();
    return true;
}

// Adds one more one-shot event; one already armed is never cancelled. The thread waits for the
// exact deadline, finer than any resolution a multimedia timer would be asked for.
void TFastTimer::ArmTimer() {
    if (!m_enabled || !m_onTimer || m_interval == 0)
        return;
    const auto deadline = TClock::now() + std::chrono::milliseconds(m_interval);
    bool earliest = false;
    {
        std::lock_guard lock(m_mutex);
        earliest = m_deadlines.empty() || deadline < *m_deadlines.begin();
        m_deadlines.insert(deadline);
    }
    if (earliest)
        m_wake.notify_one();
}

void TFastTimer::TakeTick() {
    // Every tick taken leaves the queue, also one dropped while disabled, so dropped ticks
    // never use up the limit of pending ones.
    m_pendingEvents.fetch_sub(1);
    if (!m_enabled)
        return;
    m_enabled = false;
    if (!m_onTimer)
        return;
    // A copy, so that a handler may assign OnTimer while it runs.
    const TNotifyEvent handler = m_onTimer;
    try {
        handler(this);
    } catch (...) {
        m_enabled = false;
        ShowCurrentError();
    }
}

// Sleeps without a deadline while nothing is armed, so an idle timer costs nothing.
void TFastTimer::RunTimerThread() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_deadlines.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto next = *m_deadlines.begin();
        if (TClock::now() < next) {
            m_wake.wait_until(lock, next);
            continue;
        }
        m_deadlines.erase(m_deadlines.begin());
        TimerCallback();
    }
}

// Runs on the timer thread with the lock held, so the destructor never returns while a tick
// is being posted.
void TFastTimer::TimerCallback() {
    if (m_pendingEvents.load() >= MaxPendingEvents)
        return;
    // Counted before posting, so that taking the tick can never find the counter at 0.
    m_pendingEvents.fetch_add(1);
    QCoreApplication::postEvent(this, new QEvent(m_tickType));
}
