#pragma once

#include "platform/EventPump.h"

#include <cstdint>

namespace Harness {

// A tick counter that moves only when told to. Each wait handles the pending events once;
// unless that woke it, the counter then jumps to the wait's target.
class TFakeEventPump : public TEventPump {
public:
    explicit TFakeEventPump(std::uint32_t start = 1000) : Now(start) {}

    std::uint32_t NowMs() const override { return Now; }
    void WaitUntil(std::uint32_t tick) override;
    void Wake() override { m_woken = true; }

    std::uint32_t Now;
    int Waits = 0;

private:
    bool m_woken = false;
};

} // namespace Harness
