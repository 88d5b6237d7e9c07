/*
 * Keeps settings in a map and logs each call made through the backend interface, so tests can
 * check both the values and the order of access. Both write methods go through Write, which either
 * stores at once or collects into the open batch until CommitBatch. Reads look only at the stored
 * values, so they do not see a batch that is still open.
 */
#include "harness/MemorySettingsBackend.h"

namespace {
QString SectionKey(const QString &section, const QString &name) {
    return section + QLatin1Char('/') + name;
}
} // namespace

void TMemorySettingsBackend::Open() {
    Log.append(QStringLiteral("open"));
}

void TMemorySettingsBackend::Close() {
    m_batch.reset();
    Log.append(QStringLiteral("close"));
}

void TMemorySettingsBackend::BeginBatch() {
    Log.append(QStringLiteral("begin batch"));
    m_batch.emplace();
    m_batchFailed = false;
}

bool TMemorySettingsBackend::CommitBatch() {
    Log.append(QStringLiteral("commit batch"));
    const QMap<QString, QVariant> batch = m_batch.value_or(QMap<QString, QVariant>());
    m_batch.reset();
    // One failed write discards the whole batch, and Values stays as it was before.
    if (m_batchFailed) {
        m_failure = QLatin1String(Failure);
        return false;
    }
    Values.insert(batch);
    return true;
}

std::optional<QString> TMemorySettingsBackend::ReadText(const QString &section,
                                                        const QString &name) {
    const QString key = SectionKey(section, name);
    Log.append(QStringLiteral("read ") + key);
    const QVariant value = Values.value(key);
    // A missing key and a value of another type both read as nothing; no conversion is tried.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool TMemorySettingsBackend::WriteText(const QString &section, const QString &name,
                                       const QString &text) {
    const QString key = SectionKey(section, name);
    Log.append(QStringLiteral("write %1=%2").arg(key, text));
    return Write(key, text);
}

std::optional<QByteArray> TMemorySettingsBackend::ReadBytes(const QString &name) {
    Log.append(QStringLiteral("read ") + name);
    const QVariant value = Values.value(name);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

bool TMemorySettingsBackend::WriteBytes(const QString &name, const QByteArray &bytes) {
    Log.append(QStringLiteral("write %1 (%2 bytes)").arg(name).arg(bytes.size()));
    return Write(name, bytes);
}

// The failure countdown runs first, so writes inside a batch count too. There a failure is only
// remembered and true is returned, since the commit reports it.
bool TMemorySettingsBackend::Write(const QString &key, const QVariant &value) {
    const bool fails = WriteFails();
    if (m_batch) {
        m_batchFailed = m_batchFailed || fails;
        m_batch->insert(key, value);
        return true;
    }
    if (fails) {
        m_failure = QLatin1String(Failure);
        return false;
    }
    Values.insert(key, value);
    return true;
}

void TMemorySettingsBackend::FailAtWrite(int n) {
    m_failAt = n;
}

bool TMemorySettingsBackend::WriteFails() {
    if (m_failAt == 0)
        return false;
    // After FailAtWrite(3) the count goes 2, 1, 0: the third write fails, and at 0 later writes
    // succeed again.
    return --m_failAt == 0;
}
