/*
 * Handles the pending events once per wait; only a Wake during them stops the counter's jump.
 */
#include "harness/FakeEventPump.h"

#include <QCoreApplication>

namespace Harness {

void TFakeEventPump::WaitUntil(std::uint32_t tick) {
    ++Waits;
    m_woken = false;
    QCoreApplication::processEvents();
    if (!m_woken)
        Now = tick;
}

} // namespace Harness
