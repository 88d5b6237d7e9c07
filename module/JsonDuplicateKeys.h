#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace JsonDuplicateKeys {

// The path of the first member that an object of the document has twice, as
// "Parts[3].Level"; nothing when every object's names differ. The document must be JSON that
// QJsonDocument reads, which keeps only one of two members of the same name.
std::optional<QString> First(const QByteArray &document);

} // namespace JsonDuplicateKeys
