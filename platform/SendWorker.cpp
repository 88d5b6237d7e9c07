/*
 * Sends messages on a thread of its own, so that a send that hangs holds up the caller for a
 * limited time only. Post appends to a shared byte queue; the worker swaps the whole queue out and
 * sends its messages in order without holding the mutex. Errors travel back through the shared
 * state until ThrowIfFailed fetches them. A send or a wait that outlasts the deadline makes the
 * object give up for good, after which Post and Flush return false.
 */
#include "platform/SendWorker.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace {
using TClock = std::chrono::steady_clock;

// Each queued message is its length followed by its bytes.
using TLength = std::uint32_t;

std::int64_t Ticks(TClock::time_point time) {
    return time.time_since_epoch().count();
}
} // namespace

// Owned jointly by the object and its thread, so a detached worker still has valid state after the
// object is gone.
struct TSendWorker::TShared {
    TShared(TSend send, std::size_t capacity) : Send(std::move(send)), Capacity(capacity) {}

    TSend Send;
    const std::size_t Capacity;
    std::mutex Mutex;
    // The worker waits on Posted; posters and Flush wait on Taken.
    std::condition_variable Posted;
    std::condition_variable Taken;
    std::vector<std::uint8_t> Queue;
    bool Sending = false;
    bool Waiting = false;
    bool Quit = false;
    std::exception_ptr Error;
    // Set once the worker is given up: a stuck send that returns after all sends nothing more.
    std::atomic<bool> Abandoned{false};
    // When the send under way began, in clock ticks; 0 while none is.
    std::atomic<std::int64_t> SendingSince{0};
};

TSendWorker::TSendWorker(TSend send, std::size_t capacity, std::chrono::milliseconds deadline)
    : m_shared(std::make_shared<TShared>(std::move(send), capacity)),
      m_thread([shared = m_shared] { Serve(shared); }), m_deadline(deadline) {}

// A drained worker is idle and ends promptly once it sees Quit, so joining is quick. After giving
// up, a join could block on the stuck send, hence the detach.
TSendWorker::~TSendWorker() {
    const bool drained = Flush();
    {
        const std::lock_guard lock(m_shared->Mutex);
        m_shared->Quit = true;
    }
    m_shared->Posted.notify_one();
    if (drained)
        m_thread.join();
    else
        m_thread.detach();
}

bool TSendWorker::GivenUp() {
    if (m_givenUp)
        return true;
    // Read once, because the worker may reset it to 0 between the test and the subtraction.
    const std::int64_t since = m_shared->SendingSince.load();
    if (since != 0 && TClock::now() - TClock::time_point(TClock::duration(since)) > m_deadline)
        GiveUp();
    return m_givenUp;
}

void TSendWorker::GiveUp() {
    m_givenUp = true;
    m_shared->Abandoned = true;
    // The send may be spinning; from now on it gets only time that nothing else wants.
    const sched_param idle{};
    pthread_setschedparam(m_thread.native_handle(), SCHED_IDLE, &idle);
}

bool TSendWorker::Post(std::span<const std::uint8_t> message) {
    if (GivenUp())
        return false;
    const std::size_t size = sizeof(TLength) + message.size();
    std::unique_lock lock(m_shared->Mutex);
    const auto hasRoom = [&] {
        // An empty queue takes a message of any size; otherwise one larger than the capacity could
        // never be posted.
        return m_shared->Queue.empty() || m_shared->Queue.size() + size <= m_shared->Capacity;
    };
    if (!hasRoom()) {
        // The worker may be asleep over a queue less than half full; without this wake nobody
        // would make room and the wait would run into the deadline.
        WakeLocked(lock);
        lock.lock();
        if (!m_shared->Taken.wait_for(lock, m_deadline, hasRoom)) {
            GiveUp();
            return false;
        }
    }
    const auto length = static_cast<TLength>(message.size());
    const std::size_t at = m_shared->Queue.size();
    m_shared->Queue.resize(at + size);
    std::memcpy(m_shared->Queue.data() + at, &length, sizeof length);
    std::memcpy(m_shared->Queue.data() + at + sizeof length, message.data(), message.size());
    // Small messages gather until Wake, Flush or a half-full queue rouses an idle worker. With a
    // capacity of 1024, three-byte messages take 7 bytes each, so the 74th, reaching 518, does it.
    if (m_shared->Queue.size() >= m_shared->Capacity / 2)
        WakeLocked(lock);
    return true;
}

void TSendWorker::Wake() {
    std::unique_lock lock(m_shared->Mutex);
    WakeLocked(lock);
}

// Expects the lock held and returns with it released, so callers that go on must lock again.
// Clearing Waiting here spares further notifications until the worker sleeps again.
void TSendWorker::WakeLocked(std::unique_lock<std::mutex> &lock) {
    const bool wake = m_shared->Waiting && !m_shared->Queue.empty();
    if (wake)
        m_shared->Waiting = false;
    lock.unlock();
    if (wake)
        m_shared->Posted.notify_one();
}

bool TSendWorker::Flush() {
    if (GivenUp())
        return false;
    std::unique_lock lock(m_shared->Mutex);
    WakeLocked(lock);
    lock.lock();
    // An empty queue is not enough, as the swapped-out batch may still be going out. The whole
    // backlog shares one deadline.
    if (!m_shared->Taken.wait_for(lock, m_deadline,
                                  [&] { return m_shared->Queue.empty() && !m_shared->Sending; })) {
        GiveUp();
        return false;
    }
    return true;
}

void TSendWorker::ThrowIfFailed() {
    std::exception_ptr error;
    {
        const std::lock_guard lock(m_shared->Mutex);
        // Taking the error out means that it is thrown once.
        error = std::exchange(m_shared->Error, nullptr);
    }
    if (error)
        std::rethrow_exception(error);
}

void TSendWorker::Serve(const std::shared_ptr<TShared> &shared) {
    std::vector<std::uint8_t> batch;
    std::unique_lock lock(shared->Mutex);
    for (;;) {
        while (shared->Queue.empty() && !shared->Quit) {
            shared->Waiting = true;
            shared->Posted.wait(lock);
        }
        shared->Waiting = false;
        // Quit alone does not end the loop while messages are queued; Abandoned does, and drops
        // them.
        if (shared->Queue.empty() || shared->Abandoned)
            return;
        // The two buffers change places, so neither side allocates once both have grown.
        batch.swap(shared->Queue);
        shared->Sending = true;
        lock.unlock();
        // The queue is empty again, so blocked posters can go on while this batch is being sent.
        shared->Taken.notify_all();
        std::exception_ptr error;
        for (std::size_t at = 0; at < batch.size() && !shared->Abandoned;) {
            TLength length = 0;
            std::memcpy(&length, batch.data() + at, sizeof length);
            at += sizeof length;
            shared->SendingSince.store(Ticks(TClock::now()));
            try {
                shared->Send(std::span(batch).subspan(at, length));
            } catch (...) {
                // A failed message does not stop the rest of the batch; the first error is the one
                // kept.
                if (!error)
                    error = std::current_exception();
            }
            shared->SendingSince.store(0);
            at += length;
        }
        // Must be empty before the next swap, or the messages already sent would land in the queue
        // again.
        batch.clear();
        lock.lock();
        shared->Sending = false;
        if (error && !shared->Error)
            shared->Error = error;
        shared->Taken.notify_all();
    }
}
