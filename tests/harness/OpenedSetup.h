#pragma once

#include "module/Setup.h"

#include <QString>

#include <optional>

namespace Harness {

// A set-up file as the program reads it, with a refusal kept as its text: a test checks that
// the file was read, and fails with the reason, before it looks at the set-up.
struct TOpenedSetup {
    std::optional<TSetup> Setup;
    QString Error;
};

TOpenedSetup OpenSetupFile(const QString &path);

} // namespace Harness
