#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

// Sends messages at their due times on a thread of its own, in the order in which they were
// posted, sleeping until each one is due; the poster never waits for the wire. A message due
// already while nothing waits goes out at once on the poster's thread. For a MIDI system that
// sends each message the moment it is handed over (the ALSA sequencer through RtMidi).
class TTimedSender {
public:
    using TClock = std::chrono::steady_clock;
    // Called on the sender's thread or the poster's, one message at a time.
    using TSend = std::function<void(std::span<const std::uint8_t>)>;

    explicit TTimedSender(TSend send);
    // What has not gone out yet is dropped; the message under way is finished first.
    ~TTimedSender();
    TTimedSender(const TTimedSender &) = delete;
    TTimedSender &operator=(const TTimedSender &) = delete;

    // Whether the message went out at once, on this thread. A message posted with
    // continuesGroup has the next one posted with it: nothing posted at once stands between.
    bool Post(std::span<const std::uint8_t> message, TClock::time_point due, bool continuesGroup);
    // The message posted last ends its group.
    void EndGroup();
    // Goes out ahead of everything that waits, after the message under way and the rest of its
    // group, and after what was posted at once before.
    void PostAtOnce(std::span<const std::uint8_t> message);
    // Whether everything posted has gone out.
    bool IsIdle() const;
    // How many of the messages posted are out of the queue: gone out, or dropped.
    std::uint64_t MessagesOut() const;
    // Drops what waits, after the message under way and the rest of its group.
    void DropWaiting();
    // Waits up to the deadline for everything posted to go out; whether it has.
    bool Drain(std::chrono::milliseconds deadline) const;

private:
    struct TMessage {
        std::vector<std::uint8_t> Bytes;
        TClock::time_point Due;
        bool ContinuesGroup = false;
        bool AtOnce = false;
    };

    void Run();
    // The first queued message after the rest of the group under way, with the lock held; the
    // queue's start when no group is under way.
    std::deque<TMessage>::iterator AfterGroupUnderWay();
    // Sends with the lock let go meanwhile; the message's group is under way from then on.
    void SendUnlocked(std::unique_lock<std::mutex> &lock, const TMessage &message);

    TSend m_send;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<TMessage> m_queue;
    bool m_sending = false;
    // The message sent last continues a group whose rest has not gone out yet.
    bool m_groupUnderWay = false;
    bool m_quit = false;
    std::uint64_t m_out = 0;
    // Started last, once everything that it uses is there.
    std::thread m_thread;
};
