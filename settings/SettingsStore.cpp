/*
 * Turns typed reads and writes into the two forms a backend holds, text in sections and raw bytes
 * by name. Integers and flags travel as text: a write formats them and hands them to WriteString,
 * and a read parses them back, falling to the caller's default when nothing usable is there. Reads
 * and writes go through Backend(), which demands an open store, and a false result from the
 * backend's write or commit becomes an ESettingsWriteError carrying its reason.
 */
#include "settings/SettingsStore.h"

#include "settings/SettingsBackend.h"
#include "settings/SettingsWriteError.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>

namespace {
// Text outside Latin-1 turns into '?' here and is rejected with the rest.
std::optional<int> ParseInteger(const QString &text) {
    const QByteArray latin = text.toLatin1();
    const char *first = latin.constData();
    const char *last = first + latin.size();
    int base = 10;
    // The size test keeps a bare "0x" in base 10, where parsing stops at the x and the text is
    // rejected; "0x41" goes on as "41" in base 16 and gives 65.
    if (latin.size() > 2 && latin[0] == '0' && (latin[1] == 'x' || latin[1] == 'X')) {
        base = 16;
        first += 2;
        // from_chars would take a sign after the prefix.
        if (*first == '-')
            return std::nullopt;
    } else if (latin.size() > 1 && latin[0] == '+' && latin[1] != '-') {
        // from_chars takes no plus sign.
        ++first;
    }
    int value = 0;
    // The number must fill the whole text: "12a" stops before last, and "0xFFFFFFFF" is out of
    // range for an int, so both give nothing.
    const auto [end, error] = std::from_chars(first, last, value, base);
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}
} // namespace

TSettingsStore::TSettingsStore(TSettingsBackend &backend) : m_backend(backend) {}

TSettingsStore::~TSettingsStore() {
    Close();
}

// Opens are not counted: after two of them, a single Close ends access.
void TSettingsStore::Open() {
    if (m_open)
        return;
    m_backend.Open();
    m_open = true;
}

void TSettingsStore::Close() {
    if (!m_open)
        return;
    // Cleared first, so that the destructor does not close the backend again if its Close throws.
    m_open = false;
    m_backend.Close();
}

void TSettingsStore::BeginBatch() {
    Backend().BeginBatch();
}

void TSettingsStore::CommitBatch() {
    if (!Backend().CommitBatch())
        throw ESettingsWriteError(m_backend.FailureReason());
}

TSettingsBackend &TSettingsStore::Backend() {
    if (!m_open)
        throw std::logic_error("The settings store is not open");
    return m_backend;
}

QString TSettingsStore::ReadString(const QString &section, const QString &name,
                                   const QString &defaultText) {
    return Backend().ReadText(section, name).value_or(defaultText);
}

void TSettingsStore::WriteString(const QString &section, const QString &name, const QString &text) {
    if (!Backend().WriteText(section, name, text))
        throw ESettingsWriteError(section, name, m_backend.FailureReason());
}

int TSettingsStore::ReadInteger(const QString &section, const QString &name, int defaultValue) {
    const std::optional<QString> text = Backend().ReadText(section, name);
    if (!text)
        return defaultValue;
    return ParseInteger(*text).value_or(defaultValue);
}

void TSettingsStore::WriteInteger(const QString &section, const QString &name, int value) {
    WriteString(section, name, QString::number(value));
}

bool TSettingsStore::ReadBool(const QString &section, const QString &name, bool defaultValue) {
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void TSettingsStore::WriteBool(const QString &section, const QString &name, bool value) {
    WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

std::size_t TSettingsStore::ReadBlock(const QString &name, std::span<std::uint8_t> buffer) {
    const std::optional<QByteArray> bytes = Backend().ReadBytes(name);
    // A value that is too long is refused whole, not cut; a shorter one fills only the front of
    // the buffer. A stored empty value also returns 0.
    if (!bytes || static_cast<std::size_t>(bytes->size()) > buffer.size())
        return 0;
    std::copy(bytes->cbegin(), bytes->cend(), buffer.begin());
    return static_cast<std::size_t>(bytes->size());
}

void TSettingsStore::WriteBlock(const QString &name, std::span<const std::uint8_t> block) {
    const QByteArray bytes(reinterpret_cast<const char *>(block.data()),
                           static_cast<qsizetype>(block.size()));
    if (!Backend().WriteBytes(name, bytes))
        throw ESettingsWriteError(QString(), name, m_backend.FailureReason());
}

QString TSettingsStore::PartValueName(int slot) {
    return QStringLiteral("Part%1").arg(slot, 2, 10, QLatin1Char('0'));
}
