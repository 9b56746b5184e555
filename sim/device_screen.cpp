/*
 * Paints the simulated display into image_ and reports which pixels changed. SetOrientation sizes
 * image_ for the turn and marks the next render as whole. Render calls Draw, which repaints the
 * full frame from a ScreenContent, and then compares image_ row by row with previous_ to find the
 * bounding rectangle of changed pixels. That frame becomes previous_ for the next call. Encode
 * turns a chosen area of the current image into JPEG bytes through encoder_, and returns an empty
 * span when encoding fails.
 */
#include "sim/device_screen.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

struct Icon {
    const char* label;
    QColor colour;
};

const Icon kIcons[] = {
    {"Phone", QColor(46, 160, 67)},   {"Messages", QColor(36, 120, 220)}, {"Contacts", QColor(230, 140, 30)},
    {"Camera", QColor(120, 80, 200)}, {"Tasks", QColor(200, 60, 70)},     {"Settings", QColor(110, 120, 130)},
};

}  // namespace

DeviceScreen::DeviceScreen(int width, int height) : uprightWidth_(width), uprightHeight_(height)
{
    // The image exists only after this call, upright.
    SetOrientation(0);
}

void DeviceScreen::SetOrientation(int code)
{
    orientation_ = code;
    // Codes 3 and 4 both mean 270°, and code 2 keeps the upright size. A 240×320 screen with code
    // 1 becomes 320×240.
    const bool sideways = code == 1 || code == 3 || code == 4;
    image_.Create(sideways ? uprightHeight_ : uprightWidth_, sideways ? uprightWidth_ : uprightHeight_);
    whole_ = true;
}

void DeviceScreen::Draw(const ScreenContent& content)
{
    // Render compares image_ right after this, so what is painted on the canvas is what the
    // comparison sees.
    QImage canvas = image_.View();
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = canvas.width();
    const int h = canvas.height();
    // Every measure scales from unit. For 240×320 it is 20; a 16×16 screen would give 1, raised to
    // 8.
    const int unit = std::max(8, std::min(w, h) / 12);

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(18, 58, 110));
    sky.setColorAt(1, QColor(8, 24, 48));
    // The whole frame is painted again each time, so the comparison in Render finds only real
    // changes.
    p.fillRect(canvas.rect(), sky);

    // Title bar with the clock.
    const int bar = unit * 2 / 3 + 6;
    p.fillRect(0, 0, w, bar, QColor(0, 0, 0));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(bar * 2 / 3);
    p.setFont(font);
    p.setPen(Qt::white);
    // The navigation bar names the program in front, as the device's shell does.
    p.drawText(QRect(6, 0, w - 12, bar), Qt::AlignVCenter | Qt::AlignLeft,
               content.foreground.isEmpty() ? QStringLiteral("Start") : content.foreground);
    // Because the seconds show here, renders a second or more apart differ at least in the title
    // bar.
    p.drawText(QRect(6, 0, w - 12, bar), Qt::AlignVCenter | Qt::AlignRight,
               content.now.toString(QStringLiteral("HH:mm:ss")));

    // Today panel: the big clock and the date.
    font.setPixelSize(unit * 3 / 2);
    font.setBold(true);
    p.setFont(font);
    const QRect today(0, bar + unit / 2, w, unit * 2);
    p.drawText(today, Qt::AlignCenter, content.now.toString(QStringLiteral("HH:mm")));
    font.setBold(false);
    font.setPixelSize(unit / 2);
    p.setFont(font);
    p.drawText(QRect(0, today.bottom(), w, unit), Qt::AlignCenter,
               content.now.toString(QStringLiteral("dddd, d MMMM yyyy")));

    // Application icons, three to a row (all six in one row on a landscape screen).
    const int columns = w > h ? 6 : 3;
    // Portrait 240 wide: cell 80 and icon size min(70, 40) = 40, centred at x 20, 100 and 180.
    const int cell = w / columns;
    const int size = std::min(cell - unit / 2, unit * 2);
    const int top = today.bottom() + unit * 3 / 2;
    font.setPixelSize(std::max(8, unit * 2 / 5));
    p.setFont(font);
    for (int i = 0; i < 6; ++i) {
        // Rows are size + unit apart, so two rows in portrait and one in landscape.
        const QRect box(cell * (i % columns) + (cell - size) / 2, top + (i / columns) * (size + unit), size,
                        size);
        p.setPen(Qt::NoPen);
        p.setBrush(kIcons[i].colour);
        p.drawRoundedRect(box, size / 5.0, size / 5.0);
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawEllipse(box.adjusted(size / 4, size / 4, -size / 4, -size / 4));
        p.setPen(Qt::white);
        p.drawText(QRect(box.left() - unit / 2, box.bottom() + 2, size + unit, unit * 2 / 3),
                   Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(kIcons[i].label));
    }

    // What the PC did last: keys, clipboard, the last action.
    const int lines = 3;
    const int lineHeight = unit * 2 / 3;
    // The panel sits at the bottom. With lineHeight 13 it is 47 high, from h − 47 to the bottom.
    const QRect panel(0, h - lines * lineHeight - 8, w, lines * lineHeight + 8);

    // A program brought to the front covers the home screen with its window.
    if (!content.foreground.isEmpty()) {
        // The window fills the space between the title bar and the panel and is painted after the
        // icons, so it hides them.
        const QRect window(0, bar, w, panel.top() - bar);
        p.fillRect(window, QColor(250, 250, 250));
        const QRect heading(window.left(), window.top(), window.width(), unit);
        p.fillRect(heading, QColor(214, 226, 242));
        QFont headingFont = font;
        headingFont.setBold(true);
        headingFont.setPixelSize(std::max(8, unit / 2));
        p.setFont(headingFont);
        p.setPen(QColor(20, 40, 80));
        p.drawText(heading.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, content.foreground);
        p.setPen(QColor(200, 205, 215));
        for (int y = heading.bottom() + unit; y < window.bottom() - unit / 2; y += unit)
            p.drawLine(8, y, w - 8, y);
        p.setFont(font);
    }
    // The panel is painted after the window. Its alpha of 150 darkens whatever lies under it
    // rather than hiding it.
    p.fillRect(panel, QColor(0, 0, 0, 150));
    p.setPen(QColor(220, 230, 240));
    // Only the last 40 typed characters are shown, and each line is cut with an ellipsis to fit
    // the width.
    const QString texts[lines] = {QStringLiteral("Keys: ") + content.keys.right(40),
                                  QStringLiteral("Clipboard: ") + content.clipboard, content.note};
    for (int i = 0; i < lines; ++i) {
        const QRect line(6, panel.top() + 4 + i * lineHeight, w - 12, lineHeight);
        p.drawText(line, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(texts[i], Qt::ElideRight, line.width()));
    }

    // Taps: a filled dot where the stylus went down, a ring where it came up.
    const int r = std::max(4, unit / 3);
    for (const TapMark& tap : content.taps) {
        if (tap.down) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 60, 60));
        } else {
            p.setPen(QPen(QColor(80, 255, 120), 2));
            p.setBrush(Qt::NoBrush);
        }
        // The circle is centred on the tap. Taps are drawn oldest first, so the newest ends up on
        // top.
        p.drawEllipse(tap.at, r, r);
    }
    // The blot is painted last, over every other part of the frame.
    if (!content.blot.isEmpty())
        p.fillRect(content.blot, content.blotColour);
}

QRect DeviceScreen::Render(const ScreenContent& content)
{
    // With no image nothing is drawn, and the empty rectangle means nothing changed.
    if (image_.IsNull())
        return {};
    Draw(content);
    QRect changed;
    // A size mismatch covers the first render and any change of dimensions, where a row comparison
    // has no meaning.
    if (whole_ || previous_.Size() != image_.Size()) {
        changed = QRect(QPoint(0, 0), image_.Size());
    } else {
        // Rows are compared as Width × 3 bytes, three per pixel, and unchanged rows are skipped
        // whole.
        const std::size_t rowBytes = static_cast<std::size_t>(image_.Width()) * 3;
        int top = -1;
        int bottom = -1;
        int left = image_.Width();
        int right = -1;
        for (int y = 0; y < image_.Height(); ++y) {
            const uint8_t* now = image_.Row(y);
            const uint8_t* before = previous_.Row(y);
            if (std::memcmp(now, before, rowBytes) == 0)
                continue;
            if (top < 0)
                top = y;
            bottom = y;
            int x0 = 0;
            // These scans need no bound: the row comparison already found a differing byte, so
            // some pixel stops each scan.
            while (std::memcmp(now + 3 * x0, before + 3 * x0, 3) == 0)
                ++x0;
            int x1 = image_.Width() - 1;
            while (std::memcmp(now + 3 * x1, before + 3 * x1, 3) == 0)
                --x1;
            left = std::min(left, x0);
            // The rectangle is the union over rows. Changes at (5,7) and (30,2) give left 5, top
            // 2, right 30, bottom 7.
            right = std::max(right, x1);
        }
        if (top >= 0)
            changed = QRect(QPoint(left, top), QPoint(right, bottom));
    }
    whole_ = false;
    // The next Render compares against this frame.
    previous_ = image_;
    return changed;
}

std::span<const uint8_t> DeviceScreen::Encode(const QRect& area, int quality)
{
    if (!encoder_.Encode(image_, area, quality))
        return {};
    return encoder_.Data();
}
