#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Runs calls one after the other on a thread of its own and waits for each up to a deadline,
// so that a call that never returns cannot freeze the caller. Once a call has missed its
// deadline the thread is given up: no more calls run, and it is left to itself at destruction
// together with its call, which therefore must own everything it uses.
class TDeadlineThread {
public:
    TDeadlineThread();
    ~TDeadlineThread();
    TDeadlineThread(const TDeadlineThread &) = delete;
    TDeadlineThread &operator=(const TDeadlineThread &) = delete;

    // False when the call did not end within the deadline. An exception that the call throws
    // is thrown here.
    bool Run(std::function<void()> call, std::chrono::milliseconds deadline);
    bool GivenUp() const { return m_givenUp; }

private:
    struct TShared;
    static void Serve(const std::shared_ptr<TShared> &shared);

    std::shared_ptr<TShared> m_shared;
    std::thread m_thread;
    bool m_givenUp = false;
};
