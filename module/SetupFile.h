#pragma once

#include "module/Setup.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A set-up file that cannot be read or written; the text names the file and, for a file that
// is no valid set-up, the first field at fault.
class ESetupFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The set-up file: JSON in UTF-8 with a format name and a version, every part field by its
// name, both drum kits as arrays of entries, signed fields as signed numbers.
namespace SetupFile {

inline constexpr const char *FormatName = "pultrion-setup";
inline constexpr int Version = 1;
// A name longer than this is refused: it is meant for a window title and a set list.
inline constexpr int LongestName = 100;

// What a file holds: the set-up and the name it is shown by, empty when the file gives none.
struct TContents {
    TSetup Setup;
    QString Name;
};

// A file without a name leaves the member out.
QByteArray Encode(const TSetup &setup, const QString &name = {});
// Validates the whole document before returning anything; fileName only names the file in
// the error.
TContents DecodeContents(const QByteArray &document, const QString &fileName);
TSetup Decode(const QByteArray &document, const QString &fileName);

TContents ReadContents(const QString &path);
TSetup Read(const QString &path);
// Replaces the file whole or leaves it as it was.
void Write(const QString &path, const TSetup &setup, const QString &name = {});

} // namespace SetupFile
