#pragma once

#include <QObject>

#include <deque>
#include <functional>

// Runs the window's handlers one after another, in the order the user made the edits. Nothing
// that a handler sends waits for the wire, so an edit runs at once; only a list's choice and a
// spin edit's step, which their controls report from inside their own event handling, run once
// that handling is over, so that a handler's error box or a list refilled by it never runs
// inside a control's popup or auto-repeat. Edits made after such a kept one run after it.
class THandlerQueue : public QObject {
    Q_OBJECT
public:
    using TAction = std::function<void()>;

    explicit THandlerQueue(QObject *parent = nullptr);

    // Runs an edit now, unless edits kept earlier are still to run; then it runs after them.
    // An edit that a handler raises itself (a control that it sets) runs now, inside that
    // handler.
    void Edit(TAction edit);
    // Keeps an edit that a control reports from inside its own event handling until the
    // control has finished with the event (a press, a key, a repeat).
    void EditAfterEvent(TAction edit);
    // Runs what is never kept (pass-through, activity LEDs, panic, quit) at once.
    void RunNow(const TAction &action);
    // Whether a handler runs at the moment.
    bool Running() const { return m_running > 0; }

private:
    void Run(const TAction &action);
    void Keep(TAction edit);
    void RunKept();

    std::deque<TAction> m_kept;
    // Handlers that run at the moment, one inside another.
    int m_running = 0;
    bool m_runKeptPosted = false;
};
