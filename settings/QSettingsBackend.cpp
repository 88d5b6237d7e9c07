/*
 * Stores texts and byte arrays through QSettings, either in a given INI file or in the user's
 * native settings. Open must come before any read or write, which otherwise throws
 * std::logic_error. A write outside a batch goes to the file at once through Commit; between
 * BeginBatch and CommitBatch writes are only staged in m_batch, and then go out with a single
 * sync.
 */
#include "settings/QSettingsBackend.h"

#include "settings/SettingsFile.h"

#include <stdexcept>
#include <utility>

namespace {
// The slash makes the section a QSettings group: "A" and "b" give "A/b", which an INI file holds
// as key b under [A].
QString SectionKey(const QString &section, const QString &name) {
    return section + QLatin1Char('/') + name;
}
} // namespace

TQSettingsBackend::TQSettingsBackend() = default;

TQSettingsBackend::TQSettingsBackend(QString fileName) : m_fileName(std::move(fileName)) {}

TQSettingsBackend::~TQSettingsBackend() = default;

void TQSettingsBackend::Open() {
    if (m_settings)
        return;
    if (!m_fileName.isEmpty()) {
        m_settings = std::make_unique<QSettings>(m_fileName, QSettings::IniFormat);
        return;
    }
    m_settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Zorvek"), QStringLiteral("Pultrion"));
    // Only the user's own values count; an organisation-wide or system-wide file must not
    // stand in for a missing value.
    m_settings->setFallbacksEnabled(false);
}

void TQSettingsBackend::Close() {
    // Staged writes that were not committed are lost here.
    m_batch.reset();
    m_settings.reset();
}

void TQSettingsBackend::BeginBatch() {
    // Called only for its check: it throws when the settings are not open, before a batch begins.
    Settings();
    // A batch already under way is replaced, and its staged writes are discarded.
    m_batch.emplace();
}

bool TQSettingsBackend::CommitBatch() {
    if (!m_batch)
        throw std::logic_error("No batch of settings writes is under way");
    const QMap<QString, QVariant> batch = std::move(*m_batch);
    // The batch ends before anything is written, so it is over even when the commit fails, and a
    // repeated CommitBatch throws.
    m_batch.reset();
    for (auto value = batch.cbegin(); value != batch.cend(); ++value)
        Settings().setValue(value.key(), value.value());
    return Commit();
}

QSettings &TQSettingsBackend::Settings() {
    if (!m_settings)
        throw std::logic_error("The settings are not open");
    return *m_settings;
}

QVariant TQSettingsBackend::Value(const QString &key) {
    if (m_batch) {
        // Staged values come first, so that a read during a batch sees what the batch has written.
        const auto staged = m_batch->constFind(key);
        if (staged != m_batch->cend())
            return *staged;
    }
    return Settings().value(key);
}

std::optional<QString> TQSettingsBackend::ReadText(const QString &section, const QString &name) {
    const QVariant value = Value(SectionKey(section, name));
    // A missing key gives an invalid QVariant and so fails this test too; a value of another type
    // is treated as missing, not converted.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool TQSettingsBackend::WriteText(const QString &section, const QString &name,
                                  const QString &text) {
    return Write(SectionKey(section, name), text);
}

std::optional<QByteArray> TQSettingsBackend::ReadBytes(const QString &name) {
    const QVariant value = Value(name);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

bool TQSettingsBackend::WriteBytes(const QString &name, const QByteArray &bytes) {
    return Write(name, bytes);
}

bool TQSettingsBackend::Write(const QString &key, const QVariant &value) {
    if (m_batch) {
        Settings();
        m_batch->insert(key, value);
        // True means only that the value is staged; whether it reaches the file is known from
        // CommitBatch.
        return true;
    }
    Settings().setValue(key, value);
    return Commit();
}

bool TQSettingsBackend::Commit() {
    const QString file = m_settings->fileName();
    // The cleanup comes before sync(), which itself needs a lock and a temporary file to write.
    SettingsFile::RemoveStaleLocks(file);
    SettingsFile::RemoveStaleTemporaryFiles(file);
    // sync() replaces the whole file at once. A format error only concerns what was read
    // from the file; the write itself went through.
    m_settings->sync();
    if (m_settings->status() != QSettings::AccessError) {
        // A success clears the reason of an earlier failure, so m_failure describes the latest
        // commit only.
        m_failure.clear();
        return true;
    }
    m_failure = SettingsFile::WriteFailure(file);
    return false;
}
