#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

class TMidiOutput;

// Shows what a stream has done as its messages go out, not as they are queued: a step noted
// after some messages have been handed to the output is shown once those have left it (or have
// been dropped, or the output has closed). Steps noted while nothing waits show at once.
class TOutputProgress : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds PollInterval{15};

    // The output must outlive the unit.
    explicit TOutputProgress(TMidiOutput &output, QObject *parent = nullptr);

    // Shows the step once what has been handed over so far has gone out; one that begins a
    // stream shows as soon as the steps before it have.
    void Follow(std::function<void()> step);
    void FollowBeginning(std::function<void()> step);
    // Shows every step still to be shown, gone out or not.
    void ShowRemaining();
    // Whether steps wait for messages still to go out.
    bool Following() const { return !m_steps.empty(); }
    // Whether a step whose messages have gone out is still to be shown (at the next look).
    bool Behind() const;
    // Handles events until everything handed over has gone out, or the output closes, or
    // stopRequested says so, or the deadline passes; showing each step as it is reached and
    // telling progress of the messages gone out meanwhile (counted from the call). Whether
    // everything went out.
    bool AwaitOutput(std::chrono::milliseconds deadline, const std::function<bool()> &stopRequested,
                     const std::function<void(std::uint64_t out, std::uint64_t total)> &progress);

private:
    struct TStep {
        std::uint64_t HandedOver;
        std::function<void()> Show;
    };

    void ShowStepsGoneOut();

    TMidiOutput &m_output;
    std::deque<TStep> m_steps;
    QTimer m_poll;
};
