#pragma once

#include "platform/VersionSource.h"
#include "platform/VersionTable.h"

#include <span>

// Version texts from a table, by default the program's own. Blocks and keys are matched
// without regard to letter case, as the version information of a program file is.
class TTableVersionSource : public TVersionSource {
public:
    TTableVersionSource();
    explicit TTableVersionSource(std::span<const TVersionEntry> entries);

    bool HasVersionInfo() const override;
    std::optional<QString> Value(const QString &block, const QString &key) const override;

private:
    std::span<const TVersionEntry> m_entries;
};
