/*
 * Keeps messages in one queue, which the worker thread in Run empties from the front as they fall
 * due. Post can bypass the queue and send on the caller's thread, and m_sending keeps the two
 * threads from sending at the same time. The mutex guards all the shared state but is let go
 * during the send itself; m_changed tells the worker and Drain of every change that matters to
 * them.
 */
#include "platform/TimedSender.h"

#include <iterator>

TTimedSender::TTimedSender(TSend send) : m_send(std::move(send)), m_thread([this] { Run(); }) {}

TTimedSender::~TTimedSender() {
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_queue.clear();
    }
    m_changed.notify_all();
    m_thread.join();
}

bool TTimedSender::Post(std::span<const std::uint8_t> message, TClock::time_point due,
                        bool continuesGroup) {
    std::unique_lock lock(m_mutex);
    TMessage entry{{message.begin(), message.end()}, due, continuesGroup};
    // All three conditions are needed: sending here past a queued message or one under way would
    // break the order.
    if (m_queue.empty() && !m_sending && due <= TClock::now()) {
        SendUnlocked(lock, entry);
        return true;
    }
    m_queue.push_back(std::move(entry));
    lock.unlock();
    m_changed.notify_all();
    return false;
}

void TTimedSender::EndGroup() {
    const std::lock_guard lock(m_mutex);
    if (m_queue.empty())
        m_groupUnderWay = false;
    else
        m_queue.back().ContinuesGroup = false;
}

void TTimedSender::PostAtOnce(std::span<const std::uint8_t> message) {
    {
        const std::lock_guard lock(m_mutex);
        // The rest of a group under way goes first, up to and with its last message.
        auto at = AfterGroupUnderWay();
        // Steps over earlier messages posted at once, so that these keep their own order.
        while (at != m_queue.end() && at->AtOnce)
            ++at;
        m_queue.insert(at, TMessage{{message.begin(), message.end()}, TClock::now(), false, true});
    }
    m_changed.notify_all();
}

std::uint64_t TTimedSender::MessagesOut() const {
    const std::lock_guard lock(m_mutex);
    return m_out;
}

void TTimedSender::DropWaiting() {
    {
        const std::lock_guard lock(m_mutex);
        const auto kept = AfterGroupUnderWay();
        // Dropped messages count as out: with five queued, of which two finish the group under
        // way, the count rises by three.
        m_out += static_cast<std::uint64_t>(m_queue.end() - kept);
        m_queue.erase(kept, m_queue.end());
    }
    m_changed.notify_all();
}

bool TTimedSender::IsIdle() const {
    const std::lock_guard lock(m_mutex);
    return m_queue.empty() && !m_sending;
}

bool TTimedSender::Drain(std::chrono::milliseconds deadline) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [this] { return m_queue.empty() && !m_sending; });
}

std::deque<TTimedSender::TMessage>::iterator TTimedSender::AfterGroupUnderWay() {
    auto at = m_queue.begin();
    if (!m_groupUnderWay)
        return at;
    // With the flags true, true, false at the front, the loop stops at the third message, which
    // ends the group, and the fourth is returned. If the end of the group is not queued yet, the
    // result is the queue's end.
    while (at != m_queue.end() && at->ContinuesGroup)
        ++at;
    return at == m_queue.end() ? at : std::next(at);
}

void TTimedSender::SendUnlocked(std::unique_lock<std::mutex> &lock, const TMessage &message) {
    m_sending = true;
    // Set before the lock is let go, so that a PostAtOnce during the send already respects the
    // group.
    m_groupUnderWay = message.ContinuesGroup;
    lock.unlock();
    m_send(message.Bytes);
    lock.lock();
    ++m_out;
    m_sending = false;
    m_changed.notify_all();
}

void TTimedSender::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        // m_sending can only be set here by a Post sending on its caller's thread; the worker
        // waits for it to finish.
        if (m_queue.empty() || m_sending) {
            m_changed.wait(lock);
            continue;
        }
        // Looked at again after every wake: a message posted at once may have come ahead.
        const TClock::time_point due = m_queue.front().Due;
        if (TClock::now() < due) {
            m_changed.wait_until(lock, due);
            continue;
        }
        // Taken out of the queue before the send, since other threads may change the queue while
        // the lock is free.
        const TMessage message = std::move(m_queue.front());
        m_queue.pop_front();
        SendUnlocked(lock, message);
    }
}
