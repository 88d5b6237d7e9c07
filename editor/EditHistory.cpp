#include "editor/EditHistory.h"

#include "editor/EditStep.h"

#include <exception>

TEditHistory::TEditHistory() {
    m_steps.setUndoLimit(StepLimit);
}

// Counted first: whoever the stack's signals reach during the push sees the count with it.
void TEditHistory::Push(std::unique_ptr<TEditStep> step) {
    ++m_pushCount;
    m_steps.push(step.release());
}

void TEditHistory::Undo() {
    Play(m_steps.index() - 1, &QUndoStack::undo);
}

void TEditHistory::Redo() {
    Play(m_steps.index(), &QUndoStack::redo);
}

void TEditHistory::Play(int index, void (QUndoStack::*play)()) {
    if (index < 0 || index >= m_steps.count())
        return;
    // The stack is told of errors only after it has moved on: a step is undone or redone as
    // far as its sends went, like an edit by hand.
    auto *step = dynamic_cast<TEditStep *>(const_cast<QUndoCommand *>(m_steps.command(index)));
    (m_steps.*play)();
    if (step == nullptr)
        return;
    if (const std::exception_ptr error = step->TakeError())
        std::rethrow_exception(error);
}
