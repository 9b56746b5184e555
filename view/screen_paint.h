#pragma once
// How the view paints the device screen: ScreenImage stretched over the screen rectangle. Taps are
// mapped to the device pixel this shows under the pointer (ViewToDevicePoint), so the two change
// together.

#include "platform/image.h"

#include <QPainter>
#include <QRect>

// Paints the view pixels `part` of the device screen from `image` (the device screen in the current
// rotation), stretched over `screen`, the screen rectangle in the view.
void PaintScreenPart(QPainter& painter, const ScreenPixels& image, const QRect& part, const QRect& screen);
