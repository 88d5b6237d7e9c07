#pragma once

#include <QString>

#include <stdexcept>

// A value of the settings store that could not be written, or a whole batch of them.
class ESettingsWriteError : public std::runtime_error {
public:
    // Section is empty for a part value, which lies directly under the program's key. Reason
    // names the stored place and what went wrong there.
    ESettingsWriteError(const QString &section, const QString &name, const QString &reason);
    // A batch of writes of which none was stored.
    explicit ESettingsWriteError(const QString &reason);

    const QString &Section() const { return m_section; }
    const QString &Name() const { return m_name; }

private:
    QString m_section;
    QString m_name;
};
