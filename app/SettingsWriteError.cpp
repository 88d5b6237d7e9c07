/*
 * Words the error from the value's name, with the section when there is one, and keeps both for
 * the code that catches it.
 */
#include "app/SettingsWriteError.h"

namespace {
std::string Message(const QString &section, const QString &name) {
    // One arg() call fills both places, so a "%1" inside a name stays as it is.
    const QString text =
        section.isEmpty()
            ? QStringLiteral("The settings value \"%1\" could not be written.").arg(name)
            : QStringLiteral("The settings value \"%1\" in section \"%2\" could not be written.")
                  .arg(name, section);
    return text.toStdString();
}
} // namespace

ESettingsWriteError::ESettingsWriteError(const QString &section, const QString &name)
    : std::runtime_error(Message(section, name)), m_section(section), m_name(name) {}
