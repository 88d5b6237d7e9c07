#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace WholeFile {
// Replaces the file with the bytes whole, or leaves it as it was and returns why.
std::optional<QString> Replace(const QString &path, const QByteArray &bytes);
} // namespace WholeFile
