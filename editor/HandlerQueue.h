#pragma once

#include <QObject>

#include <deque>
#include <functional>

// Runs the window's handlers one after another. A send that waits handles window events, so
// an edit of the user's would otherwise start its handler in the middle of another one. Such an
// edit is kept instead, and kept edits run in the order the user made them once the handler
// that waited has returned.
class THandlerQueue : public QObject {
    Q_OBJECT
public:
    using TAction = std::function<void()>;

    // waiting tells whether a send is inside one of its waits.
    explicit THandlerQueue(std::function<bool()> waiting, QObject *parent = nullptr);

    // Runs an edit now, unless a send waits or edits kept earlier are still to run; then it
    // is kept and runs after them. An edit that a handler raises itself (a control that it
    // sets) runs now, inside that handler.
    void Edit(TAction edit);
    // Keeps an edit that a control reports from inside its own event handling, so that the
    // control has finished with the event (a press, a key, a repeat) before any wait runs.
    void EditAfterEvent(TAction edit);
    // Runs what is never held back (pass-through, activity LEDs, panic, quit) at once; edits
    // kept while it waits run once it has returned.
    void RunNow(const TAction &action);
    // Whether a handler runs at the moment, also one that waits inside a send.
    bool Running() const { return m_running > 0; }

private:
    void Run(const TAction &action);
    void Keep(TAction edit);
    void RunKept();

    std::function<bool()> m_waiting;
    std::deque<TAction> m_kept;
    // Handlers that run at the moment, one inside another.
    int m_running = 0;
    bool m_runKeptPosted = false;
};
