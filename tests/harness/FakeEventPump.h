#pragma once

#include "platform/EventPump.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace Harness {

// A tick counter that moves only when told to. Each wait handles the pending events once;
// unless that woke it, the counter then jumps to the wait's target, and the wait is reported
// to OnPause (a wait to a target more than a second ahead is a completion wait and is not).
class TFakeEventPump : public TEventPump {
public:
    explicit TFakeEventPump(std::uint32_t start = 1000) : Now(start) {}

    std::uint32_t NowMs() const override { return Now; }
    void WaitUntil(std::uint32_t tick) override;
    void Wake() override { m_woken = true; }

    std::uint32_t Now;
    int Waits = 0;
    // Called for every wait that ended by reaching its target.
    std::function<void()> OnPause;
    // Called at the start of every wait, before its events are handled: what a user does
    // while a send waits.
    std::function<void()> DuringWait;

private:
    bool m_woken = false;
};

} // namespace Harness
