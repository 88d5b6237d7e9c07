#pragma once

#include <QString>

#include <optional>

// Where the program's version texts come from, found by block (language and code page as
// eight hexadecimal digits) and key.
class TVersionSource {
public:
    virtual ~TVersionSource() = default;

    // False when the program carries no version information at all.
    virtual bool HasVersionInfo() const = 0;
    // The text under block and key; nothing when the block or the key is missing.
    virtual std::optional<QString> Value(const QString &block, const QString &key) const = 0;
};
