#include "view/screen_paint.h"

void PaintScreenPart(QPainter& painter, const ScreenPixels& image, const QRect& part, const QRect& screen)
{
    // Straight from ScreenImage onto the widget, not through the back buffer (a frame at 300 % is
    // 14 MB of pixels), and without a copy: its pixels are already in the format Qt paints from.
    // The whole image is mapped onto the screen rectangle, so every part is filtered exactly as
    // the whole would be; the clip keeps the work to the part asked for.
    const QRect reach = part & screen;
    if (reach.isEmpty()) {
        return;
    }
    painter.save();
    painter.setClipRect(reach);
    if (image.Size() != screen.size()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    painter.drawImage(screen, image.View());
    painter.restore();
}
