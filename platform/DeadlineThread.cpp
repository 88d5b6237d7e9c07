/*
 * Hands one call at a time to a worker thread through a state block that both sides share. Run
 * stores the call and sets Pending; Serve clears it, runs the call without the mutex and sets Done
 * along with any exception; Run then returns or rethrows. The destructor sets Quit and joins the
 * worker, or detaches it once a deadline has been missed.
 */
#include "platform/DeadlineThread.h"

#include <condition_variable>
#include <exception>
#include <mutex>

#include <pthread.h>
#include <sched.h>

// The worker holds its own reference, so after a detach it still finds its mutex and flags when
// the object is gone.
struct TDeadlineThread::TShared {
    std::mutex Mutex;
    std::condition_variable Wake;
    std::function<void()> Call;
    std::exception_ptr Error;
    bool Pending = false;
    bool Done = false;
    bool Quit = false;
};

TDeadlineThread::TDeadlineThread()
    : m_shared(std::make_shared<TShared>()), m_thread([shared = m_shared] { Serve(shared); }) {}

TDeadlineThread::~TDeadlineThread() {
    {
        const std::lock_guard lock(m_shared->Mutex);
        m_shared->Quit = true;
    }
    m_shared->Wake.notify_all();
    if (m_givenUp)
        m_thread.detach();
    else
        m_thread.join();
}

bool TDeadlineThread::Run(std::function<void()> call, std::chrono::milliseconds deadline) {
    if (m_givenUp)
        return false;
    std::unique_lock lock(m_shared->Mutex);
    m_shared->Call = std::move(call);
    m_shared->Error = nullptr;
    m_shared->Done = false;
    m_shared->Pending = true;
    m_shared->Wake.notify_all();
    if (!m_shared->Wake.wait_for(lock, deadline, [this] { return m_shared->Done; })) {
        m_givenUp = true;
        // The call may be spinning; from now on it gets only time that nothing else wants.
        const sched_param idle{};
        pthread_setschedparam(m_thread.native_handle(), SCHED_IDLE, &idle);
        return false;
    }
    if (m_shared->Error)
        std::rethrow_exception(m_shared->Error);
    return true;
}

void TDeadlineThread::Serve(const std::shared_ptr<TShared> &shared) {
    std::unique_lock lock(shared->Mutex);
    for (;;) {
        shared->Wake.wait(lock, [&] { return shared->Pending || shared->Quit; });
        if (shared->Quit)
            return;
        shared->Pending = false;
        // Released during the call, because Run must take the mutex again to come back at its
        // deadline.
        lock.unlock();
        std::exception_ptr error;
        try {
            shared->Call();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        shared->Error = error;
        shared->Done = true;
        shared->Wake.notify_all();
    }
}
