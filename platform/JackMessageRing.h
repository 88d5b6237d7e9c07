#pragma once

#include <jack/ringbuffer.h>
#include <jack/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// MIDI messages on their way to a JACK output port, each with the frame at which it is due: a
// lock-free ring between one producer thread and one consumer thread, allocated up front, and
// locked in memory as far as asked (pages beyond are neither touched nor locked until used). A
// message is pushed whole or not at all; the consumer may take its bytes in pieces, across process
// cycles.
class TJackMessageRing {
public:
    struct TRecord {
        std::uint32_t Length = 0;
        // The absolute frame (jack_frame_time) at which the message is due.
        jack_nframes_t Frame = 0;
        // The output's generation when the message was pushed: a message of an earlier
        // generation belongs to a device that has been closed since.
        std::uint32_t Generation = 0;
        std::uint8_t Flags = 0;
    };

    // The whole ring is locked unless lockedBytes says less.
    explicit TJackMessageRing(std::size_t bytes, std::optional<std::size_t> lockedBytes = {});
    ~TJackMessageRing();
    TJackMessageRing(const TJackMessageRing &) = delete;
    TJackMessageRing &operator=(const TJackMessageRing &) = delete;

    // Producer side. False, and nothing pushed, when the message does not fit.
    bool Push(std::span<const std::uint8_t> message, const TRecord &record) noexcept;
    // The room in bytes that a message of the given length takes.
    static std::size_t RoomFor(std::size_t length) noexcept { return sizeof(TRecord) + length; }
    // The room left for pushes now; the consumer only ever makes it larger.
    std::size_t FreeRoom() const noexcept { return jack_ringbuffer_write_space(m_ring); }

    // Consumer side. The oldest message, whose bytes are then taken with Take; null when none
    // is there. The same message until all its bytes have been taken or skipped.
    const TRecord *Head() noexcept;
    // Bytes of the head message not yet taken.
    std::size_t Remaining() const noexcept { return m_inRecord ? m_head.Length - m_taken : 0; }
    // Copies the next bytes of the head message into to; the message is done once none remain.
    void Take(std::span<std::uint8_t> to) noexcept;
    // Drops the rest of the head message.
    void SkipRest() noexcept;
    // Whether a message has been begun and not yet finished.
    bool InMessage() const noexcept { return m_inRecord && m_taken > 0; }
    // Whether the consumer has taken the bytes of everything pushed so far; either side.
    bool IsEmpty() const noexcept;

private:
    void FinishIfDone() noexcept;

    jack_ringbuffer_t *m_ring;
    TRecord m_head;
    bool m_inRecord = false;
    std::size_t m_taken = 0;
};
