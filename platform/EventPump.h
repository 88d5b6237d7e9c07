#pragma once

#include <cstdint>

// The millisecond tick counter and the wait that keeps the window responsive.
class TEventPump {
public:
    virtual ~TEventPump() = default;

    // Milliseconds of a steady clock; wraps around.
    virtual std::uint32_t NowMs() const = 0;
    // Handles pending events at least once, then sleeps while handling events as they come,
    // until the tick counter reaches tick or Wake is called.
    virtual void WaitUntil(std::uint32_t tick) = 0;
    // Ends every wait under way, so that each waiter looks at its condition again.
    virtual void Wake() = 0;

    // The program has been asked to end: from here on nothing more is sent (a message or
    // parameter number under way is finished first), a run of sends stops where it is, and
    // what waits in an output's queue is dropped instead of awaited.
    void RequestStop() {
        m_stopRequested = true;
        Wake();
    }
    bool StopRequested() const { return m_stopRequested; }

private:
    bool m_stopRequested = false;
};
