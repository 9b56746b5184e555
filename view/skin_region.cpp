#include "view/skin_region.h"

#include <QTransform>

#include <vector>

namespace {

const QRgb kHideSkinKey = qRgb(0, 255, 255);

bool Excluded(QRgb pixel, bool hideSkin)
{
    return hideSkin ? (pixel & 0x00FFFFFFu) == (kHideSkinKey & 0x00FFFFFFu) : qAlpha(pixel) != 255;
}

}  // namespace

QRegion BuildSkinRegion(const QImage& picture, bool hideSkin, float zoom, QPoint offset)
{
    if (picture.isNull()) {
        return {};
    }
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // One rectangle per run of visible pixels, row by row, in the banded order QRegion expects.
    std::vector<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int start = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (Excluded(row[x], hideSkin)) {
                if (start != x) {
                    runs.emplace_back(start, y, x - start, 1);
                }
                start = x + 1;
            }
        }
        if (start != image.width()) {
            runs.emplace_back(start, y, image.width() - start, 1);
        }
    }
    QRegion region;
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return ScaleRegion(region, zoom, zoom, offset.x(), offset.y());
}

QRegion ScaleRegion(const QRegion& region, float sx, float sy, int dx, int dy)
{
    return QTransform::fromScale(sx, sy).map(region).translated(dx, dy);
}
