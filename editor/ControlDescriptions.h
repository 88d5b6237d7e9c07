#pragma once

#include <QString>

#include <string_view>

class QWidget;

// What the main window's controls are called for a screen reader, and their tooltips: the
// parameter, its range as shown and the message that it sends ("Cut-off −50…50 (NRPN 1/32)").
namespace ControlDescriptions {

// Empty for a control that the window does not describe.
QString NameOf(std::string_view objectName);
QString ToolTipOf(std::string_view objectName);
// Names every control of the window and its knobs' value displays, with their tooltips.
void Describe(QWidget &window);

} // namespace ControlDescriptions
