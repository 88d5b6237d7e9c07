#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace WholeFile {

// The most that Read takes in: far above any file the program writes.
inline constexpr qint64 ReadLimit = 16 * 1024 * 1024;

// Replaces the file with the bytes whole, or leaves it as it was and returns why.
std::optional<QString> Replace(const QString &path, const QByteArray &bytes);

// The contents of a regular file of at most limit bytes, or why it was not read: "it is not a
// regular file", "it is larger than 16 MB" or the system's reason. A FIFO, a device or a
// socket is refused without waiting for a writer, and the read never takes more than limit
// bytes, also of a file that grows meanwhile.
std::variant<QByteArray, QString> Read(const QString &path, qint64 limit = ReadLimit);

} // namespace WholeFile
