#pragma once

#include "controls/MouseButtonEvent.h"
#include "platform/NotifyEvent.h"

// What the panels ask of the window for the events of their controls: the handler that the
// window binds to the named control's event. A control without one gets an empty event.
class TControlEvents {
public:
    virtual TNotifyEvent Change(const char *control) = 0;
    virtual TMouseButtonEvent MouseDown(const char *control) = 0;
    virtual TMouseButtonEvent MouseUp(const char *control) = 0;

protected:
    ~TControlEvents() = default;
};
