/*
 * Keeps each message in a JACK ring buffer as a fixed header followed by its bytes. Push writes
 * both and publishes them together; Head then copies the header out, and Take or SkipRest consume
 * the bytes behind it. The members m_head, m_inRecord and m_taken belong to the consumer and
 * remember its place within a record between calls.
 */
#include "platform/JackMessageRing.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace {
// Copies bytes into the two parts of a ring's write vector, starting at offset.
void CopyInto(jack_ringbuffer_data_t (&parts)[2], std::size_t offset, const void *bytes,
              std::size_t length) {
    const auto *from = static_cast<const char *>(bytes);
    for (jack_ringbuffer_data_t &part : parts) {
        if (length == 0)
            return;
        if (offset >= part.len) {
            // The start lies beyond this part, so the rest of the offset counts from the next one:
            // with parts of 10 and 50 bytes, offset 16 becomes byte 6 of the second part.
            offset -= part.len;
            continue;
        }
        const std::size_t count = std::min(length, part.len - offset);
        std::memcpy(part.buf + offset, from, count);
        from += count;
        length -= count;
        offset = 0;
    }
}
} // namespace

TJackMessageRing::TJackMessageRing(std::size_t bytes, std::optional<std::size_t> lockedBytes)
    : m_ring(jack_ringbuffer_create(bytes)) {
    if (m_ring == nullptr)
        throw std::bad_alloc();
    // Locked, so that the process thread never waits for a page to come back from swap.
    if (!lockedBytes || *lockedBytes >= m_ring->size)
        jack_ringbuffer_mlock(m_ring);
    else
        ::mlock(m_ring->buf, *lockedBytes);
}

TJackMessageRing::~TJackMessageRing() {
    jack_ringbuffer_free(m_ring);
}

bool TJackMessageRing::Push(std::span<const std::uint8_t> message, const TRecord &record) noexcept {
    const std::size_t room = RoomFor(message.size());
    if (jack_ringbuffer_write_space(m_ring) < room)
        return false;
    TRecord header = record;
    header.Length = static_cast<std::uint32_t>(message.size());
    // Header and bytes become visible to the consumer together, with one advance.
    jack_ringbuffer_data_t parts[2];
    jack_ringbuffer_get_write_vector(m_ring, parts);
    CopyInto(parts, 0, &header, sizeof header);
    CopyInto(parts, sizeof header, message.data(), message.size());
    jack_ringbuffer_write_advance(m_ring, room);
    return true;
}

const TJackMessageRing::TRecord *TJackMessageRing::Head() noexcept {
    if (!m_inRecord) {
        if (jack_ringbuffer_read_space(m_ring) < sizeof(TRecord))
            return nullptr;
        // Reading the header removes it from the ring, so the copy in m_head serves until the
        // record is finished. Its bytes are already there, since Push publishes both at once.
        jack_ringbuffer_read(m_ring, reinterpret_cast<char *>(&m_head), sizeof m_head);
        m_inRecord = true;
        m_taken = 0;
    }
    return &m_head;
}

void TJackMessageRing::Take(std::span<std::uint8_t> to) noexcept {
    const std::size_t count = std::min(to.size(), Remaining());
    jack_ringbuffer_read(m_ring, reinterpret_cast<char *>(to.data()), count);
    m_taken += count;
    FinishIfDone();
}

void TJackMessageRing::SkipRest() noexcept {
    jack_ringbuffer_read_advance(m_ring, Remaining());
    m_taken = m_head.Length;
    FinishIfDone();
}

// A record without bytes is finished by the first Take or SkipRest; until one of them is called,
// Head goes on returning it.
void TJackMessageRing::FinishIfDone() noexcept {
    if (m_inRecord && m_taken >= m_head.Length)
        m_inRecord = false;
}

bool TJackMessageRing::IsEmpty() const noexcept {
    return jack_ringbuffer_read_space(m_ring) == 0;
}
