#pragma once

#include "app/SettingsBackend.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

// Settings held in memory for tests. Values are kept under "Section/Name", part values under
// their name; a test may plant any variant to stand for a value of another type. Every call
// is logged, and a chosen write can be made to fail.
class TMemorySettingsBackend : public TSettingsBackend {
public:
    void Open() override;
    void Close() override;
    std::optional<QString> ReadText(const QString &section, const QString &name) override;
    bool WriteText(const QString &section, const QString &name, const QString &text) override;
    std::optional<QByteArray> ReadBytes(const QString &name) override;
    bool WriteBytes(const QString &name, const QByteArray &bytes) override;

    // The nth write from now on (1 for the next) fails and leaves its value alone; 0 never.
    void FailAtWrite(int n);

    QMap<QString, QVariant> Values;
    // "open", "close", "read Section/Name", "write Section/Name=text", "write Name (n bytes)",
    // and what a test adds.
    QStringList Log;

private:
    bool WriteFails();

    int m_failAt = 0;
};
