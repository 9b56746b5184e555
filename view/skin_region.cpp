/*
 * Turns a skin picture into the region of its visible pixels, as rectangles of pixel runs grown
 * into bands, then scales and moves it to view coordinates through ScaleRegion.
 */
#include "view/skin_region.h"

#include <QTransform>

#include <vector>

namespace {

const QRgb kHideSkinKey = qRgb(0, 255, 255);

bool Excluded(QRgb pixel, bool hideSkin)
{
    // In hide-skin mode alpha is ignored and only the colour bits are compared with the key;
    // otherwise anything short of fully opaque is left out.
    return hideSkin ? (pixel & 0x00FFFFFFu) == (kHideSkinKey & 0x00FFFFFFu) : qAlpha(pixel) != 255;
}

}  // namespace

QRegion BuildSkinRegion(const QImage& picture, bool hideSkin, float zoom, QPoint offset)
{
    if (picture.isNull()) {
        return {};
    }
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // One rectangle per run of visible pixels, row by row; a row with the same runs as the band
    // above it makes that band taller, so the region stays as small as its shape allows.
    std::vector<QRect> runs;
    std::vector<QRect> row;
    size_t bandStart = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        row.clear();
        int start = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (Excluded(pixels[x], hideSkin)) {
                if (start != x) {
                    row.emplace_back(start, y, x - start, 1);
                }
                start = x + 1;
            }
        }
        if (start != image.width()) {
            row.emplace_back(start, y, image.width() - start, 1);
        }
        const size_t bandSize = runs.size() - bandStart;
        // The band must end on the row just above, so an empty row breaks it and no rectangle
        // bridges a gap; runs 2..5 on rows 0 and 1 become one 4×2 rectangle.
        bool sameRuns = bandSize == row.size() && bandSize > 0 && runs[bandStart].bottom() == y - 1;
        for (size_t i = 0; sameRuns && i < row.size(); ++i) {
            sameRuns =
                runs[bandStart + i].left() == row[i].left() && runs[bandStart + i].right() == row[i].right();
        }
        if (sameRuns) {
            for (size_t i = 0; i < row.size(); ++i) {
                runs[bandStart + i].setBottom(y);
            }
        } else if (!row.empty()) {
            bandStart = runs.size();
            runs.insert(runs.end(), row.begin(), row.end());
        }
    }
    QRegion region;
    // Runs come out sorted by top then left, never touching side by side and of one height per
    // band, as setRects expects.
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return ScaleRegion(region, zoom, zoom, offset.x(), offset.y());
}

QRegion ScaleRegion(const QRegion& region, float sx, float sy, int dx, int dy)
{
    return QTransform::fromScale(sx, sy).map(region).translated(dx, dy);
}
