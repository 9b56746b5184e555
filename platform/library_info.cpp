#include "platform/library_info.h"

#include <jconfig.h>
#include <png.h>
#include <sodium.h>
#include <zlib.h>

#include <QtGlobal>

// The turbo version is a bare number sequence in jconfig.h, turned into text here.
#define ORVANTA_STRINGIFY2(x) #x
#define ORVANTA_STRINGIFY(x) ORVANTA_STRINGIFY2(x)

std::vector<LibraryInfo> UsedLibraries()
{
    return {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion()), QStringLiteral("GNU LGPL 3.0"),
         QStringLiteral("https://www.qt.io/")},
        {QStringLiteral("libjpeg-turbo"), QStringLiteral(ORVANTA_STRINGIFY(LIBJPEG_TURBO_VERSION)),
         QStringLiteral("IJG License, BSD 3-Clause, zlib License"), QStringLiteral("https://libjpeg-turbo.org/")},
        {QStringLiteral("libpng"), QString::fromLatin1(png_get_libpng_ver(nullptr)),
         QStringLiteral("libpng License"), QStringLiteral("http://www.libpng.org/pub/png/libpng.html")},
        {QStringLiteral("zlib"), QString::fromLatin1(zlibVersion()), QStringLiteral("zlib License"),
         QStringLiteral("https://zlib.net/")},
        {QStringLiteral("libsodium"), QString::fromLatin1(sodium_version_string()), QStringLiteral("ISC License"),
         QStringLiteral("https://libsodium.org/")},
    };
}
