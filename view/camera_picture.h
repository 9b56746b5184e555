#pragma once
// The camera picture: the device screen fitted into the fixed 320 × 240 picture of the camera
// feed, optionally with the user's drawings on top.

#include "platform/image.h"

#include <QImage>
#include <QRect>
#include <QSize>

// The key colour that marks transparent pixels of the drawing overlay.
inline constexpr QRgb kOverlayKeyColour = 0xFF0963C7;  // RGB(9, 99, 199)

// Where an image of `image` size lands in the camera picture: all of it with `stretch` (or while
// no image exists), else centred with its proportions kept, computed in single precision.
QRect CameraDestination(QSize image, bool stretch);

// What one pass of the feed draws.
struct CameraSource {
    const ScreenPixels* screen = nullptr;  // null or a null image: no device image yet
    bool stretch = true;
    const QImage* overlay = nullptr;    // the drawing layer, or null for none
    QRect overlayArea;                  // the screen rectangle of the view inside the overlay
};

// Renders one picture into `camera` (320 × 240, created when needed). With proportions kept the
// picture is black around the device image; without a device image it shows "Orvanta". Overlay
// pixels that are transparent or of the key colour are left out.
void RenderCameraPicture(Image24& camera, const CameraSource& source);
