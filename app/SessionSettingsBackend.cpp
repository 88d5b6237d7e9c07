/*
 * Stacks up to three layers of values: an open batch, the values held since the last save, and the
 * file. Writes go to the topmost layer in memory, reads search from the top down, CommitBatch
 * folds the batch into the held values, and Save carries the held values to the file in one batch
 * of its own.
 */
#include "app/SessionSettingsBackend.h"

// On a key that both have, insert() replaces the value, so the later one wins.
void TSessionSettingsBackend::TValues::Add(const TValues &later) {
    for (auto text = later.Texts.cbegin(); text != later.Texts.cend(); ++text)
        Texts.insert(text.key(), text.value());
    for (auto bytes = later.Bytes.cbegin(); bytes != later.Bytes.cend(); ++bytes)
        Bytes.insert(bytes.key(), bytes.value());
}

TSessionSettingsBackend::TSessionSettingsBackend(const QString &fileName)
    : m_file(std::make_unique<TQSettingsBackend>(fileName)) {}

TSessionSettingsBackend::~TSessionSettingsBackend() = default;

void TSessionSettingsBackend::MoveTo(const QString &fileName) {
    m_file = std::make_unique<TQSettingsBackend>(fileName);
    m_held = {};
    m_batch.reset();
}

// Values of a batch that is still open stay out of the save until CommitBatch has moved them to
// m_held.
bool TSessionSettingsBackend::Save() {
    m_file->Open();
    m_file->BeginBatch();
    for (auto text = m_held.Texts.cbegin(); text != m_held.Texts.cend(); ++text)
        m_file->WriteText(text.key().first, text.key().second, text.value());
    for (auto bytes = m_held.Bytes.cbegin(); bytes != m_held.Bytes.cend(); ++bytes)
        m_file->WriteBytes(bytes.key(), bytes.value());
    // The held values stay after a failure, so reads still find them and another Save writes them
    // again.
    if (!m_file->CommitBatch())
        return false;
    m_held = {};
    return true;
}

// True says nothing about the file, which is not touched here.
bool TSessionSettingsBackend::CommitBatch() {
    if (m_batch)
        m_held.Add(*m_batch);
    m_batch.reset();
    return true;
}

std::optional<QString> TSessionSettingsBackend::ReadText(const QString &section,
                                                         const QString &name) {
    const QPair<QString, QString> key(section, name);
    // The batch comes first, so a value written twice reads back as its newest text before the
    // commit too.
    for (const TValues *values : {m_batch ? &*m_batch : nullptr, &m_held})
        if (values && values->Texts.contains(key))
            return values->Texts.value(key);
    m_file->Open();
    return m_file->ReadText(section, name);
}

bool TSessionSettingsBackend::WriteText(const QString &section, const QString &name,
                                        const QString &text) {
    Target().Texts.insert({section, name}, text);
    return true;
}

std::optional<QByteArray> TSessionSettingsBackend::ReadBytes(const QString &name) {
    for (const TValues *values : {m_batch ? &*m_batch : nullptr, &m_held})
        if (values && values->Bytes.contains(name))
            return values->Bytes.value(name);
    m_file->Open();
    return m_file->ReadBytes(name);
}

bool TSessionSettingsBackend::WriteBytes(const QString &name, const QByteArray &bytes) {
    Target().Bytes.insert(name, bytes);
    return true;
}
