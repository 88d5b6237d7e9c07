/*
 * Turns a list of set-up paths into a JSON document and back, storing each path relative to the
 * list's folder and resolving it against that folder when reading. Read and Write put the disk
 * access around Decode and Encode and derive the folder from the list's own path. A failed read,
 * check or save leaves as an ESetListFileError, so a caller of Decode gets the complete list or
 * none of it.
 */
#include "module/SetListFile.h"

#include "module/JsonDuplicateKeys.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <variant>

namespace {

namespace Key {
const QString Format = QStringLiteral("Format");
const QString Version = QStringLiteral("Version");
const QString Entries = QStringLiteral("Entries");
} // namespace Key

[[noreturn]] void Fail(const QString &fileName, const QString &reason) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside a file name stays as
    // it is. The full stop is added here; reasons come without one.
    throw ESetListFileError(
        QStringLiteral("Cannot open the set list \"%1\": %2.").arg(fileName, reason).toStdString());
}

QString FolderOf(const QString &path) {
    return QFileInfo(path).absolutePath();
}

} // namespace

namespace SetListFile {

QByteArray Encode(const QStringList &entries, const QString &listFolder) {
    const QDir folder(listFolder);
    QJsonArray paths;
    // With the list in /songs, /songs/live/a is stored as live/a and /other/b as ../other/b.
    for (const QString &entry : entries)
        paths.append(QDir::fromNativeSeparators(folder.relativeFilePath(entry)));
    QJsonObject root;
    root.insert(Key::Format, QLatin1String(FormatName));
    root.insert(Key::Version, Version);
    root.insert(Key::Entries, paths);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QStringList Decode(const QByteArray &document, const QString &listFolder, const QString &fileName) {
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(document, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        Fail(fileName, QStringLiteral("it is not readable JSON (%1 at byte %2)")
                           .arg(parseError.errorString())
                           .arg(parseError.offset));
    if (!json.isObject())
        Fail(fileName, QStringLiteral("it is not a set list file"));
    // This needs the raw bytes: the parsed document has already dropped one of the two members.
    if (const std::optional<QString> twice = JsonDuplicateKeys::First(document))
        Fail(fileName, QStringLiteral("%1 is given twice").arg(*twice));
    const QJsonObject root = json.object();
    if (root.value(Key::Format).toString() != QLatin1String(FormatName))
        Fail(fileName, QStringLiteral("it is not a set list file (Format is not \"%1\")")
                           .arg(QLatin1String(FormatName)));
    const QJsonValue version = root.value(Key::Version);
    if (!version.isDouble() || version.toDouble() != std::trunc(version.toDouble()) ||
        version.toDouble() < 1)
        Fail(fileName, QStringLiteral("Version is not a whole number from 1 on"));
    if (version.toDouble() > Version)
        Fail(fileName, QStringLiteral("it was written in version %1 of the format, and this "
                                      "program reads up to version %2")
                           .arg(version.toDouble())
                           .arg(Version));
    const QJsonValue entries = root.value(Key::Entries);
    // A null is present, so it passes here and is refused as not a list. An empty list is valid.
    if (entries.isUndefined())
        Fail(fileName, QStringLiteral("Entries is missing"));
    if (!entries.isArray())
        Fail(fileName, QStringLiteral("Entries is not a list"));

    const QDir folder(listFolder);
    QStringList paths;
    const QJsonArray list = entries.toArray();
    for (qsizetype index = 0; index < list.size(); ++index) {
        const QJsonValue entry = list.at(index);
        if (!entry.isString() || entry.toString().trimmed().isEmpty())
            Fail(fileName, QStringLiteral("Entries[%1] is not the path of a file").arg(index));
        // An entry that is already absolute ignores the folder. Otherwise cleanPath folds the
        // steps upwards: ../other/b in /songs becomes /other/b.
        paths.append(
            QDir::cleanPath(folder.absoluteFilePath(QDir::fromNativeSeparators(entry.toString()))));
    }
    return paths;
}

QStringList Read(const QString &path) {
    const std::variant<QByteArray, QString> contents = WholeFile::Read(path);
    if (const QString *reason = std::get_if<QString>(&contents))
        Fail(path, *reason);
    return Decode(std::get<QByteArray>(contents), FolderOf(path), path);
}

void Write(const QString &path, const QStringList &entries) {
    if (const std::optional<QString> error =
            WholeFile::Replace(path, Encode(entries, FolderOf(path))))
        throw ESetListFileError(
            QStringLiteral("Cannot save the set list \"%1\": %2.").arg(path, *error).toStdString());
}

} // namespace SetListFile
