#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where the settings store keeps its values: text values in sections, and raw bytes directly
// under the program's key.
class TSettingsBackend {
public:
    virtual ~TSettingsBackend() = default;

    virtual void Open() = 0;
    virtual void Close() = 0;

    // Nothing when the section or the value is missing, or the value is not held as text.
    virtual std::optional<QString> ReadText(const QString &section, const QString &name) = 0;
    // Returns once the value is durable; false when it could not be written.
    virtual bool WriteText(const QString &section, const QString &name, const QString &text) = 0;

    // Nothing when the value is missing or not held as raw bytes.
    virtual std::optional<QByteArray> ReadBytes(const QString &name) = 0;
    // Returns once the value is durable; false when it could not be written.
    virtual bool WriteBytes(const QString &name, const QByteArray &bytes) = 0;
};
