#pragma once

#include <QUndoStack>

#include <memory>

class TEditStep;

// The user's edits as steps to undo and redo, the latest StepLimit of them. It lives as long as
// the program runs and is stored nowhere.
class TEditHistory {
public:
    static constexpr int StepLimit = 1000;

    TEditHistory();

    const QUndoStack &Steps() const { return m_steps; }
    QUndoStack &Steps() { return m_steps; }

    // The step goes on with the latest one where it can; one that changes nothing is dropped.
    void Push(std::unique_ptr<TEditStep> step);
    void Clear() { m_steps.clear(); }
    // How many steps were pushed so far, to tell whether an edit made one.
    unsigned long long PushCount() const { return m_pushCount; }

    // Each plays its step whole, then raises the error that a send raised on the way.
    void Undo();
    void Redo();

private:
    void Play(int index, void (QUndoStack::*play)());

    QUndoStack m_steps;
    unsigned long long m_pushCount = 0;
};
