#pragma once

#include <Qt>

#include <functional>

class QObject;

// A handler of a mouse-button press or release, told which button it was.
using TMouseButtonEvent = std::function<void(QObject *sender, Qt::MouseButton button)>;
