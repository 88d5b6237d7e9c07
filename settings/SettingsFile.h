#pragma once

#include <QString>

// What QSettings leaves to its caller about the file it keeps the store in.
namespace SettingsFile {

// Removes the lock files of the store file that no live process holds. QSettings waits up to
// half a minute on a lock file that a killed process left empty, before it takes it for stale.
void RemoveStaleLocks(const QString &storeFile);

// Removes the store file's own temporary files, "<store file>.XXXXXX", that a writer killed
// while it stored left behind: regular files of that exact pattern in the store's folder.
// Done while holding the store's lock, which every writer holds while it writes, so that no
// file that a running program is writing now is taken; false when the lock stayed held.
bool RemoveStaleTemporaryFiles(const QString &storeFile);

// Why writing the store file failed, found by trying what the write does:
// Could not write "/home/user/.config/Zorvek/Pultrion.conf": Permission denied
// (or: No space left on device).
QString WriteFailure(const QString &storeFile);

} // namespace SettingsFile
