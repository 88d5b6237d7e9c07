#pragma once

#include <QString>

// What QSettings leaves to its caller about the file it keeps the store in.
namespace SettingsFile {

// Removes the lock files of the store file that no live process holds. QSettings waits up to
// half a minute on a lock file that a killed process left empty, before it takes it for stale.
void RemoveStaleLocks(const QString &storeFile);

// Why writing the store file failed, found by trying what the write does:
// Could not write "/home/user/.config/Zorvek/Pultrion.conf": Permission denied
QString WriteFailure(const QString &storeFile);

} // namespace SettingsFile
