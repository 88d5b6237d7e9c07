#include "app/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace SettingsFile {

namespace {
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

QString WriteFailure(const QString &storeFile) {
    return QStringLiteral("Could not write \"%1\": %2")
        .arg(QDir::toNativeSeparators(storeFile), Reason(storeFile));
}

} // namespace SettingsFile
