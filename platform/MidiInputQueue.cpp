/*
 * Passes MIDI messages in order from one pushing thread to one taking thread without locks. Short
 * messages fit into a ring of slots; the bytes of exclusive messages go into a second ring, where
 * their slots point. Positions count up without being reset and are reduced modulo the ring size
 * on access, so the difference of two is the amount in use. Each side advances only its own
 * positions, and a message that does not fit is dropped whole.
 */
#include "platform/MidiInputQueue.h"

#include "platform/MidiBytes.h"

#include <algorithm>
#include <cstring>

namespace {
// The bytes must not outnumber the ring. With a ring of 10, position 18 and 5 bytes, 2 go to
// places 8 and 9 and the other 3 to the front.
void CopyIntoRing(std::uint8_t *ring, std::size_t ringSize, std::uint64_t position,
                  std::span<const std::uint8_t> bytes) {
    const std::size_t start = static_cast<std::size_t>(position % ringSize);
    const std::size_t first = std::min(bytes.size(), ringSize - start);
    std::memcpy(ring + start, bytes.data(), first);
    std::memcpy(ring, bytes.data() + first, bytes.size() - first);
}

void CopyOutOfRing(const std::uint8_t *ring, std::size_t ringSize, std::uint64_t position,
                   std::span<std::uint8_t> bytes) {
    const std::size_t start = static_cast<std::size_t>(position % ringSize);
    const std::size_t first = std::min(bytes.size(), ringSize - start);
    std::memcpy(bytes.data(), ring + start, first);
    std::memcpy(bytes.data() + first, ring, bytes.size() - first);
}
} // namespace

TMidiInputQueue::TMidiInputQueue(std::size_t capacity, std::size_t exclusiveBytes)
    : m_capacity(capacity), m_exclusiveSize(exclusiveBytes),
      m_slots(std::make_unique<TSlot[]>(capacity)),
      m_exclusive(std::make_unique<std::uint8_t[]>(exclusiveBytes)) {}

bool TMidiInputQueue::Push(std::span<const std::uint8_t> message, std::int32_t timeStamp,
                           bool passedOn, std::uint8_t passedOnChannel) noexcept {
    const std::uint64_t tail = m_tail.load(std::memory_order_relaxed);
    // The acquire pairs with the release of the head in Take, so a slot is reused only after it
    // has been read.
    if (message.empty() || tail - m_head.load(std::memory_order_acquire) >= m_capacity) {
        Drop();
        return false;
    }
    TSlot slot;
    slot.Status = message[0];
    slot.TimeStamp = timeStamp;
    slot.PassedOn = passedOn;
    slot.PassedOnChannel = passedOnChannel;
    if (message[0] == MidiBytes::SysExStart) {
        const std::uint64_t used =
            m_exclusiveWrite - m_exclusiveRead.load(std::memory_order_acquire);
        // With a size of 100, 130 bytes written and 70 released, 60 are in use: a message of 40
        // fits, one of 41 is dropped.
        if (message.size() > m_exclusiveSize - used) {
            Drop();
            return false;
        }
        CopyIntoRing(m_exclusive.get(), m_exclusiveSize, m_exclusiveWrite, message);
        slot.ExclusiveStart = m_exclusiveWrite;
        slot.ExclusiveLength = message.size();
        m_exclusiveWrite += message.size();
    } else {
        slot.Data1 = message.size() > 1 ? message[1] : 0;
        slot.Data2 = message.size() > 2 ? message[2] : 0;
    }
    m_slots[static_cast<std::size_t>(tail % m_capacity)] = slot;
    // Published last, so the taking thread sees the slot and its exclusive bytes complete.
    m_tail.store(tail + 1, std::memory_order_release);
    return true;
}

std::size_t TMidiInputQueue::Count() const noexcept {
    return static_cast<std::size_t>(m_tail.load(std::memory_order_acquire) -
                                    m_head.load(std::memory_order_relaxed));
}

bool TMidiInputQueue::Take(TMyMidiEvent &event) {
    const std::uint64_t head = m_head.load(std::memory_order_relaxed);
    if (head == m_tail.load(std::memory_order_acquire))
        return false;
    const TSlot &slot = m_slots[static_cast<std::size_t>(head % m_capacity)];
    event.StatusByte = slot.Status;
    event.FirstData = slot.Data1;
    event.SecondData = slot.Data2;
    event.TimeStamp = slot.TimeStamp;
    event.PassedOn = slot.PassedOn;
    event.PassedOnChannel = slot.PassedOnChannel;
    event.ExclusiveData.resize(slot.ExclusiveLength);
    if (slot.ExclusiveLength > 0) {
        CopyOutOfRing(m_exclusive.get(), m_exclusiveSize, slot.ExclusiveStart, event.ExclusiveData);
        // Messages are taken in the order pushed, so moving the position to the end of this one
        // frees exactly its bytes, and only after they are copied.
        m_exclusiveRead.store(slot.ExclusiveStart + slot.ExclusiveLength,
                              std::memory_order_release);
    }
    m_head.store(head + 1, std::memory_order_release);
    return true;
}
