// libFuzzer target for skin descriptions (a skin folder may come from anywhere): any bytes as a
// skin's config.ini, read through the profile reader as the view reads it, and a described
// handset the view accepts turned both ways.

#include "app/profile.h"
#include "app/settings.h"
#include "app/skin_info.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kSkin = QStringLiteral("Fuzz");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // On a memory file system: a disk would make the file writes most of every run.
    static QTemporaryDir place(QStringLiteral("/dev/shm/orvanta-fuzz-skin-XXXXXX"));
    static const QString file = [] {
        OverrideAppFolder(place.path() + u'/');
        const QString folder = AppFolder() + QStringLiteral("DevSkin/") + kSkin;
        if (!QDir().mkpath(folder)) {
            std::abort();
        }
        return folder + QStringLiteral("/config.ini");
    }();

    // Written anew and renamed into place: a new inode, so the reader never answers from its cache.
    const QString next = file + QStringLiteral(".next");
    QFile out(next);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size)) {
        std::abort();
    }
    out.close();
    if (::rename(QFile::encodeName(next).constData(), QFile::encodeName(file).constData()) != 0) {
        std::abort();
    }

    SettingsRecord record;
    LoadSkinInfo(kSkin, record);
    if (SkinFits(record, QSize())) {
        SettingsRecord turned = record;
        TurnSkinInfo(1, turned);
        TurnSkinInfo(2, turned);
    }
    return 0;
}
