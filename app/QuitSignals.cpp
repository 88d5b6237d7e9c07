#include "app/QuitSignals.h"

#include "platform/HandlerErrors.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A signal handler can reach nothing but static storage; it only writes a byte here.
std::atomic<int> signalSocket{-1};
// An atomic built on a lock could deadlock if the signal interrupted the thread that holds it.
static_assert(std::atomic<int>::is_always_lock_free);

void SignalCaught(int signal) {
    const int savedErrno = errno;
    const int socket = signalSocket.load();
    if (socket >= 0) {
        // Every caught signal's number fits in a byte.
        const auto byte = static_cast<unsigned char>(signal);
        // A full socket already holds a request that is waiting to be handled.
        [[maybe_unused]] const auto written = ::write(socket, &byte, 1);
    }
    errno = savedErrno;
}

void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}
} // namespace

TQuitSignals::TQuitSignals(std::function<void()> quitRequest, QObject *parent)
    : QObject(parent), m_quitRequest(std::move(quitRequest)) {
    if (signalSocket.load() >= 0)
        throw std::logic_error("Signals are already caught");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sockets.data()) != 0)
        throw std::runtime_error("Cannot create the signal socket: " +
                                 std::string(std::strerror(errno)));
    SetNonBlocking(m_sockets[0]);
    SetNonBlocking(m_sockets[1]);
    signalSocket.store(m_sockets[0]);

    m_notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TQuitSignals::SignalsArrived);

    struct sigaction action {};
    action.sa_handler = SignalCaught;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Caught.size(); ++i) {
        ::sigaction(Caught[i], nullptr, &m_previous[i]);
        // A signal that the caller set to be ignored (a shell's background job, nohup) is
        // meant to reach no one.
        if (m_previous[i].sa_handler != SIG_IGN)
            ::sigaction(Caught[i], &action, nullptr);
    }

    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, &TQuitSignals::SessionEnding);
}

TQuitSignals::~TQuitSignals() {
    for (std::size_t i = 0; i < Caught.size(); ++i)
        ::sigaction(Caught[i], &m_previous[i], nullptr);
    signalSocket.store(-1);
    m_notifier->setEnabled(false);
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
}

void TQuitSignals::SignalsArrived() {
    unsigned char bytes[64];
    for (ssize_t got = 0; (got = ::read(m_sockets[1], bytes, sizeof bytes)) > 0;)
        m_received = bytes[got - 1];
    Request();
}

void TQuitSignals::SessionEnding(QSessionManager &) {
    Request();
}

void TQuitSignals::Request() {
    RunHandler([this] {
        if (m_quitRequest)
            m_quitRequest();
    });
}
