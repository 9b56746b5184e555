/*
 * Draws the fixed 320 × 240 camera picture from the device screen and the drawing overlay.
 * RenderCameraPicture asks CameraDestination where the screen lands, clears the picture to black
 * unless the screen will cover all of it, copies the screen in by nearest-pixel sampling, then
 * lays the overlay over the same rectangle. Both copies index their sources through SourceSteps
 * tables, one of source columns and one of source rows.
 */
#include "view/camera_picture.h"

#include "platform/camera_block.h"

#include <QPainter>

#include <vector>

namespace {

constexpr int kWidth = static_cast<int>(camera::kWidth);
constexpr int kHeight = static_cast<int>(camera::kHeight);

// Source column (or row) for each destination column: nearest pixel, no smoothing.
std::vector<int> SourceSteps(int sourceStart, int sourceLength, int destinationLength)
{
    // Index i maps to sourceStart + i × sourceLength / destinationLength, truncated, with the
    // product taken in 64 bits so it cannot overflow. Shrinking 480 to 240 gives 0, 2, 4, …;
    // widening 240 to 320 gives 0, 0, 1, 2, 3, 3, …
    std::vector<int> steps(static_cast<std::size_t>(destinationLength));
    for (int i = 0; i < destinationLength; ++i) {
        steps[static_cast<std::size_t>(i)] =
            sourceStart + static_cast<int>(static_cast<int64_t>(i) * sourceLength / destinationLength);
    }
    return steps;
}

void StretchScreen(Image24& camera, const ScreenPixels& screen, const QRect& to)
{
    const std::vector<int> columns = SourceSteps(0, screen.Width(), to.width());
    const std::vector<int> rows = SourceSteps(0, screen.Height(), to.height());
    for (int y = 0; y < to.height(); ++y) {
        // Screen rows are read as 32-bit QRgb values, one per pixel, so the column table indexes
        // pixels, not bytes.
        const auto* s = reinterpret_cast<const QRgb*>(screen.Row(rows[static_cast<std::size_t>(y)]));
        uint8_t* d = camera.Row(to.top() + y) + 3 * to.left();
        for (int x = 0; x < to.width(); ++x, d += 3) {
            const QRgb p = s[columns[static_cast<std::size_t>(x)]];
            d[0] = static_cast<uint8_t>(qRed(p));
            d[1] = static_cast<uint8_t>(qGreen(p));
            d[2] = static_cast<uint8_t>(qBlue(p));
        }
    }
}

// The overlay's area stretched onto `to`, without its transparent and key-coloured pixels.
void DrawOverlay(Image24& camera, const QImage& overlay, const QRect& area, const QRect& to)
{
    QRect from = area.intersected(overlay.rect());
    // An area reaching outside the overlay draws nothing at all, not a clipped part.
    if (from.isEmpty() || from != area) {
        return;
    }
    const QImage* layer = &overlay;
    QImage converted;
    if (overlay.format() != QImage::Format_ARGB32_Premultiplied && overlay.format() != QImage::Format_RGB32) {
        // Other formats are converted by copying just the area, so the steps then start at the
        // copy's origin instead of the area's corner.
        converted = overlay.copy(from).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        layer = &converted;
        from = converted.rect();
    }
    const std::vector<int> columns = SourceSteps(from.left(), from.width(), to.width());
    const std::vector<int> rows = SourceSteps(from.top(), from.height(), to.height());
    for (int y = 0; y < to.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(layer->constScanLine(rows[static_cast<std::size_t>(y)]));
        uint8_t* d = camera.Row(to.top() + y) + 3 * to.left();
        for (int x = 0; x < to.width(); ++x, d += 3) {
            const QRgb p = s[columns[static_cast<std::size_t>(x)]];
            const int alpha = qAlpha(p);
            // Fully transparent pixels and pixels equal to the key colour leave the screen pixel
            // as it is.
            if (alpha == 0 || p == kOverlayKeyColour) {
                continue;
            }
            // Premultiplied: the drawing's colour plus what shows through it.
            const int rest = 255 - alpha;
            // For alpha 128, a premultiplied red of 100 over 200 gives 100 + 200 × 127 / 255 =
            // 199.
            d[0] = static_cast<uint8_t>(qRed(p) + d[0] * rest / 255);
            d[1] = static_cast<uint8_t>(qGreen(p) + d[1] * rest / 255);
            d[2] = static_cast<uint8_t>(qBlue(p) + d[2] * rest / 255);
        }
    }
}

}  // namespace

QRect CameraDestination(QSize image, bool stretch)
{
    if (stretch || image.isEmpty()) {
        return {0, 0, kWidth, kHeight};
    }
    // The ratios are held in single precision and the sizes computed from them in double: for a
    // 3:4 screen r is 1.3333334, so the width is trunc(179.99999) = 179 (a single-precision
    // quotient would round to 180 first).
    const float r = static_cast<float>(image.height()) / static_cast<float>(image.width());
    const float q = static_cast<float>(kHeight) / static_cast<float>(kWidth);
    // q is 0.75; an image taller than 4:3 is pillarboxed at full height, anything else letterboxed
    // at full width. A 640 × 360 screen has r = 0.5625, so the height is 180 and the top (240 −
    // 180) / 2 = 30; a 4:3 screen gets 240, the whole picture.
    if (q < r) {
        const int width = static_cast<int>(kHeight / static_cast<double>(r));
        return {(kWidth - width) / 2, 0, width, kHeight};
    }
    const int height = static_cast<int>(static_cast<double>(r) * kWidth);
    return {0, (kHeight - height) / 2, kWidth, height};
}

void RenderCameraPicture(Image24& camera, const CameraSource& source)
{
    if (camera.Width() != kWidth || camera.Height() != kHeight) {
        camera.Create(kWidth, kHeight);
    }
    const bool haveScreen = source.screen != nullptr && !source.screen->IsNull();
    const QRect to = CameraDestination(haveScreen ? source.screen->Size() : QSize(), source.stretch);
    // A very narrow or flat screen truncates to nothing: a 1 × 1000 screen gives width trunc(0.24)
    // = 0, and the picture is then all black.
    if (to.width() <= 0 || to.height() <= 0) {
        camera.Fill({});
        return;
    }
    // Only a destination covering the whole picture with a screen behind it overwrites every
    // pixel; letterbox bars and the no-screen picture need clearing first.
    if (to != QRect(0, 0, kWidth, kHeight) || !haveScreen) {
        camera.Fill({});
    }
    if (haveScreen) {
        StretchScreen(camera, *source.screen, to);
    } else {
        QImage canvas = camera.View();
        QPainter painter(&canvas);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, kWidth, kHeight), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Orvanta"));
    }
    if (source.overlay != nullptr && !source.overlay->isNull()) {
        // The overlay uses the same rectangle as the screen, so drawings stay aligned with it when
        // proportions are kept.
        DrawOverlay(camera, *source.overlay, source.overlayArea, to);
    }
}
