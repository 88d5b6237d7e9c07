#pragma once

#include "module/SgPart.h"

#include <QString>

namespace Harness {

// The part record's field of that name ("CutOff", "Channel", ...); an unknown name ends the
// test program, as a mistyped test row would otherwise test nothing.
TPartField PartFieldNamed(const QString &name);

} // namespace Harness
