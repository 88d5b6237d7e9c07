/*
 * Turns a quit request into repeated attempts: Request redirects the errors and stops the pump,
 * then TryToQuit either calls the window's Quit handler or sets a timer to try again.
 */
#include "app/QuitRequest.h"

#include "app/ErrorFloodLimiter.h"
#include "editor/FrmMain.h"
#include "platform/EventPump.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {
constexpr int MainLoopLevel = 1;
} // namespace

TQuitRequest::TQuitRequest(TEventPump &pump, TErrorFloodLimiter &errors,
                           TErrorDisplay &standardError, QObject *parent)
    : QObject(parent), m_pump(pump), m_errors(errors), m_standardError(standardError) {}

void TQuitRequest::Request() {
    m_requested = true;
    m_errors.SetDisplay(m_standardError);
    m_pump.RequestStop();
    TryToQuit();
}

void TQuitRequest::TryToQuit() {
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    // The level is 1 while only the main event loop runs; 2 or more means a loop nested in it.
    if (m_window == nullptr || QThread::currentThread()->loopLevel() > MainLoopLevel) {
        // Further requests during the wait share the one pending timer.
        if (!m_retryPending) {
            m_retryPending = true;
            QTimer::singleShot(RetryMs, this, [this] {
                m_retryPending = false;
                TryToQuit();
            });
        }
        return;
    }
    m_window->mnQuitClick(nullptr);
}
