// The pictures of the start screen and of the ribbon's background strips.

#include "res/art/draw_art.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

// The background strips: a light top fading into the look's first band colour, with soft arcs
// that end before the columns that are stretched.
QImage DrawStrip(const QColor& top, const QColor& bottom, const QColor& line)
{
    // The 499 × 157 strip is filled with a top-to-bottom gradient. Five arcs follow: arc i is 2 +
    // i pixels wide with alpha 60 − 10·i (60 down to 20), and each ends at x = 470, so the
    // rightmost 29 columns carry only the gradient.
    QImage image(499, 157, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 157);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 5; ++i) {
        QColor c = line;
        c.setAlpha(60 - i * 10);
        p.setPen(QPen(c, 2.0 + i));
        QPainterPath arc;
        arc.moveTo(-20, 40 + i * 18);
        arc.cubicTo(120, -10 + i * 12, 260, 150 - i * 10, 470, 30 + i * 20);
        p.drawPath(arc);
    }
    p.end();
    return image;
}

// A 717 × 955 portrait background: a three-stop dark blue gradient, a soft glow near the top right
// and seven faint waves low in the picture.
QImage DrawStartBackground()
{
    QImage image(717, 955, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 955);
    g.setColorAt(0, QColor(20, 66, 112));
    g.setColorAt(0.45, QColor(10, 38, 70));
    g.setColorAt(1, QColor(4, 16, 32));
    p.fillRect(image.rect(), g);
    QRadialGradient glow(QPointF(600, 120), 520);
    glow.setColorAt(0, QColor(90, 170, 230, 90));
    glow.setColorAt(1, QColor(90, 170, 230, 0));
    // Past its 520 px radius, the glow's last stop is fully transparent, so this fill only
    // lightens the area around (600, 120).
    p.fillRect(image.rect(), glow);
    for (int i = 0; i < 7; ++i) {
        // Wave i gets alpha 40 − 4·i (40 down to 16) and width 6 + 3·i (6 to 24), so the lower
        // waves are broader and fainter.
        p.setPen(QPen(QColor(120, 200, 255, 40 - i * 4), 6 + i * 3));
        QPainterPath wave;
        wave.moveTo(-40, 620 + i * 40);
        wave.cubicTo(200, 470 + i * 30, 420, 800 + i * 20, 760, 560 + i * 45);
        p.drawPath(wave);
    }
    p.end();
    return image;
}

QImage DrawDecoration()
{
    QImage image = Canvas(106, 232);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Waves of a signal leaving the device's corner.
    for (int i = 0; i < 5; ++i) {
        p.setPen(QPen(QColor(140, 210, 255, 150 - i * 25), 5 - i * 0.6, Qt::SolidLine, Qt::RoundCap));
        const double r = 22 + i * 19;
        // Each arc is centred on (106, 10), near the top-right corner. In Qt the angles are in
        // sixteenths of a degree, so this draws from 180° through 270°, the lower-left quarter
        // that lies inside the image. The radii run from 22 to 98.
        p.drawArc(QRectF(106 - r, 10 - r, 2 * r, 2 * r), 180 * 16, 90 * 16);
    }
    for (int i = 0; i < 6; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(160, 220, 255, 110 - i * 15));
        // A trail of six dots runs down and to the left: the radius shrinks from 4 to 2 and the
        // alpha from 110 to 35.
        p.drawEllipse(QPointF(92 - i * 3, 130 + i * 17), 4.0 - i * 0.4, 4.0 - i * 0.4);
    }
    p.end();
    return image;
}

// A hot button adds an outer halo, a lighter green face and a brighter rim. The plug and gloss are
// the same in both states.
QImage DrawConnectButton(bool hot)
{
    QImage image = Canvas(72, 72);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(36, 36);
    if (hot) {
        QRadialGradient halo(c, 36);
        // With no stop at 0, every point inside 70 % of the radius takes this first colour. The
        // halo therefore shows as a solid ring fading out between radius 25 and 36, around the 27
        // px face.
        halo.setColorAt(0.7, QColor(120, 230, 255, 160));
        halo.setColorAt(1, QColor(120, 230, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(c, 36, 36);
    }
    // The gradient's centre sits up and to the left of the button's centre, which makes the face
    // look lit from the top left.
    QRadialGradient face(c - QPointF(8, 12), 40);
    face.setColorAt(0, hot ? QColor(120, 235, 160) : QColor(80, 200, 120));
    face.setColorAt(1, hot ? QColor(20, 140, 70) : QColor(12, 100, 52));
    p.setPen(QPen(QColor(255, 255, 255, hot ? 230 : 170), 2));
    p.setBrush(face);
    p.drawEllipse(c, 27, 27);
    // A plug: two prongs and a cable.
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(30, 20), QPointF(30, 28));
    p.drawLine(QPointF(42, 20), QPointF(42, 28));
    QPainterPath plug;
    // The plug body is a 22 px wide box from y 28 to 36 that closes in two quadratic curves to a
    // rounded bottom at y 44. The cable then runs from there down to y 52.
    plug.moveTo(25, 28);
    plug.lineTo(47, 28);
    plug.lineTo(47, 36);
    plug.quadTo(47, 44, 36, 44);
    plug.quadTo(25, 44, 25, 36);
    plug.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(plug);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(36, 44), QPointF(36, 52));
    // Gloss.
    QPainterPath gloss;
    gloss.addEllipse(QRectF(16, 11, 40, 20));
    QLinearGradient shine(0, 11, 0, 31);
    shine.setColorAt(0, QColor(255, 255, 255, 110));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.fillPath(gloss, shine);
    p.end();
    return image;
}

// The text is drawn twice: first in translucent black one pixel right and down as a shadow, then
// in white on top.
QImage DrawBanner()
{
    QImage image = Canvas(150, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(17);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(QRect(9, 2, 140, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvanta"));
    p.setPen(Qt::white);
    p.drawText(QRect(8, 1, 140, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvanta"));
    // The name's width is measured so that the smaller version text starts 6 px after the end of
    // the name.
    const int textWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("Orvanta"));
    font.setPixelSize(11);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(150, 215, 255));
    p.drawText(QRect(14 + textWidth, 5, 60, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("1.7"));
    // The underline fades from nearly opaque at x = 8 to transparent at the right edge.
    QLinearGradient line(8, 0, 150, 0);
    line.setColorAt(0, QColor(120, 200, 255, 220));
    line.setColorAt(1, QColor(120, 200, 255, 0));
    p.fillRect(QRect(8, 26, 142, 2), line);
    p.end();
    return image;
}

QImage DrawLogo()
{
    QImage image = Canvas(100, 39);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A rounded emblem with a stylised handset, then the maker's name.
    QLinearGradient g(4, 6, 4, 33);
    g.setColorAt(0, QColor(255, 170, 60));
    g.setColorAt(1, QColor(220, 90, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // A 27 × 27 orange emblem with 7 px corners. Inside it sit a white outlined handset body and a
    // round-capped dot near its bottom.
    p.drawRoundedRect(QRectF(4, 6, 27, 27), 7, 7);
    p.setPen(QPen(Qt::white, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(12, 11, 11, 17), 2.5, 2.5);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(QPointF(17.5, 24.5));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(240, 244, 250));
    p.drawText(QRect(36, 5, 64, 29), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tamro"));
    p.end();
    return image;
}
