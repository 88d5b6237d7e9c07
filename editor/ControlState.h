#pragma once

#include <functional>

class QObject;

// What a control shows at one moment (a knob's value, a spin edit's text, the checked state
// of a toggle, a list's selected entry), to be given back to the control later. Giving it back
// is a setting like any other: the control reports it as a change where it reports those, and
// the caller ignores that report. A control with nothing of that kind keeps nothing.
class TControlState {
public:
    explicit TControlState(QObject *control);

    void Restore() const;

private:
    std::function<void()> m_restore;
};
