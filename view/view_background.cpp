#include "view/view_background.h"

#include "view/pictures.h"

#include <QLinearGradient>

#include <algorithm>

namespace {

// Colours are given as 0x00BBGGRR values, the order the look designs were written in.
QColor Bgr(uint32_t value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// A vertical gradient whose first colour lies at the bottom of the band.
void FillBand(QPainter& painter, const QRect& band, const QColor& bottom, const QColor& top)
{
    QLinearGradient gradient(band.topLeft(), band.bottomLeft());
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, bottom);
    painter.fillRect(band, gradient);
}

// The strip keeps its left part as drawn and stretches its last columns to the view's width.
void DrawStrip(QPainter& painter, const QImage& strip, int width)
{
    constexpr int kFixedWidth = 480;
    if (strip.isNull()) {
        return;
    }
    const int fixed = std::min(kFixedWidth, width);
    painter.drawImage(QRect(0, 0, fixed, strip.height()), strip, QRect(0, 0, fixed, strip.height()));
    if (width > kFixedWidth) {
        painter.drawImage(QRect(kFixedWidth, 0, width - kFixedWidth, strip.height()), strip,
                          QRect(kFixedWidth, 0, strip.width() - kFixedWidth, strip.height()));
    }
}

// Pure white is the strip's transparent colour.
QImage StripPicture(Picture picture)
{
    QImage image = ResourcePicture(picture).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((row[x] & 0x00FFFFFFu) == 0x00FFFFFFu) {
                row[x] = 0;
            }
        }
    }
    return image;
}

}  // namespace

void FillViewBackground(QPainter& painter, QSize size, int look, const QColor& workspace)
{
    const QRect all(QPoint(0, 0), size);
    if (look == kLookWorkspace) {
        painter.fillRect(all, workspace);
        return;
    }
    if (look == kLookSilver) {
        FillBand(painter, all, Bgr(0x00987D72), Bgr(0x00CAB9B2));
        return;
    }
    Picture picture = Picture::BackgroundSilver;
    uint32_t k1 = 0x00BAAAA4, k2 = 0x00A7A09C, k3 = 0x00D8CFCC;
    if (look == kLookBlue) {
        picture = Picture::BackgroundBlue;
        k1 = 0x00D6AA88, k2 = 0x00B07D56, k3 = 0x00CD9165;
    } else if (look == kLookBlack) {
        picture = Picture::BackgroundBlack;
        k1 = 0x00474747, k2 = 0x00383838, k3 = 0x000B0B0B;
    }
    const QImage strip = StripPicture(picture);
    const int p = strip.isNull() ? 157 : strip.height();
    const int h = size.height();
    const int below = h - p;
    const int end = (below < 50 || below - 120 < 50) ? p + 50 : h - 120;
    FillBand(painter, QRect(0, p, size.width(), end - p), Bgr(k2), Bgr(k1));
    if (end < h) {
        FillBand(painter, QRect(0, end, size.width(), h - end), Bgr(k3), Bgr(k2));
    }
    // The strip's transparent parts show the colour the first band starts with.
    painter.fillRect(QRect(0, 0, size.width(), p), Bgr(k1));
    DrawStrip(painter, strip, size.width());
}
