/*
 * Turns a write to an eventfd into a call of the handler in the event loop of the thread that owns
 * the object. Raise adds one to the descriptor's counter, the notifier finds it readable, and
 * Activated reads the counter back to zero before it calls the handler.
 */
#include "platform/CrossThreadSignal.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

TCrossThreadSignal::TCrossThreadSignal(std::function<void()> handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)) {
    m_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_fd < 0)
        throw std::runtime_error(std::string("Cannot create the MIDI input wake-up: ") +
                                 std::strerror(errno));
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TCrossThreadSignal::Activated);
}

TCrossThreadSignal::~TCrossThreadSignal() {
    m_notifier->setEnabled(false);
    ::close(m_fd);
}

void TCrossThreadSignal::Raise() noexcept {
    const std::uint64_t one = 1;
    // A full counter (never in practice) or an interrupted write still leaves it readable.
    [[maybe_unused]] const auto written = ::write(m_fd, &one, sizeof one);
}

void TCrossThreadSignal::Activated() {
    std::uint64_t count = 0;
    // Read before the handler runs: a raise that comes during the handler makes the descriptor
    // readable again and brings another call.
    [[maybe_unused]] const auto read = ::read(m_fd, &count, sizeof count);
    if (m_handler)
        m_handler();
}
