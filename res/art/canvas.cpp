// The blank picture every drawing starts from and the one way pictures are written.

#include "res/art/draw_art.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstdio>

QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// PNG, or JPEG for a ".jpg" path: large opaque gradients decode several times faster as JPEG,
// which is what the start screen's background is.
bool Save(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool jpeg = path.endsWith(QStringLiteral(".jpg"));
    if (!image.save(path, jpeg ? "JPEG" : "PNG", jpeg ? 92 : -1)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}
