#include "platform/MidiBytes.h"

#include <QStringList>

namespace MidiBytes {

int DataByteCount(std::uint8_t status) {
    if (status < 0x80)
        return 0;
    if (status < 0xF0) {
        const std::uint8_t kind = status & 0xF0;
        return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    }
    switch (status) {
    case 0xF1: // time code quarter frame
    case 0xF3: // song select
        return 1;
    case 0xF2: // song position
        return 2;
    default:
        return 0;
    }
}

QString Hex(std::span<const std::uint8_t> bytes) {
    QStringList pairs;
    pairs.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::uint8_t byte : bytes)
        pairs.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
    return pairs.join(QLatin1Char(' '));
}

} // namespace MidiBytes
