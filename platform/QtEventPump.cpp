#include "platform/QtEventPump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <thread>

TQtEventPump::TQtEventPump(QObject *parent) : QObject(parent) {
#ifdef Q_OS_LINUX
    // Qt's timers have whole-millisecond intervals; a timerfd wakes at the exact deadline, so a
    // 1 ms pause is not rounded up to 2 ms.
    m_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd >= 0) {
        m_timerNotifier = new QSocketNotifier(m_timerFd, QSocketNotifier::Read, this);
        connect(m_timerNotifier, &QSocketNotifier::activated, this, &TQtEventPump::DeadlineReached);
    }
#endif
}

TQtEventPump::~TQtEventPump() {
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0) {
        delete m_timerNotifier;
        ::close(m_timerFd);
    }
#endif
}

std::uint32_t TQtEventPump::NowMs() const {
    const auto sinceEpoch = TClock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

void TQtEventPump::WaitUntil(std::uint32_t tick) {
    const auto remaining = static_cast<std::int32_t>(tick - NowMs());
    if (remaining <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // The tick counter reaches tick at the start of that millisecond of the steady clock.
    const auto nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now().time_since_epoch());
    const TClock::time_point deadline{nowMs + std::chrono::milliseconds(remaining)};

    QEventLoop loop;
    TWait wait{&loop, deadline, false};
    m_waits.push_back(&wait);
    ArmDeadline(deadline);
    loop.exec();
    if (!wait.Ended)
        WaitWhileQuitting(wait);
    m_waits.pop_back();
    if (!m_waits.empty())
        ArmDeadline(m_waits.back()->Deadline);
}

void TQtEventPump::WaitWhileQuitting(TWait &wait) {
    // Once the application has been told to quit, every event loop returns at once. A send
    // that is still under way then waits out its pause or its completion report by sleeping a
    // millisecond at a time between the events, rather than spinning a core.
    while (!wait.Ended && TClock::now() < wait.Deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (wait.Ended)
            break;
        std::this_thread::sleep_for(std::min<TClock::duration>(std::chrono::milliseconds(1),
                                                               wait.Deadline - TClock::now()));
    }
}

void TQtEventPump::ArmDeadline(TClock::time_point deadline) {
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0) {
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch())
                .count();
        itimerspec expiry{};
        expiry.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        expiry.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        if (expiry.it_value.tv_sec == 0 && expiry.it_value.tv_nsec == 0)
            expiry.it_value.tv_nsec = 1;
        timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &expiry, nullptr);
        return;
    }
#endif
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
    QTimer::singleShot(std::max(wait, std::chrono::milliseconds(0)), Qt::PreciseTimer, this,
                       &TQtEventPump::DeadlineReached);
}

void TQtEventPump::DeadlineReached() {
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0) {
        std::uint64_t expirations = 0;
        [[maybe_unused]] const auto bytes = ::read(m_timerFd, &expirations, sizeof expirations);
    }
#endif
    if (!m_waits.empty() && TClock::now() >= m_waits.back()->Deadline) {
        m_waits.back()->Ended = true;
        m_waits.back()->Loop->quit();
    }
}

void TQtEventPump::Wake() {
    for (TWait *wait : m_waits) {
        wait->Ended = true;
        wait->Loop->quit();
    }
}
