/*
 * Makes waits end without real time passing, by handling events once and then moving the counter.
 */
#include "harness/FakeEventPump.h"

#include <QCoreApplication>

namespace Harness {

void TFakeEventPump::WaitUntil(std::uint32_t tick) {
    ++Waits;
    // Cleared before DuringWait runs, so a Wake from there or from an event counts, but an earlier
    // one does not.
    m_woken = false;
    if (DuringWait)
        DuringWait();
    QCoreApplication::processEvents();
    if (m_woken)
        return;
    // The signed difference stays right when the counter wraps: from 4294967290 to 5 it is 11, an
    // ordinary pause.
    const bool completionWait = static_cast<std::int32_t>(tick - Now) > 1000;
    Now = tick;
    if (!completionWait && OnPause)
        OnPause();
}

} // namespace Harness
