#include "editor/HandlerQueue.h"

#include <QScopedValueRollback>

#include <utility>

THandlerQueue::THandlerQueue(QObject *parent) : QObject(parent) {}

void THandlerQueue::Edit(TAction edit) {
    if (m_running == 0 && !m_kept.empty()) {
        Keep(std::move(edit));
        return;
    }
    Run(edit);
    RunKept();
}

void THandlerQueue::EditAfterEvent(TAction edit) {
    Keep(std::move(edit));
}

void THandlerQueue::RunNow(const TAction &action) {
    Run(action);
    RunKept();
}

void THandlerQueue::Run(const TAction &action) {
    const QScopedValueRollback running(m_running, m_running + 1);
    action();
}

void THandlerQueue::Keep(TAction edit) {
    m_kept.push_back(std::move(edit));
    // A handler that runs takes the kept edits on once it has returned; with none running,
    // they run once the event being handled is over.
    if (m_running > 0 || m_runKeptPosted)
        return;
    m_runKeptPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_runKeptPosted = false;
            RunKept();
        },
        Qt::QueuedConnection);
}

void THandlerQueue::RunKept() {
    if (m_running > 0)
        return;
    while (!m_kept.empty()) {
        TAction edit = std::move(m_kept.front());
        m_kept.pop_front();
        Run(edit);
    }
}
