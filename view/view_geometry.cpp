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
    const ScreenArea& a = s.Screen;
    return view.x() >= Zoomed(a.left, s.Zoom) + SkinMarginX &&
           view.x() <= Zoomed(a.right, s.Zoom) + SkinMarginX &&
           view.y() >= Zoomed(a.top, s.Zoom) + SkinMarginY &&
           view.y() <= Zoomed(a.bottom, s.Zoom) + SkinMarginY;
}

QPoint ClampToScreenRect(QPoint view, const SettingsRecord& s)
{
    const ScreenArea& a = s.Screen;
    return {
        std::clamp(view.x(), Zoomed(a.left, s.Zoom) + SkinMarginX, Zoomed(a.right, s.Zoom) + SkinMarginX),
        std::clamp(view.y(), Zoomed(a.top, s.Zoom) + SkinMarginY, Zoomed(a.bottom, s.Zoom) + SkinMarginY)};
}

namespace {

// Towards zero; a screen area of no size gives infinite quotients, which become 0 rather than
// an undefined conversion.
int32_t Truncated(double value)
{
    return std::isfinite(value) && std::fabs(value) < 2147483647.0 ? static_cast<int32_t>(value) : 0;
}

}  // namespace

QPoint ViewToDevicePoint(QPoint view, QSize device, const SettingsRecord& s)
{
    const double fx = (view.x() - SkinMarginX) / static_cast<double>(s.Zoom);
    const double fy = (view.y() - SkinMarginY) / static_cast<double>(s.Zoom);
    const auto [l, t, r, b] = s.Screen;
    const auto w = static_cast<float>(device.width());
    const auto h = static_cast<float>(device.height());
    if (s.Rotation == 1 || s.Rotation == 2) {
        // Turned, the device's x axis runs along the screen area's height: down the skin when it is
        // turned clockwise, up it when turned counter-clockwise.
        const float sx = static_cast<float>(b - t) / w;
        const float sy = static_cast<float>(r - l) / h;
        if (s.Rotation == 1) {
            return {Truncated((fy - t) / sx), Truncated((r - fx) / sy)};
        }
        return {Truncated((b - fy) / sx), Truncated((fx - l) / sy)};
    }
    const float sx = static_cast<float>(r - l) / w;
    const float sy = static_cast<float>(b - t) / h;
    return {Truncated((fx - l) / sx), Truncated((fy - t) / sy)};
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
