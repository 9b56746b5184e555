// The pictures the dialogs show: the camera switch and sample, the option pages' icons, the CAB
// package and the SMS progress picture.

#include "res/art/draw_art.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

// The camera dialog's ON/OFF switch: a rounded track with its knob right (on, green) or left (off).
QImage DrawCameraSwitch(bool on)
{
    QImage image = Canvas(56, 26);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(1, 3, 54, 20);
    QLinearGradient fill(0, track.top(), 0, track.bottom());
    fill.setColorAt(0, on ? QColor(80, 200, 100) : QColor(170, 172, 178));
    fill.setColorAt(1, on ? QColor(30, 140, 55) : QColor(120, 122, 128));
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.setBrush(fill);
    p.drawRoundedRect(track, 10, 10);
    const QRectF knob(on ? 31 : 1, 1, 24, 24);
    QRadialGradient shine(knob.center() - QPointF(4, 4), 16);
    shine.setColorAt(0, QColor(255, 255, 255));
    shine.setColorAt(1, QColor(214, 218, 224));
    p.setBrush(shine);
    p.setPen(QPen(QColor(0, 0, 0, 110), 1));
    p.drawEllipse(knob);
    // A small lens mark on the knob says what the switch is for.
    p.setPen(QPen(on ? QColor(30, 140, 55) : QColor(120, 122, 128), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(knob.center(), 4.5, 4.5);
    p.end();
    return image;
}

// A 240 x 320 handheld home screen for the camera dialog's preview, optionally with the kind of
// marks a user draws over the live screen.
QImage DrawCameraSample(bool withDrawings)
{
    QImage image(240, 320, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, QColor(40, 110, 170));
    sky.setColorAt(1, QColor(12, 40, 80));
    p.fillRect(image.rect(), sky);
    p.fillRect(0, 0, 240, 22, QColor(10, 10, 14));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(6, 0, 228, 22), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Start"));
    p.drawText(QRect(6, 0, 228, 22), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("10:24"));
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 34, 240, 50), Qt::AlignCenter, QStringLiteral("10:24"));
    font.setBold(false);
    font.setPixelSize(12);
    p.setFont(font);
    p.drawText(QRect(0, 84, 240, 18), Qt::AlignCenter, QStringLiteral("Tuesday, 3 June"));
    const QColor tiles[] = {QColor(46, 160, 67),  QColor(36, 120, 220), QColor(230, 140, 30),
                            QColor(120, 80, 200), QColor(200, 60, 70),  QColor(110, 120, 130)};
    for (int i = 0; i < 6; ++i) {
        const QRectF tile(22 + (i % 3) * 70, 124 + (i / 3) * 76, 56, 56);
        p.setPen(Qt::NoPen);
        p.setBrush(tiles[i]);
        p.drawRoundedRect(tile, 12, 12);
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawEllipse(tile.center(), 14, 14);
    }
    p.fillRect(0, 290, 240, 30, QColor(10, 10, 14));
    p.setPen(Qt::white);
    p.drawText(QRect(10, 290, 100, 30), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Calendar"));
    p.drawText(QRect(130, 290, 100, 30), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Contacts"));
    if (withDrawings) {
        // A circle around one application, an arrow pointing at the clock, a scribbled underline.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 40, 40), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawEllipse(QPointF(120, 228), 40, 40);
        p.setPen(QPen(QColor(255, 220, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(200, 120), QPointF(168, 72));
        p.drawLine(QPointF(168, 72), QPointF(170, 90));
        p.drawLine(QPointF(168, 72), QPointF(184, 80));
        QPainterPath scribble(QPointF(40, 108));
        for (int x = 50; x <= 200; x += 10) {
            scribble.lineTo(QPointF(x, 108 + ((x / 10) % 2 == 0 ? 3 : -3)));
        }
        p.setPen(QPen(QColor(60, 255, 120), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(scribble);
    }
    p.end();
    return image;
}

// The options pages' icons, three 32 x 32 pictures side by side: general (a set of sliders),
// snapshots (a camera), communication (a handset sending waves).
QImage DrawOptionPages()
{
    QImage image = Canvas(96, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const auto tile = [&p](int index, const QColor& top, const QColor& bottom) {
        const QRectF r(index * 32 + 1.5, 1.5, 29, 29);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.setPen(QPen(bottom.darker(140), 1));
        p.setBrush(g);
        p.drawRoundedRect(r, 6, 6);
    };
    // General: three slider tracks with their knobs at different heights.
    tile(0, QColor(120, 170, 235), QColor(40, 90, 170));
    for (int i = 0; i < 3; ++i) {
        const double x = 9.5 + i * 6.5;
        p.setPen(QPen(QColor(255, 255, 255, 200), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, 8), QPointF(x, 24));
        const double knob[3] = {12, 20, 15};
        p.setPen(QPen(QColor(30, 60, 120), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(x - 3, knob[i] - 2, 6, 4), 1.5, 1.5);
    }
    // Snapshots: a camera body with a lens and a flash.
    tile(1, QColor(255, 196, 100), QColor(215, 120, 30));
    p.setPen(QPen(QColor(90, 50, 10), 1.2));
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(38, 11, 20, 14), 2.5, 2.5);
    p.drawRect(QRectF(43, 8.5, 6, 3));
    QRadialGradient lens(QPointF(47, 17), 5);
    lens.setColorAt(0, QColor(120, 170, 230));
    lens.setColorAt(1, QColor(20, 40, 80));
    p.setBrush(lens);
    p.drawEllipse(QPointF(48, 18), 4.6, 4.6);
    p.setBrush(QColor(255, 230, 90));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(54.5, 13.5), 1.4, 1.4);
    // Communication: a handset and three arcs.
    tile(2, QColor(130, 215, 140), QColor(35, 140, 60));
    p.setPen(QPen(QColor(20, 70, 30), 1.2));
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(70, 9, 9, 16), 2, 2);
    p.setBrush(QColor(60, 120, 200));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(71.5, 11, 6, 8));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const double r = 4 + i * 3.5;
        p.setPen(QPen(QColor(255, 255, 255, 230 - i * 50), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(81 - r, 15 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
    }
    p.end();
    return image;
}

// The preview of a CAB installation: a parcel with the package's name on its label, on white.
QImage DrawCabPackage()
{
    QImage image(96, 96, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPolygonF top({{48, 10}, {86, 26}, {48, 42}, {10, 26}});
    const QPolygonF left({{10, 26}, {48, 42}, {48, 88}, {10, 72}});
    const QPolygonF right({{48, 42}, {86, 26}, {86, 72}, {48, 88}});
    p.setPen(QPen(QColor(110, 72, 30), 1.5));
    p.setBrush(QColor(226, 186, 122));
    p.drawPolygon(top);
    p.setBrush(QColor(200, 150, 84));
    p.drawPolygon(left);
    p.setBrush(QColor(176, 126, 64));
    p.drawPolygon(right);
    // The tape across the lid and down the front.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 226, 190));
    p.drawPolygon(QPolygonF({{25, 20}, {33, 16.5}, {71, 32.5}, {63, 36}}));
    p.drawPolygon(QPolygonF({{63, 36}, {71, 32.5}, {71, 78.5}, {63, 82}}));
    // The label.
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(110, 72, 30), 1));
    p.drawPolygon(QPolygonF({{15, 46}, {43, 58}, {43, 74}, {15, 62}}));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(30, 60, 120));
    p.save();
    p.translate(16, 55);
    p.shear(0, 12.0 / 28.0);
    p.drawText(QRectF(0, 0, 28, 12), Qt::AlignCenter, QStringLiteral("CAB"));
    p.restore();
    p.end();
    return image;
}

// The SMS progress picture: a letter leaving a handset, with white as the transparent colour.
QImage DrawSendMessage()
{
    QImage image(96, 96, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The handset.
    p.setPen(QPen(QColor(40, 44, 52), 1.5));
    p.setBrush(QColor(70, 76, 88));
    p.drawRoundedRect(QRectF(8, 30, 34, 58), 6, 6);
    p.setBrush(QColor(150, 196, 236));
    p.drawRect(QRectF(13, 38, 24, 30));
    p.setBrush(QColor(200, 204, 212));
    p.drawEllipse(QRectF(21, 73, 8, 8));
    // The trail from the screen to the letter.
    p.setPen(QPen(QColor(60, 140, 220), 2, Qt::DashLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath trail;
    trail.moveTo(32, 44);
    trail.cubicTo(40, 24, 52, 26, 56, 30);
    p.drawPath(trail);
    // The letter, tilted on its way.
    p.save();
    p.translate(72, 26);
    p.rotate(-14);
    const QRectF letter(-20, -13, 40, 26);
    p.setPen(QPen(QColor(150, 110, 40), 1.5));
    p.setBrush(QColor(252, 232, 170));
    p.drawRect(letter);
    p.drawPolyline(QPolygonF({letter.topLeft(), QPointF(0, 3), letter.topRight()}));
    p.restore();
    p.end();
    return image;
}
