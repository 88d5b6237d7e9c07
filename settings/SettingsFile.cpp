#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>

#include <fcntl.h>

namespace SettingsFile {

namespace {
// Enough to take the room of any store file, so that a disk that is nearly full shows it.
constexpr qint64 ProbeBytes = 256 * 1024;
// A store under way takes a few milliseconds; a lock held longer leaves the clean-up to the
// next store.
constexpr int LockWaitMs = 1000;

// QSettings locks "<file>.lock"; QLockFile guards the removal of a stale lock with
// "<lock>.rmlock".
QStringList LockFiles(const QString &storeFile) {
    const QString lock = storeFile + QStringLiteral(".lock");
    return {lock, lock + QStringLiteral(".rmlock")};
}

QString Reason(const QString &storeFile) {
    if (QFileInfo::exists(storeFile)) {
        QFile existing(storeFile);
        if (!existing.open(QIODevice::ReadWrite))
            return existing.errorString();
    }
    const QFileInfo info(storeFile);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("the folder \"%1\" cannot be created")
            .arg(QDir::toNativeSeparators(info.absolutePath()));
    QSaveFile replacement(storeFile);
    if (!replacement.open(QIODevice::WriteOnly))
        return replacement.errorString();
    replacement.cancelWriting();
    // Room taken for as much as the store would need shows a full disk, as the system names it.
    QTemporaryFile probe(QDir(info.absolutePath()).filePath(QStringLiteral("space-probe")));
    if (!probe.open())
        return probe.errorString();
    if (const int error =
            ::posix_fallocate(probe.handle(), 0, std::max(ProbeBytes, 2 * info.size()));
        error != 0)
        return QString::fromLocal8Bit(std::strerror(error));
    return QStringLiteral("the new contents could not be saved in full");
}
} // namespace

void RemoveStaleLocks(const QString &storeFile) {
    for (const QString &lockFile : LockFiles(storeFile)) {
        if (!QFileInfo::exists(lockFile))
            continue;
        // Removes it only when no process holds its lock, which a live holder always does.
        QLockFile(lockFile).removeStaleLockFile();
    }
}

bool RemoveStaleTemporaryFiles(const QString &storeFile) {
    const QFileInfo store(storeFile);
    // The store's writers make their new file while they hold this lock: while it is held
    // here, every temporary file of the store's is one that a writer left unfinished.
    QLockFile lock(storeFile + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs))
        return false;
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(store.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QDir folder = store.absoluteDir();
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.isSymLink() || !entry.isFile() || !pattern.match(entry.fileName()).hasMatch())
            continue;
        QFile::remove(entry.absoluteFilePath());
    }
    return true;
}

QString WriteFailure(const QString &storeFile) {
    return QStringLiteral("Could not write \"%1\": %2")
        .arg(QDir::toNativeSeparators(storeFile), Reason(storeFile));
}

} // namespace SettingsFile
