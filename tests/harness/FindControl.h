#pragma once

#include <QObject>
#include <QString>

namespace Harness {

// A control or strip cell of a window by its component name; fails the test when missing.
template <class TControl> TControl *FindControl(const QObject &window, const QString &name) {
    auto *control = window.findChild<TControl *>(name);
    if (control == nullptr)
        qFatal("The window has no %s", qPrintable(name));
    return control;
}

} // namespace Harness
