#pragma once

#include <chrono>
#include <cstddef>

// When each message to an output is due, on one clock: not before the previous message's due
// time plus its wire time and the pause that follows it, and never before the earliest time at
// which the output can take it. Paced for a MIDI cable, a message's wire time is its bytes at
// 31 250 baud; paced for software it is none. The order of the messages is the order in which
// they are scheduled.
class TDueTimeRule {
public:
    using TMicroseconds = std::chrono::microseconds;
    // Ten bits a byte at 31 250 baud.
    static constexpr TMicroseconds CableByteTime{320};

    explicit TDueTimeRule(bool pacedForCable = false) : m_pacedForCable(pacedForCable) {}

    bool PacedForCable() const { return m_pacedForCable; }
    // Applies from the next message on.
    void SetPacedForCable(bool paced) { m_pacedForCable = paced; }
    TMicroseconds WireTime(std::size_t length) const;

    // The due time of the next message, length bytes long, that the output could take at
    // earliest; it becomes the last message scheduled.
    TMicroseconds Schedule(TMicroseconds earliest, std::size_t length);
    // The output is kept quiet for pause after the last message scheduled (the module takes a
    // parameter number's value in that time).
    void PauseAfterLast(TMicroseconds pause);
    // The last message scheduled leaves at that time, later than it was due (an output whose
    // clock is coarser rounds its due time up): what follows keeps its distance from there.
    void LastLeavesAt(TMicroseconds time);
    // The time from which the next message may be due.
    TMicroseconds NextFree() const { return m_nextFree; }
    // Forgets what was scheduled: the next message is due at its earliest.
    void Restart() {
        m_nextFree = TMicroseconds::min();
        m_lastDue = TMicroseconds::min();
    }

private:
    bool m_pacedForCable;
    TMicroseconds m_nextFree = TMicroseconds::min();
    TMicroseconds m_lastDue = TMicroseconds::min();
};
