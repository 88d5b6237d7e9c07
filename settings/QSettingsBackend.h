#pragma once

#include "settings/SettingsBackend.h"

#include <QMap>
#include <QSettings>
#include <QVariant>

#include <memory>
#include <optional>

// The settings of the current user in the platform's native place: organisation "Zorvek",
// application "Pultrion" (on Linux Zorvek/Pultrion.conf in the user's configuration folder).
// Each commit replaces the whole file at once (a new file, flushed, renamed over the old), so
// a program killed at any moment leaves the old store or the new one, each whole. Values that
// the program does not know are kept.
class TQSettingsBackend : public TSettingsBackend {
public:
    TQSettingsBackend();
    // The settings in the given file instead (a session's own folder), in the same format.
    explicit TQSettingsBackend(QString fileName);
    ~TQSettingsBackend() override;

    void Open() override;
    void Close() override;
    void BeginBatch() override;
    bool CommitBatch() override;
    QString FailureReason() const override { return m_failure; }

    std::optional<QString> ReadText(const QString &section, const QString &name) override;
    bool WriteText(const QString &section, const QString &name, const QString &text) override;
    std::optional<QByteArray> ReadBytes(const QString &name) override;
    bool WriteBytes(const QString &name, const QByteArray &bytes) override;

private:
    QSettings &Settings();
    QVariant Value(const QString &key);
    bool Write(const QString &key, const QVariant &value);
    bool Commit();

    // Empty for the user's native place.
    QString m_fileName;
    std::unique_ptr<QSettings> m_settings;
    // The writes of the batch under way, kept here: QSettings would write what it holds when
    // it is closed, a batch cut short included.
    std::optional<QMap<QString, QVariant>> m_batch;
    QString m_failure;
};
