/*
 * Builds the texts of write failures: a single value's message names the value, its section if it
 * has one, and then the reason, while a batch's message is the reason alone.
 */
#include "settings/SettingsWriteError.h"

namespace {
std::string Message(const QString &section, const QString &name, const QString &reason) {
    // Both names go in with one arg call, so a "%2" inside name is not replaced.
    QString text =
        section.isEmpty()
            ? QStringLiteral("The settings value \"%1\" could not be written.").arg(name)
            : QStringLiteral("The settings value \"%1\" in section \"%2\" could not be written.")
                  .arg(name, section);
    if (!reason.isEmpty())
        text += QLatin1Char(' ') + reason;
    return text.toStdString();
}
} // namespace

ESettingsWriteError::ESettingsWriteError(const QString &section, const QString &name,
                                         const QString &reason)
    : std::runtime_error(Message(section, name, reason)), m_section(section), m_name(name) {}

ESettingsWriteError::ESettingsWriteError(const QString &reason)
    : std::runtime_error(reason.toStdString()) {}
