#pragma once

#include "settings/SettingsBackend.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

#include <optional>

// Settings held in memory for tests. Values are kept under "Section/Name", part values under
// their name; a test may plant any variant to stand for a value of another type. Every call
// is logged, and a chosen write can be made to fail.
class TMemorySettingsBackend : public TSettingsBackend {
public:
    void Open() override;
    void Close() override;
    void BeginBatch() override;
    bool CommitBatch() override;
    QString FailureReason() const override { return m_failure; }
    std::optional<QString> ReadText(const QString &section, const QString &name) override;
    bool WriteText(const QString &section, const QString &name, const QString &text) override;
    std::optional<QByteArray> ReadBytes(const QString &name) override;
    bool WriteBytes(const QString &name, const QByteArray &bytes) override;

    // The nth write from now on (1 for the next) fails and leaves its value alone; 0 never.
    // In a batch, a failing write makes the commit fail.
    void FailAtWrite(int n);

    // The reason that a failed write or commit gives.
    static constexpr const char *Failure = "Could not write \"memory\": refused by the test";

    QMap<QString, QVariant> Values;
    // "open", "close", "read Section/Name", "write Section/Name=text", "write Name (n bytes)",
    // "begin batch", "commit batch", and what a test adds.
    QStringList Log;

private:
    bool WriteFails();
    bool Write(const QString &key, const QVariant &value);

    int m_failAt = 0;
    std::optional<QMap<QString, QVariant>> m_batch;
    bool m_batchFailed = false;
    QString m_failure;
};
