#pragma once

#include <QString>

#include <stdexcept>

// A value of the settings store that could not be written.
class ESettingsWriteError : public std::runtime_error {
public:
    // Section is empty for a part value, which lies directly under the program's key.
    ESettingsWriteError(const QString &section, const QString &name);

    const QString &Section() const { return m_section; }
    const QString &Name() const { return m_name; }

private:
    QString m_section;
    QString m_name;
};
