/*
 * Decodes variable-length UTF-16LE fields pair by pair, stopping at a zero unit.
 */
#include "link/wire.h"

namespace wire {

QString ReadTextBytes(const char* bytes, std::size_t size)
{
    QString text;
    text.reserve(static_cast<qsizetype>(size / 2));
    // With size 5, only the units at bytes 0 and 2 are read.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const auto unit =
            static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

}  // namespace wire
