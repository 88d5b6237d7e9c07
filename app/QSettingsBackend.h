#pragma once

#include "app/SettingsBackend.h"

#include <QSettings>

#include <memory>

// The settings of the current user in the platform's native place: organisation "Zorvek",
// application "Pultrion" (on Linux Zorvek/Pultrion.conf in the user's configuration folder).
class TQSettingsBackend : public TSettingsBackend {
public:
    TQSettingsBackend();
    ~TQSettingsBackend() override;

    void Open() override;
    void Close() override;

    std::optional<QString> ReadText(const QString &section, const QString &name) override;
    bool WriteText(const QString &section, const QString &name, const QString &text) override;
    std::optional<QByteArray> ReadBytes(const QString &name) override;
    bool WriteBytes(const QString &name, const QByteArray &bytes) override;

private:
    QSettings &Settings();
    bool Commit();

    std::unique_ptr<QSettings> m_settings;
};
