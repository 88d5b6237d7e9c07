#pragma once

#include <functional>

class QObject;

// What a control shows at one moment (a knob's value, a spin edit's text, the checked state
// of a toggle, a list's selected entry), to be given back to the control later without the
// control reporting it as a change. A control with nothing of that kind keeps nothing.
class TControlState {
public:
    explicit TControlState(QObject *control);

    void Restore() const;

private:
    std::function<void()> m_restore;
};
