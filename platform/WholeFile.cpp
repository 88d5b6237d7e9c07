/*
 * Writes through QSaveFile, which fills a temporary file and puts it in the target's place only at
 * commit.
 */
#include "platform/WholeFile.h"

#include <QSaveFile>

namespace WholeFile {

std::optional<QString> Replace(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    // A short write counts as a failure too; without a commit the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace WholeFile
