#pragma once

#include "platform/MidiEvent.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// The input's queue between the MIDI system's thread, which pushes, and the GUI thread,
// which takes: a ring of event slots and a ring of system-exclusive bytes, both allocated up
// front. Push neither allocates nor waits; what does not fit is dropped and counted.
class TMidiInputQueue {
public:
    TMidiInputQueue(std::size_t capacity, std::size_t exclusiveBytes);

    // Producer side, one thread. False when the message was dropped for lack of room.
    // passedOnChannel is the channel that a message passed on went out on.
    bool Push(std::span<const std::uint8_t> message, std::int32_t timeStamp, bool passedOn = false,
              std::uint8_t passedOnChannel = 0) noexcept;

    // Consumer side, one thread.
    std::size_t Count() const noexcept;
    // Moves the oldest event into event; false when none is queued.
    bool Take(TMyMidiEvent &event);

    // Either side.
    std::uint64_t Dropped() const noexcept { return m_dropped.load(std::memory_order_relaxed); }
    std::size_t Capacity() const noexcept { return m_capacity; }
    std::size_t ExclusiveBytes() const noexcept { return m_exclusiveSize; }

private:
    struct TSlot {
        std::uint8_t Status = 0;
        std::uint8_t Data1 = 0;
        std::uint8_t Data2 = 0;
        std::int32_t TimeStamp = 0;
        bool PassedOn = false;
        std::uint8_t PassedOnChannel = 0;
        std::uint64_t ExclusiveStart = 0;
        std::size_t ExclusiveLength = 0;
    };

    void Drop() noexcept { m_dropped.fetch_add(1, std::memory_order_relaxed); }

    const std::size_t m_capacity;
    const std::size_t m_exclusiveSize;
    std::unique_ptr<TSlot[]> m_slots;
    std::unique_ptr<std::uint8_t[]> m_exclusive;

    // Positions count up without wrapping; the index into a ring is the position modulo
    // its size.
    std::atomic<std::uint64_t> m_head{0};
    std::atomic<std::uint64_t> m_tail{0};
    std::atomic<std::uint64_t> m_exclusiveRead{0};
    std::uint64_t m_exclusiveWrite = 0;
    std::atomic<std::uint64_t> m_dropped{0};
};
