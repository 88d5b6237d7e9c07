/*
 * Looks texts up by walking the table from its start, so the first of two equal entries wins. The
 * table is only viewed through a span and must outlive this object.
 */
#include "platform/TableVersionSource.h"

TTableVersionSource::TTableVersionSource() : m_entries(ProgramVersionTable()) {}

TTableVersionSource::TTableVersionSource(std::span<const TVersionEntry> entries)
    : m_entries(entries) {}

bool TTableVersionSource::HasVersionInfo() const {
    return !m_entries.empty();
}

std::optional<QString> TTableVersionSource::Value(const QString &block, const QString &key) const {
    for (const TVersionEntry &entry : m_entries) {
        if (block.compare(QLatin1String(entry.Block), Qt::CaseInsensitive) == 0 &&
            key.compare(QLatin1String(entry.Key), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(entry.Value);
    }
    return std::nullopt;
}
