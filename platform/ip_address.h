#pragma once
// IPv4 addresses as one 32-bit number with the first octet in the most significant byte, the
// form the settings store and the address field hands over.

#include <QString>
#include <cstdint>

inline QString FormatIpAddress(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}
