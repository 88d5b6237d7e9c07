#pragma once

#include <QObject>

class TErrorDisplay;
class TErrorFloodLimiter;
class TEventPump;
class TFrmAkai;

// Ends the program through the main window's Quit command when it is asked to from outside
// (a signal, the end of the session). A modal window is closed; while an inner event loop
// runs (the window's creation, a wait for room in a full queue) the request waits and is looked
// at again every RetryMs. From the first request on, no one may be there to close a message
// box: errors go to standard error, nothing more is sent, and what waits in the output's queue
// is dropped after the message under way when the window ends.
class TQuitRequest : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryMs = 50;

    TQuitRequest(TEventPump &pump, TErrorFloodLimiter &errors, TErrorDisplay &standardError,
                 QObject *parent = nullptr);

    // The window whose Quit command ends the program, once it has been created.
    void SetWindow(TFrmAkai *window) { m_window = window; }
    void Request();
    bool Requested() const { return m_requested; }

private:
    void TryToQuit();

    TEventPump &m_pump;
    TErrorFloodLimiter &m_errors;
    TErrorDisplay &m_standardError;
    TFrmAkai *m_window = nullptr;
    bool m_requested = false;
    bool m_retryPending = false;
};
