#include "harness/HexBytes.h"

#include <QByteArray>

namespace Harness {

std::vector<std::uint8_t> HexBytes(const QString &hex) {
    // Anything but hexadecimal digits, the spaces between the pairs too, is passed over.
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    return {bytes.begin(), bytes.end()};
}

} // namespace Harness
