#include "controls/FastTime.h"

#include "platform/HandlerErrors.h"

#include <QCoreApplication>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace {
timespec AsTimespec(std::chrono::steady_clock::time_point time) {
    const auto since =
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    return timespec{static_cast<time_t>(seconds.count()),
                    static_cast<long>((since - seconds).count())};
}
} // namespace

TFastTimer::TFastTimer(QObject *owner) : QObject(owner), m_tickType(TickEventType()) {
    // The steady clock is the monotonic clock, which the kernel timer runs on.
    m_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (m_timerFd < 0)
        throw std::runtime_error(std::string("The fast timer cannot be created: ") +
                                 std::strerror(errno));
    m_thread = std::thread([this] { RunTimerThread(); });
}

TFastTimer::~TFastTimer() {
    SetEnabled(false);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Expires at once and so ends the thread's wait.
        const itimerspec now{{0, 0}, {0, 1}};
        timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &now, nullptr);
    }
    m_thread.join();
    close(m_timerFd);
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
    std::lock_guard lock(m_mutex);
    const bool earliest = m_deadlines.empty() || deadline < *m_deadlines.begin();
    m_deadlines.insert(deadline);
    if (earliest)
        ProgramTimer();
}

void TFastTimer::ProgramTimer() {
    itimerspec setting{};
    if (!m_deadlines.empty())
        setting.it_value = AsTimespec(*m_deadlines.begin());
    timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &setting, nullptr);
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

// Sleeps on the kernel timer, which runs only while something is armed, so an idle timer costs
// nothing.
void TFastTimer::RunTimerThread() {
    for (;;) {
        std::uint64_t expirations = 0;
        if (read(m_timerFd, &expirations, sizeof expirations) < 0 && errno != EINTR)
            return;
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        const auto now = TClock::now();
        while (!m_deadlines.empty() && *m_deadlines.begin() <= now) {
            m_deadlines.erase(m_deadlines.begin());
            TimerCallback();
        }
        ProgramTimer();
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
