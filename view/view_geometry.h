#pragma once
// Geometry that the view and the frame share: the zoom steps, where the zoomed skin and the device
// screen lie in the view, and the rule that sizes the frame so that it always fits the zoomed skin.

#include "app/settings.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>

inline constexpr std::array<float, 8> kZoomSteps{0.5f, 0.75f, 1.0f, 1.2f, 1.5f, 2.0f, 2.5f, 3.0f};
inline constexpr int kDefaultZoomIndex = 2;
// The frame is never narrower than this, so that its ribbon stays usable for small skins.
inline constexpr int kMinimumFrameWidth = 330;
inline constexpr int32_t kStandardMarginX = 40;
inline constexpr int32_t kStandardMarginY = 30;

// The view position of the skin's top-left corner; the sizing rule centres narrow skins.
extern int32_t SkinMarginX;
extern int32_t SkinMarginY;

// A skin length at the zoom, truncated towards zero as every view coordinate is.
int32_t Zoomed(int32_t length, float zoom);
// The index of the step within 0.00001 of zoom, else the default step.
int ZoomIndexOf(float zoom);
// The zoom button's caption, "%3d%%" of the truncated percentage (" 50%", "100%").
QString ZoomLabel(float zoom);

// The zoomed skin picture and the device screen inside it, in view coordinates.
QSize ZoomedSkinSize(const SettingsRecord& s = AppSettings);
QRect ScreenRectInView(const SettingsRecord& s = AppSettings);
// Presses are tested against the screen rectangle as it is drawn: a pixel past its last row or
// column shows the skin, not the device.
bool InScreenRect(QPoint view, const SettingsRecord& s = AppSettings);
// The pixel of that rectangle nearest to `view` (a stylus lifted past the screen's edge lifts there).
QPoint ClampToScreenRect(QPoint view, const SettingsRecord& s = AppSettings);
// The device pixel that the view shows at `view` (PaintScreenPart draws it), for the device screen
// size the agent last reported (unturned); always within that size.
QPoint ViewToDevicePoint(QPoint view, QSize device, const SettingsRecord& s = AppSettings);

// The frame size the sizing rule gives at `zoom`, without settling the margins.
QSize FrameSizeAtZoom(QSize nonClient, float zoom, const SettingsRecord& s = AppSettings);
// Image pixels `area` of an image of `imageSize` drawn smoothed (bilinear) into `screen`: the view
// pixels they reach, with the pixel of margin the smoothing reaches beyond them, within `screen`.
QRect ViewAreaOfImage(const QRect& area, QSize imageSize, const QRect& screen);

// The fixed frame size for the zoomed skin, given how much larger the frame is than its view.
// Narrow skins get the minimum width with the skin centred (SkinMarginX changes); others get the
// standard margins. Both margins are settled before the size is computed, so one call suffices.
QSize FrameSizeForSkin(QSize nonClient, const SettingsRecord& s = AppSettings);

// The point size of status text for the height of the start screen's text area; 0: no text.
int StatusTextSize(int textAreaHeight);
