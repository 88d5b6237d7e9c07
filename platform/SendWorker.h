#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

// Hands messages, in order, to a send function that runs on a thread of its own, so that a
// send that never returns cannot freeze the caller. Posting neither waits for the send nor, as
// a rule, wakes the worker: the poster calls Wake once it has posted what it has for now, and
// the worker takes all of it in one go. A burst of messages so costs one wake-up, not one per
// message.
//
// A send that has not returned within the deadline gives the worker up: nothing more is sent,
// and at destruction the thread is left to itself together with the send function, which
// therefore must own everything it uses.
class TSendWorker {
public:
    using TSend = std::function<void(std::span<const std::uint8_t>)>;

    // At most capacity bytes wait to be sent; a longer message waits alone.
    TSendWorker(TSend send, std::size_t capacity, std::chrono::milliseconds deadline);
    ~TSendWorker();
    TSendWorker(const TSendWorker &) = delete;
    TSendWorker &operator=(const TSendWorker &) = delete;

    // Queues a copy of the message, waiting up to the deadline for room. The worker is woken
    // at once only when the queue is half full. False once the worker has been given up.
    bool Post(std::span<const std::uint8_t> message);
    // Lets the worker send what has been posted.
    void Wake();
    // Waits until everything posted has been handed to the send function; false when that
    // did not happen within the deadline (the worker is given up then).
    bool Flush();
    // Rethrows, once, the first exception that the send function threw since the last call.
    void ThrowIfFailed();
    // Whether a send has missed its deadline; true for good from then on.
    bool GivenUp();

private:
    struct TShared;
    static void Serve(const std::shared_ptr<TShared> &shared);
    void GiveUp();
    // Wakes the worker if it waits and something is queued; returns with the lock released.
    void WakeLocked(std::unique_lock<std::mutex> &lock);

    std::shared_ptr<TShared> m_shared;
    std::thread m_thread;
    std::chrono::milliseconds m_deadline;
    bool m_givenUp = false;
};
