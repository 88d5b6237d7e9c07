#pragma once

#include "settings/QSettingsBackend.h"
#include "settings/SettingsBackend.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

// The settings of a managed session, in a file in the session's folder. What the program
// writes is held in memory and reaches the file only when the session is saved: a session
// closed or switched without saving keeps its folder as it was saved last.
class TSessionSettingsBackend : public TSettingsBackend {
public:
    explicit TSessionSettingsBackend(const QString &fileName);
    ~TSessionSettingsBackend() override;

    // Makes the file in another folder the settings; what was not saved is dropped.
    void MoveTo(const QString &fileName);
    // Writes what is held into the file at once; false when that failed (FailureReason).
    bool Save();

    void Open() override {}
    void Close() override { m_batch.reset(); }
    void BeginBatch() override { m_batch.emplace(); }
    bool CommitBatch() override;
    QString FailureReason() const override { return m_file->FailureReason(); }

    std::optional<QString> ReadText(const QString &section, const QString &name) override;
    bool WriteText(const QString &section, const QString &name, const QString &text) override;
    std::optional<QByteArray> ReadBytes(const QString &name) override;
    bool WriteBytes(const QString &name, const QByteArray &bytes) override;

private:
    struct TValues {
        QMap<QPair<QString, QString>, QString> Texts;
        QMap<QString, QByteArray> Bytes;
        void Add(const TValues &later);
    };

    TValues &Target() { return m_batch ? *m_batch : m_held; }

    std::unique_ptr<TQSettingsBackend> m_file;
    TValues m_held;
    std::optional<TValues> m_batch;
};
