#pragma once

#include <QString>

#include <exception>
#include <utility>

// What the application object offers to show an exception that escaped an event handler.
class THandlerErrorSink {
public:
    virtual ~THandlerErrorSink() = default;
    virtual void ShowException(std::exception_ptr error) = 0;
    // An error shown before with this text no longer holds.
    virtual void WithdrawError(const QString &text) { static_cast<void>(text); }
};

// Shows the exception being handled on the application object's error display; rethrows it
// when the application object offers none.
void ShowCurrentError();
// The same for an error that is not being handled.
void ShowError(std::exception_ptr error);
// Closes an error with this text that the application object's display still shows; nothing
// when it offers none.
void WithdrawShownError(const QString &text);

// Runs an event handler bound to a toolkit signal or event, and shows an error that escapes
// it. Errors must not unwind through the toolkit's event dispatch, which is built without
// exception support: it would skip the dispatch's own clean-up and leak its event copies.
template <class THandler> void RunHandler(THandler &&handler) {
    try {
        std::forward<THandler>(handler)();
    } catch (...) {
        ShowCurrentError();
    }
}
