#pragma once

#include <exception>
#include <utility>

// What the application object offers to show an exception that escaped an event handler.
class THandlerErrorSink {
public:
    virtual ~THandlerErrorSink() = default;
    virtual void ShowException(std::exception_ptr error) = 0;
};

// Shows the exception being handled on the application object's error display; rethrows it
// when the application object offers none.
void ShowCurrentError();
// The same for an error that is not being handled.
void ShowError(std::exception_ptr error);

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
