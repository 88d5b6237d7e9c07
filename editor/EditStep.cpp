/*
 * Undo steps that keep the values from before and after an edit and replay them through
 * TStepPlayer. On a push, QUndoStack calls redo, which plays nothing that first time, and then
 * offers the new step to the previous one through mergeWith. Later undo and redo calls reach the
 * subclass's Play, and an exception from it waits in m_error for TakeError instead of passing
 * through the stack. In a merge the base checks kind, gesture and play state, and the subclass
 * checks what was changed and takes the after-values.
 */
#include "editor/EditStep.h"

namespace {

// Steps that may go on with a later edit share one id; the others have none.
constexpr int ContinuableStepId = 1;
// QUndoStack attempts no merge for a command whose id is -1.
constexpr int NoStepId = -1;

bool GoesOn(const TStepGesture &earlier, const TStepGesture &later) {
    using TMotion = TStepGesture::TMotion;
    if (earlier.Control != later.Control || earlier.Motion != later.Motion)
        return false;
    switch (earlier.Motion) {
    case TMotion::Single:
        return false;
    case TMotion::Drag:
    case TMotion::Typing:
        return earlier.Number == later.Number;
    // From 0xFFFFFF00 to 0x00000064 the unsigned difference is 356 ms, which is within
    // WheelStepMs.
    case TMotion::Wheel:
        // The tick counter wraps around; the difference does not.
        return static_cast<std::uint32_t>(later.TimeMs - earlier.TimeMs) <= TEditStep::WheelStepMs;
    }
    return false;
}

} // namespace

// Relies on the declaration order of TStepKind: a new kind must stand inside its own group, or it
// gets the wrong scope.
TStepScope ScopeOf(TStepKind kind) {
    if (kind <= TStepKind::ResetPart)
        return TStepScope::Part;
    if (kind <= TStepKind::MultiMode)
        return TStepScope::ModuleSetting;
    return TStepScope::Setup;
}

TEditStep::TEditStep(TStepPlayer &player, TStepKind kind, const QString &text,
                     const TStepGesture &gesture)
    : QUndoCommand(text), m_player(player), m_kind(kind), m_gesture(gesture) {}

void TEditStep::undo() {
    m_played = true;
    try {
        Play(false);
    } catch (...) {
        m_error = std::current_exception();
    }
}

void TEditStep::redo() {
    // The exchange yields the old flag: false at the push, so nothing is played, and true from
    // then on.
    if (!std::exchange(m_pushed, true))
        return;
    m_played = true;
    try {
        Play(true);
    } catch (...) {
        m_error = std::current_exception();
    }
}

int TEditStep::id() const {
    return m_gesture.Motion == TStepGesture::TMotion::Single ? NoStepId : ContinuableStepId;
}

bool TEditStep::mergeWith(const QUndoCommand *other) {
    const auto *later = dynamic_cast<const TEditStep *>(other);
    // TakeAfter comes last because it changes this step, so the other conditions must hold first.
    if (later == nullptr || m_played || later->m_kind != m_kind ||
        !GoesOn(m_gesture, later->m_gesture) || !TakeAfter(*later))
        return false;
    // Wheel time runs from the latest notch: notches at 0, 400 and 800 ms make one step.
    m_gesture.TimeMs = later->m_gesture.TimeMs;
    // An edit turned back where it began is no step.
    setObsolete(ChangesNothing());
    return true;
}

TPartStep::TPartStep(TStepPlayer &player, TStepKind kind, const QString &text,
                     const TStepGesture &gesture, std::vector<TSlotChange> changes)
    : TEditStep(player, kind, text, gesture), m_changes(std::move(changes)) {}

// Going back runs in reverse order, so a slot listed twice would end with its earliest record.
void TPartStep::Play(bool forward) {
    if (forward)
        for (const TSlotChange &change : m_changes)
            Player().PlayPart(Kind(), Control(), change.Slot, change.After);
    else
        for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change)
            Player().PlayPart(Kind(), Control(), change->Slot, change->Before);
}

bool TPartStep::TakeAfter(const TEditStep &later) {
    const auto *step = dynamic_cast<const TPartStep *>(&later);
    if (step == nullptr || step->m_changes.size() != m_changes.size())
        return false;
    // All slots are compared before a value is taken, so a refusal leaves this step unchanged.
    for (std::size_t n = 0; n < m_changes.size(); ++n)
        if (step->m_changes[n].Slot != m_changes[n].Slot)
            return false;
    for (std::size_t n = 0; n < m_changes.size(); ++n)
        m_changes[n].After = step->m_changes[n].After;
    return true;
}

bool TPartStep::ChangesNothing() const {
    for (const TSlotChange &change : m_changes)
        if (change.Before != change.After)
            return false;
    return true;
}

TModuleValueStep::TModuleValueStep(TStepPlayer &player, TStepKind kind, const QString &text,
                                   const TStepGesture &gesture, int before, int after)
    : TEditStep(player, kind, text, gesture), m_before(before), m_after(after) {}

void TModuleValueStep::Play(bool forward) {
    Player().PlayModuleSetting(Kind(), forward ? m_after : m_before);
}

bool TModuleValueStep::TakeAfter(const TEditStep &later) {
    const auto *step = dynamic_cast<const TModuleValueStep *>(&later);
    if (step == nullptr)
        return false;
    // m_before stays: 64 to 70 followed by 70 to 75 becomes 64 to 75.
    m_after = step->m_after;
    return true;
}

// The empty gesture has the motion Single, so these steps get NoStepId and stay separate.
TSetupStep::TSetupStep(TStepPlayer &player, TStepKind kind, const QString &text,
                       const TSetup &before, const TSetup &after)
    : TEditStep(player, kind, text, {}), m_before(before), m_after(after) {}

void TSetupStep::Play(bool forward) {
    Player().PlaySetup(Kind(), forward ? m_after : m_before, forward);
}
