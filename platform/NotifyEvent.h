#pragma once

#include <functional>

class QObject;

// A component's notify event: one assignable handler that is called with the component as
// sender. Assigning replaces the handler, assigning nothing detaches it.
using TNotifyEvent = std::function<void(QObject *sender)>;
