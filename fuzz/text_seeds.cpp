// Writes seeds for the fuzz targets of text input: <folder>/skin/ holds skin descriptions.
#include "app/profile.h"

#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_text_seeds <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString skins = root + QStringLiteral("/skin");
    bool ok = QDir().mkpath(skins);
    const QString section = QStringLiteral("Setting");
    // A handset, and one that says nothing but where its screen lies.
    const QString handset = skins + QStringLiteral("/handset");
    ok = ProfileWriteString(handset, section, QStringLiteral("Screen"), QStringLiteral("30,62,270,382")) && ok;
    ok = ProfileWriteInt(handset, section, QStringLiteral("DeviceWidth"), 300) && ok;
    ok = ProfileWriteInt(handset, section, QStringLiteral("DeviceHeight"), 470) && ok;
    ok = ProfileWriteString(skins + QStringLiteral("/screen-only"), section, QStringLiteral("Screen"),
                            QStringLiteral("0,0,240,320")) && ok;
    return ok ? 0 : 1;
}
