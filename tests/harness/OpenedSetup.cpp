/*
 * Reads a set-up file and turns a standard exception into its text, leaving Setup empty.
 */
#include "harness/OpenedSetup.h"

#include "module/SetupFile.h"

#include <exception>

namespace Harness {

TOpenedSetup OpenSetupFile(const QString &path) {
    try {
        return {SetupFile::Read(path), QString()};
    } catch (const std::exception &error) {
        return {std::nullopt, QString::fromStdString(error.what())};
    }
}

} // namespace Harness
