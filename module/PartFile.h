#pragma once

#include "module/SetupFile.h"
#include "module/SgPart.h"

#include <QByteArray>
#include <QString>

// A file of one part: JSON with a format name and a version of its own, and the part under
// "Part" as a set-up file holds each of its parts, read with the same checks. Its index, module
// address and channel are kept in the file; a part taken onto a slot keeps the slot's own.
namespace PartFile {

inline constexpr const char *FormatName = "pultrion-part";
inline constexpr int Version = 1;

QByteArray Encode(const TSgPart::TBlock &part);
// Validates the whole document before returning anything and throws ESetupFileError at the
// first field at fault; fileName only names the file in the error.
TSgPart::TBlock Decode(const QByteArray &document, const QString &fileName);

TSgPart::TBlock Read(const QString &path);
// Replaces the file whole or leaves it as it was.
void Write(const QString &path, const TSgPart::TBlock &part);

} // namespace PartFile
