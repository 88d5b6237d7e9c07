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
    Log.append(QStringLiteral("close"));
}

std::optional<QString> TMemorySettingsBackend::ReadText(const QString &section,
                                                        const QString &name) {
    const QString key = SectionKey(section, name);
    Log.append(QStringLiteral("read ") + key);
    const QVariant value = Values.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool TMemorySettingsBackend::WriteText(const QString &section, const QString &name,
                                       const QString &text) {
    const QString key = SectionKey(section, name);
    Log.append(QStringLiteral("write %1=%2").arg(key, text));
    if (WriteFails())
        return false;
    Values.insert(key, text);
    return true;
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
    if (WriteFails())
        return false;
    Values.insert(name, bytes);
    return true;
}

void TMemorySettingsBackend::FailAtWrite(int n) {
    m_failAt = n;
}

bool TMemorySettingsBackend::WriteFails() {
    if (m_failAt == 0)
        return false;
    return --m_failAt == 0;
}
