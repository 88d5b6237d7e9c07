#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A set list file that cannot be read or written; the text names the file and what is wrong.
class ESetListFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The set list file: JSON in UTF-8 with a format name, a version and the set-up files in the
// order they are played, each by its path relative to the list's own folder, so that a folder
// of songs with its list can move as a whole.
namespace SetListFile {

inline constexpr const char *FormatName = "pultrion-setlist";
inline constexpr int Version = 1;
inline constexpr const char *Suffix = "pultrion-setlist";

// The entries are absolute paths; listFolder is the folder of the list's file.
QByteArray Encode(const QStringList &entries, const QString &listFolder);
// The entries as absolute paths, whether their files exist or not; the whole document is
// validated first. fileName only names the file in the error.
QStringList Decode(const QByteArray &document, const QString &listFolder, const QString &fileName);

QStringList Read(const QString &path);
// Replaces the file whole or leaves it as it was.
void Write(const QString &path, const QStringList &entries);

} // namespace SetListFile
