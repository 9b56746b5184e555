#pragma once
// The simulated device's display: a home screen with a clock and a few application icons, marks
// where taps landed, the keys typed and the last clipboard text. Each render reports the area
// that changed since the previous one, so that only that area travels as a screen frame.

#include "platform/image.h"
#include "platform/jpeg_stream.h"

#include <QColor>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <deque>

struct TapMark {
    QPoint at;
    bool down = true;
};

struct ScreenContent {
    QDateTime now;
    std::deque<TapMark> taps;  // the newest last
    QString keys;
    QString clipboard;
    QString note;  // the last thing the device did
    QString foreground;  // caption of the program window in front; empty: the home screen
    uint32_t foregroundProcess = 0;
    // A block of colour painted over everything ("scribble"); empty: none.
    QRect blot;
    QColor blotColour;
};

class DeviceScreen {
public:
    // Upright size of the display.
    DeviceScreen(int width, int height);

    // 0 upright, 1 turned 90°, 2 turned 180°, 4 (or 3) turned 270°; the next render is whole.
    void SetOrientation(int code);
    int Orientation() const { return orientation_; }
    int Width() const { return image_.Width(); }
    int Height() const { return image_.Height(); }

    // Draws the content; the rectangle (top-down) that differs from the previous render, the
    // whole screen after a change of orientation, empty when nothing changed.
    QRect Render(const ScreenContent& content);
    // The area as one JPEG file; empty when it cannot be encoded.
    std::span<const uint8_t> Encode(const QRect& area, int quality);

    const Image24& Picture() const { return image_; }

private:
    void Draw(const ScreenContent& content);

    int uprightWidth_;
    int uprightHeight_;
    int orientation_ = 0;
    Image24 image_;
    Image24 previous_;
    bool whole_ = true;
    JpegEncoder encoder_;
};
