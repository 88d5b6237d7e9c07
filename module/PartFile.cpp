/*
 * Reads and writes the file of one part by joining WholeFile, which moves the bytes, with Decode
 * and Encode, which handle the document.
 */
#include "module/PartFile.h"

#include "platform/WholeFile.h"

#include <optional>
#include <variant>

namespace PartFile {

TSgPart::TBlock Read(const QString &path) {
    const std::variant<QByteArray, QString> contents = WholeFile::Read(path);
    // A QString in the variant is the reason for a failure; the bytes may be taken only after
    // ruling it out.
    if (const QString *reason = std::get_if<QString>(&contents))
        throw ESetupFileError(
            QStringLiteral("Cannot open the part \"%1\": %2.").arg(path, *reason).toStdString());
    return Decode(std::get<QByteArray>(contents), path);
}

void Write(const QString &path, const TSgPart::TBlock &part) {
    if (const std::optional<QString> error = WholeFile::Replace(path, Encode(part)))
        throw ESetupFileError(
            QStringLiteral("Cannot save the part \"%1\": %2.").arg(path, *error).toStdString());
}

} // namespace PartFile
