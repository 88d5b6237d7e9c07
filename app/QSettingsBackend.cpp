#include "app/QSettingsBackend.h"

#include <stdexcept>

namespace {
QString SectionKey(const QString &section, const QString &name) {
    return section + QLatin1Char('/') + name;
}
} // namespace

TQSettingsBackend::TQSettingsBackend() = default;

TQSettingsBackend::~TQSettingsBackend() = default;

void TQSettingsBackend::Open() {
    if (m_settings)
        return;
    m_settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Zorvek"), QStringLiteral("Pultrion"));
    // Only the user's own values count; an organisation-wide or system-wide file must not
    // stand in for a missing value.
    m_settings->setFallbacksEnabled(false);
}

void TQSettingsBackend::Close() {
    m_settings.reset();
}

QSettings &TQSettingsBackend::Settings() {
    if (!m_settings)
        throw std::logic_error("The settings are not open");
    return *m_settings;
}

std::optional<QString> TQSettingsBackend::ReadText(const QString &section, const QString &name) {
    const QVariant value = Settings().value(SectionKey(section, name));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool TQSettingsBackend::WriteText(const QString &section, const QString &name,
                                  const QString &text) {
    Settings().setValue(SectionKey(section, name), text);
    return Commit();
}

std::optional<QByteArray> TQSettingsBackend::ReadBytes(const QString &name) {
    const QVariant value = Settings().value(name);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

bool TQSettingsBackend::WriteBytes(const QString &name, const QByteArray &bytes) {
    Settings().setValue(name, bytes);
    return Commit();
}

bool TQSettingsBackend::Commit() {
    // sync() replaces the whole file at once. A format error only concerns what was read
    // from the file; the write itself went through.
    m_settings->sync();
    return m_settings->status() != QSettings::AccessError;
}
