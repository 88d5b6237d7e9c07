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

    // Until CommitBatch, writes are kept in memory only and nothing reaches the stored place;
    // closing first forgets them.
    virtual void BeginBatch() = 0;
    // Makes every write of the batch durable at once: afterwards the stored place holds all of
    // them, and when it fails, none. False when it failed.
    virtual bool CommitBatch() = 0;
    // Why the last write or commit failed, naming the stored place:
    // Could not write "/home/user/.config/Zorvek/Pultrion.conf": Permission denied
    virtual QString FailureReason() const = 0;

    // Nothing when the section or the value is missing, or the value is not held as text.
    virtual std::optional<QString> ReadText(const QString &section, const QString &name) = 0;
    // Returns once the value is durable (or, in a batch, kept for its commit); false when it
    // could not be written.
    virtual bool WriteText(const QString &section, const QString &name, const QString &text) = 0;

    // Nothing when the value is missing or not held as raw bytes.
    virtual std::optional<QByteArray> ReadBytes(const QString &name) = 0;
    // Like WriteText.
    virtual bool WriteBytes(const QString &name, const QByteArray &bytes) = 0;
};
