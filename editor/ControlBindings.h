#pragma once

#include "module/ModuleValue.h"
#include "module/SgPart.h"
#include "module/SoundParameter.h"
#include "module/ValueRange.h"

#include <span>
#include <string_view>
#include <variant>

// What a control of the main window edits: a field of the active part, a field of the drum
// entry on show, or a module-wide value.
using TBoundValue = std::variant<TPartField, TDrumField, TModuleValue>;

// A control of the main window by its object name, and the value that it edits.
struct TControlBinding {
    const char *ObjectName;
    TBoundValue Value;
    // Channels and programs are held from 0 and shown from 1.
    int ShownAboveHeld = 0;
};

// The one table between the main window's object names and the values of the module layer.
namespace ControlBindings {

std::span<const TControlBinding> All();
// The binding of the named control; none for a control that edits no value.
const TControlBinding *Find(std::string_view objectName);
// The range and default of the value as the named control shows them; a control that edits
// no value throws std::invalid_argument.
TValueRange ShownRangeOf(std::string_view objectName);
// The sound parameter that the named control edits; none for any other control.
const TSoundParameter *SoundParameterOf(std::string_view objectName);

} // namespace ControlBindings
