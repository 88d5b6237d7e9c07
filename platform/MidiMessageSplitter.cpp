/*
 * Cuts a flat run of bytes into MIDI messages with a small state machine that is fed one byte at a
 * time. SplitMidiMessages makes a fresh splitter for each call, so neither running status nor a
 * half-collected message carries over to the next call. A byte goes into the system exclusive
 * being collected, straight out as real time, or on to the status and data handling. Emit is the
 * one way to the sink, and Finish counts what the end of the bytes left incomplete.
 */
#include "platform/MidiMessageSplitter.h"

#include "platform/MidiBytes.h"

#include <array>

namespace {
constexpr std::uint8_t RealTimeFirst = 0xF8;
constexpr std::uint8_t ChannelMessageFirst = 0x80;
constexpr std::uint8_t SystemMessageFirst = 0xF0;

// F9 and FD lie in the real-time range, F4 and F5 below it, so both RealTime and Status have to
// ask.
bool IsUndefined(std::uint8_t status) {
    return status == 0xF4 || status == 0xF5 || status == 0xF9 || status == 0xFD;
}

class TSplitter {
public:
    TSplitter(TMidiInputSink &sink, std::span<std::uint8_t> scratch)
        : m_sink(sink), m_scratch(scratch) {}

    void Byte(std::span<const std::uint8_t> bytes, std::size_t at) {
        const std::uint8_t byte = bytes[at];
        // Must be tested first: data bytes inside a system exclusive would otherwise be taken for
        // running status.
        if (m_exclusiveStart) {
            ExclusiveByte(bytes, at);
            return;
        }
        // Leaves the message being collected untouched: 90 F8 3C 40 gives F8, then 90 3C 40.
        if (byte >= RealTimeFirst) {
            RealTime(byte);
            return;
        }
        if (byte > MidiBytes::DataMax)
            Status(bytes, at);
        else
            Data(byte);
    }

    TMidiSplitCounts Finish() {
        // The two are not set together, since Status clears m_partial before it starts an
        // exclusive, so the end adds at most one.
        if (m_partial || m_exclusiveStart)
            ++m_counts.Malformed;
        return m_counts;
    }

private:
    void ExclusiveByte(std::span<const std::uint8_t> bytes, std::size_t at) {
        const std::uint8_t byte = bytes[at];
        if (byte >= RealTimeFirst) {
            m_realTimeInside = true;
            RealTime(byte);
        } else if (byte == MidiBytes::SysExEnd) {
            const std::size_t start = m_exclusiveStart - 1;
            // Taken straight from the input, without a copy: F0 at position 2 and F7 at position 6
            // give five bytes from 2.
            const std::span<const std::uint8_t> whole = bytes.subspan(start, at + 1 - start);
            if (m_realTimeInside)
                EmitWithoutRealTime(whole);
            else
                Emit(whole);
            m_exclusiveStart = 0;
        } else if (byte > MidiBytes::DataMax && byte < RealTimeFirst) {
            // Another status before the end: what came so far cannot be sent as a whole.
            ++m_counts.Malformed;
            // Cleared before Status runs, which sets it again when the byte is another F0.
            m_exclusiveStart = 0;
            Status(bytes, at);
        }
    }

    void EmitWithoutRealTime(std::span<const std::uint8_t> exclusive) {
        std::size_t length = 0;
        for (const std::uint8_t byte : exclusive) {
            if (byte >= RealTimeFirst)
                continue;
            // Tested before each write, so an exclusive that fills scratch exactly still goes out,
            // while an empty scratch drops it at its F0.
            if (length == m_scratch.size()) {
                ++m_counts.Malformed;
                return;
            }
            m_scratch[length++] = byte;
        }
        Emit(m_scratch.first(length));
    }

    void RealTime(std::uint8_t byte) {
        if (IsUndefined(byte)) {
            ++m_counts.Malformed;
            return;
        }
        const std::array<std::uint8_t, 1> message{byte};
        Emit(message);
    }

    void Status(std::span<const std::uint8_t> bytes, std::size_t at) {
        const std::uint8_t status = bytes[at];
        if (m_partial)
            ++m_counts.Malformed;
        m_partial = false;
        m_stray = false;
        m_status = 0;
        m_have = 0;
        if (status == MidiBytes::SysExStart) {
            // One past the position, so that an F0 at position 0 differs from none.
            m_exclusiveStart = at + 1;
            m_realTimeInside = false;
            return;
        }
        if (status == MidiBytes::SysExEnd || IsUndefined(status)) {
            ++m_counts.Malformed;
            return;
        }
        m_message[0] = status;
        m_need = MidiBytes::DataByteCount(status);
        // A message without data bytes is complete already; m_status stays 0, so data after it
        // counts as stray.
        if (m_need == 0) {
            Emit(std::span(m_message.data(), 1));
            return;
        }
        m_status = status;
        m_partial = true;
    }

    void Data(std::uint8_t byte) {
        if (m_status == 0) {
            // One run of data bytes with no status is one dropped piece.
            if (!m_stray)
                ++m_counts.Malformed;
            m_stray = true;
            return;
        }
        // Set again for running status: after 90 3C 40, a lone 3E is the start of a second note
        // and counts as malformed if nothing follows.
        m_partial = true;
        // Data goes in from index 1, which keeps the status at index 0 for the next running-status
        // message; m_need must not exceed 2.
        m_message[static_cast<std::size_t>(++m_have)] = byte;
        if (m_have < m_need)
            return;
        Emit(std::span(m_message.data(), static_cast<std::size_t>(m_need) + 1));
        m_have = 0;
        m_partial = false;
        // Only channel messages keep their status for the data that follows.
        if (m_status >= SystemMessageFirst || m_status < ChannelMessageFirst)
            m_status = 0;
    }

    // The span points into the input, scratch or a local array, so the sink has to copy what it
    // wants to keep.
    void Emit(std::span<const std::uint8_t> message) {
        ++m_counts.Messages;
        m_sink.MidiReceived(message);
    }

    TMidiInputSink &m_sink;
    TMidiSplitCounts m_counts;
    std::array<std::uint8_t, 3> m_message{};
    std::uint8_t m_status = 0;
    int m_need = 0;
    int m_have = 0;
    bool m_partial = false;
    bool m_stray = false;
    // One past the position of the F0 of the system exclusive being collected; 0 when none is.
    std::size_t m_exclusiveStart = 0;
    bool m_realTimeInside = false;
    std::span<std::uint8_t> m_scratch;
};
} // namespace

TMidiSplitCounts SplitMidiMessages(std::span<const std::uint8_t> bytes, TMidiInputSink &sink,
                                   std::span<std::uint8_t> scratch) noexcept {
    TSplitter splitter(sink, scratch);
    for (std::size_t at = 0; at < bytes.size(); ++at)
        splitter.Byte(bytes, at);
    return splitter.Finish();
}
