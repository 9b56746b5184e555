#include "view/view_geometry.h"

#include <algorithm>
#include <cmath>

int32_t SkinMarginX = kStandardMarginX;
int32_t SkinMarginY = kStandardMarginY;

int32_t Zoomed(int32_t length, float zoom)
{
    return static_cast<int32_t>(static_cast<float>(length) * zoom);
}

int ZoomIndexOf(float zoom)
{
    for (size_t i = 0; i < kZoomSteps.size(); ++i) {
        if (std::fabs(kZoomSteps[i] - zoom) < 0.00001f) {
            return static_cast<int>(i);
        }
    }
    return kDefaultZoomIndex;
}

QString ZoomLabel(float zoom)
{
    return QString::asprintf("%3d%%", static_cast<int>(zoom * 100.0f));
}

QSize ZoomedSkinSize(const SettingsRecord& s)
{
    return {Zoomed(s.DeviceWidth, s.Zoom), Zoomed(s.DeviceHeight, s.Zoom)};
}

QRect ScreenRectInView(const SettingsRecord& s)
{
    const ScreenArea& a = s.Screen;
    return {Zoomed(a.left, s.Zoom) + SkinMarginX, Zoomed(a.top, s.Zoom) + SkinMarginY,
            Zoomed(a.right - a.left, s.Zoom), Zoomed(a.bottom - a.top, s.Zoom)};
}

bool InScreenRect(QPoint view, const SettingsRecord& s)
{
    return ScreenRectInView(s).contains(view);
}

QPoint ClampToScreenRect(QPoint view, const SettingsRecord& s)
{
    const QRect screen = ScreenRectInView(s);
    if (screen.isEmpty()) {
        return screen.topLeft();
    }
    return {std::clamp(view.x(), screen.left(), screen.right()),
            std::clamp(view.y(), screen.top(), screen.bottom())};
}

namespace {

// The image pixel shown at view pixel `offset` of `length` view pixels that show `pixels` image
// pixels: the one nearest to where the stretch samples, the view pixel's centre.
int ShownPixel(int offset, int length, int pixels)
{
    if (length <= 0 || pixels <= 0) {
        return 0;
    }
    const int64_t pixel = (2 * int64_t{offset} + 1) * pixels / (2 * int64_t{length});
    return static_cast<int>(std::clamp<int64_t>(pixel, 0, pixels - 1));
}

}  // namespace

QPoint ViewToDevicePoint(QPoint view, QSize device, const SettingsRecord& s)
{
    const int w = device.width();
    const int h = device.height();
    if (w <= 0 || h <= 0) {
        return {};
    }
    // The screen image is the device screen turned with the view, stretched over the screen
    // rectangle; the pixel shown there is turned back into the device's own axes.
    const bool turned = s.Rotation == 1 || s.Rotation == 2;
    const QRect screen = ScreenRectInView(s);
    const int x = ShownPixel(view.x() - screen.left(), screen.width(), turned ? h : w);
    const int y = ShownPixel(view.y() - screen.top(), screen.height(), turned ? w : h);
    if (s.Rotation == 1) {
        // Turned clockwise: the device's x axis runs down the screen, its y axis from right to left.
        return {y, h - 1 - x};
    }
    if (s.Rotation == 2) {
        // Turned counter-clockwise: x runs upwards, y from left to right.
        return {w - 1 - y, x};
    }
    return {x, y};
}

QRect ViewAreaOfImage(const QRect& area, QSize imageSize, const QRect& screen)
{
    const QRect image(QPoint(0, 0), imageSize);
    const QRect grown = area.adjusted(-1, -1, 1, 1) & image;
    if (grown.isEmpty() || screen.isEmpty())
        return {};
    const double sx = static_cast<double>(screen.width()) / imageSize.width();
    const double sy = static_cast<double>(screen.height()) / imageSize.height();
    const int left = screen.left() + static_cast<int>(std::floor(grown.left() * sx)) - 1;
    const int top = screen.top() + static_cast<int>(std::floor(grown.top() * sy)) - 1;
    const int right = screen.left() + static_cast<int>(std::ceil((grown.right() + 1) * sx)) + 1;
    const int bottom = screen.top() + static_cast<int>(std::ceil((grown.bottom() + 1) * sy)) + 1;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & screen;
}

QSize FrameSizeAtZoom(QSize nonClient, float zoom, const SettingsRecord& s)
{
    const int width = Zoomed(s.DeviceWidth, zoom) + 2 * kStandardMarginX + nonClient.width();
    return {std::max(width, kMinimumFrameWidth),
            Zoomed(s.DeviceHeight, zoom) + 2 * kStandardMarginY + nonClient.height()};
}

QSize FrameSizeForSkin(QSize nonClient, const SettingsRecord& s)
{
    const QSize frame = FrameSizeAtZoom(nonClient, s.Zoom, s);
    SkinMarginY = kStandardMarginY;
    const int width = ZoomedSkinSize(s).width() + 2 * kStandardMarginX + nonClient.width();
    SkinMarginX = width <= kMinimumFrameWidth
                      ? (kMinimumFrameWidth - ZoomedSkinSize(s).width() - nonClient.width()) / 2
                      : kStandardMarginX;
    return frame;
}

int StatusTextSize(int textAreaHeight)
{
    if (textAreaHeight < 32) {
        return 0;
    }
    if (textAreaHeight < 40) {
        return 8;
    }
    if (textAreaHeight < 48) {
        return 10;
    }
    return textAreaHeight > 55 ? 14 : 12;
}
