/*
 * Keeps the time at which the output is next free; a message is due at the later of that time and
 * its own earliest time.
 */
#include "platform/DueTimeRule.h"

#include <algorithm>

TDueTimeRule::TMicroseconds TDueTimeRule::WireTime(std::size_t length) const {
    if (!m_pacedForCable)
        return TMicroseconds::zero();
    return CableByteTime * static_cast<TMicroseconds::rep>(length);
}

TDueTimeRule::TMicroseconds TDueTimeRule::Schedule(TMicroseconds earliest, std::size_t length) {
    const TMicroseconds due = std::max(earliest, m_nextFree);
    // With cable pacing, 3 bytes due at 1000 give 1000 + 3 * 320 = 1960.
    m_nextFree = due + WireTime(length);
    m_lastDue = due;
    return due;
}

void TDueTimeRule::LastLeavesAt(TMicroseconds time) {
    // The minimum means nothing is scheduled; subtracting it would overflow.
    if (m_lastDue == TMicroseconds::min() || time <= m_lastDue)
        return;
    m_nextFree += time - m_lastDue;
    m_lastDue = time;
}

void TDueTimeRule::PauseAfterLast(TMicroseconds pause) {
    if (m_nextFree != TMicroseconds::min())
        m_nextFree += pause;
}
