/*
 * Keeps a queue of steps, each with the count of messages that must have left the output before it
 * is shown. Follow and FollowBeginning add to it, and a timer that runs only while steps wait
 * looks at its front. AwaitOutput does the same looking from a local event loop.
 */
#include "editor/OutputProgress.h"

#include "platform/MidiOut.h"

#include <QEventLoop>

TOutputProgress::TOutputProgress(TMidiOutput &output, QObject *parent)
    : QObject(parent), m_output(output) {
    m_poll.setInterval(PollInterval);
    m_poll.callOnTimeout(this, [this] { ShowStepsGoneOut(); });
}

void TOutputProgress::Follow(std::function<void()> step) {
    m_steps.push_back({m_output.MessagesHandedOver(), std::move(step)});
    ShowStepsGoneOut();
}

void TOutputProgress::FollowBeginning(std::function<void()> step) {
    // With a last step waiting for message 120, this one gets 120 too and shows right after it,
    // even if 150 are handed over. An empty queue gives 0, which is always reached.
    m_steps.push_back({m_steps.empty() ? 0 : m_steps.back().HandedOver, std::move(step)});
    ShowStepsGoneOut();
}

void TOutputProgress::ShowRemaining() {
    while (!m_steps.empty()) {
        const TStep step = std::move(m_steps.front());
        m_steps.pop_front();
        step.Show();
    }
    m_poll.stop();
}

bool TOutputProgress::Behind() const {
    return !m_steps.empty() && m_steps.front().HandedOver <= m_output.MessagesOut();
}

void TOutputProgress::ShowStepsGoneOut() {
    while (!m_steps.empty() && m_steps.front().HandedOver <= m_output.MessagesOut()) {
        // The step leaves the queue before it runs, so a step that adds others finds the queue
        // consistent.
        const TStep step = std::move(m_steps.front());
        m_steps.pop_front();
        step.Show();
    }
    if (m_steps.empty())
        m_poll.stop();
    else if (!m_poll.isActive())
        m_poll.start();
}

bool TOutputProgress::AwaitOutput(
    std::chrono::milliseconds deadline, const std::function<bool()> &stopRequested,
    const std::function<void(std::uint64_t out, std::uint64_t total)> &progress) {
    const std::uint64_t first = m_output.MessagesOut();
    // With 40 messages out and 100 handed over, the total is 60 and progress counts from 0.
    const std::uint64_t total = m_output.MessagesHandedOver() - first;
    const auto end = std::chrono::steady_clock::now() + deadline;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(PollInterval);
    const auto look = [&] {
        ShowStepsGoneOut();
        progress(m_output.MessagesOut() - first, total);
        if (!m_output.HasWaiting() || stopRequested() || std::chrono::steady_clock::now() >= end)
            loop.quit();
    };
    poll.callOnTimeout(&loop, look);
    poll.start();
    // The first look runs inside the loop, because a quit before exec would be lost.
    QTimer::singleShot(0, &loop, look);
    loop.exec();
    ShowStepsGoneOut();
    return !m_output.HasWaiting();
}
