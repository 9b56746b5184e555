// The handset skins below data/DevSkin: the picture of each handset and its description.

#include "res/art/draw_art.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Draws a glossy round key. The gradient's centre is moved up and left so the highlight sits
// there. `kind` picks the glyph: 0 to 3 are the cases below, and any other value gives a dot.
void DrawRoundKey(QPainter& p, QPointF centre, double r, const QColor& face, const QColor& glyph, int kind)
{
    QRadialGradient g(centre - QPointF(r * 0.3, r * 0.4), r * 1.4);
    g.setColorAt(0, face.lighter(150));
    g.setColorAt(1, face.darker(130));
    p.setPen(QPen(face.darker(200), 1.2));
    p.setBrush(g);
    p.drawEllipse(centre, r, r);
    // The glyph stroke grows with the key but never drops below 1.5. For r = 12 it is 2 wide, and
    // s = 5.4 sets the glyph's half-extent.
    p.setPen(QPen(glyph, std::max(1.5, r / 6.0), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const double s = r * 0.45;
    switch (kind) {
    case 0: {  // call: a receiver lying on its side
        QPainterPath path;
        path.moveTo(centre + QPointF(-s, s * 0.2));
        path.quadTo(centre + QPointF(0, -s * 0.9), centre + QPointF(s, s * 0.2));
        p.drawPath(path);
        break;
    }
    case 1:  // end: a bar
        p.drawLine(centre + QPointF(-s, 0), centre + QPointF(s, 0));
        break;
    case 2: {  // home: a small house
        QPolygonF roof{centre + QPointF(-s, 0), centre + QPointF(0, -s), centre + QPointF(s, 0)};
        p.drawPolyline(roof);
        p.drawRect(QRectF(centre + QPointF(-s * 0.6, 0), QSizeF(s * 1.2, s * 0.8)));
        break;
    }
    case 3: {  // back: an arrow
        p.drawLine(centre + QPointF(-s, 0), centre + QPointF(s, 0));
        p.drawLine(centre + QPointF(-s, 0), centre + QPointF(-s * 0.4, -s * 0.55));
        p.drawLine(centre + QPointF(-s, 0), centre + QPointF(-s * 0.4, s * 0.55));
        break;
    }
    default:  // a dot
        p.setBrush(glyph);
        p.drawEllipse(centre, s * 0.35, s * 0.35);
        break;
    }
}

// Draws a direction pad: a shaded ring, four white arrowheads pointing right, down, left and up (y
// grows downward), and a centre button of radius 0.42 r drawn last, on top.
void DrawPad(QPainter& p, QPointF centre, double r, const QColor& body)
{
    QRadialGradient ring(centre - QPointF(0, r * 0.5), r * 1.6);
    ring.setColorAt(0, body.lighter(170));
    ring.setColorAt(1, body.darker(160));
    p.setPen(QPen(body.darker(250), 1.2));
    p.setBrush(ring);
    p.drawEllipse(centre, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    for (int i = 0; i < 4; ++i) {
        // Each arrowhead's tip lies at 0.78 r and its base at 0.6 r, with a half-width of 0.1 r
        // across the direction. For r = 19 that is 14.8, 11.4 and 1.9.
        const double a = i * std::numbers::pi / 2;
        const QPointF tip = centre + QPointF(std::cos(a), std::sin(a)) * r * 0.78;
        const QPointF base = centre + QPointF(std::cos(a), std::sin(a)) * r * 0.6;
        const QPointF side(-std::sin(a) * r * 0.1, std::cos(a) * r * 0.1);
        p.drawPolygon(QPolygonF{tip, base + side, base - side});
    }
    QRadialGradient middle(centre - QPointF(0, r * 0.2), r * 0.5);
    middle.setColorAt(0, body.lighter(200));
    middle.setColorAt(1, body.darker(110));
    p.setPen(QPen(body.darker(220), 1));
    p.setBrush(middle);
    p.drawEllipse(centre, r * 0.42, r * 0.42);
}

// Lays the keys out in the body below the screen. QRect::bottom() is top + height - 1, so `top` is
// the first row under the screen. For HTC Touch this is 62 + 320 = 382, which leaves room = 470 -
// 382 = 88.
void DrawKeys(QPainter& p, const Handset& h)
{
    const double cx = h.size.width() / 2.0;
    const double top = h.screen.bottom() + 1;
    const double room = h.size.height() - top;
    switch (h.keys) {
    case Keys::TouchBar: {
        // For HTC Touch, y = 426, and the bar runs from x = 24, 252 wide. So step = 50.4, and the
        // keys sit at 51.72 and 97.08, mirrored from the right edge, with the pad at 150.
        const double y = top + room * 0.5;
        QRectF bar(h.screen.left() - 6, y - 22, h.screen.width() + 12, 44);
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, h.bodyDark.darker(160));
        g.setColorAt(1, h.bodyDark.darker(120));
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.setBrush(g);
        p.drawRoundedRect(bar, 22, 22);
        const double step = bar.width() / 5.0;
        DrawRoundKey(p, {bar.left() + step * 0.55, y}, 13, QColor(40, 130, 60), Qt::white, 0);
        DrawRoundKey(p, {bar.left() + step * 1.45, y}, 12, h.bodyDark, QColor(220, 220, 220), 2);
        DrawPad(p, {cx, y}, 19, h.accent);
        DrawRoundKey(p, {bar.right() - step * 1.45, y}, 12, h.bodyDark, QColor(220, 220, 220), 3);
        DrawRoundKey(p, {bar.right() - step * 0.55, y}, 13, QColor(170, 40, 40), Qt::white, 1);
        break;
    }
    case Keys::PocketPc: {
        const double y = top + room * 0.48;
        // The key radius is capped at 18. For Pocket PC, room = 520 - 392 = 128, and 20.48 is
        // capped to 18, giving a pad radius of 30.6 at y = 453.44. The side keys sit 86.4 from the
        // centre.
        const double r = std::min(room * 0.16, 18.0);
        DrawPad(p, {cx, y}, r * 1.7, h.accent);
        const double spread = h.screen.width() * 0.36;
        DrawRoundKey(p, {cx - spread, y - r * 0.4}, r, h.bodyDark, QColor(230, 230, 230), 0);
        DrawRoundKey(p, {cx - spread * 0.62, y + r * 1.0}, r * 0.85, h.bodyDark, QColor(230, 230, 230), 4);
        DrawRoundKey(p, {cx + spread * 0.62, y + r * 1.0}, r * 0.85, h.bodyDark, QColor(230, 230, 230), 2);
        DrawRoundKey(p, {cx + spread, y - r * 0.4}, r, h.bodyDark, QColor(230, 230, 230), 1);
        break;
    }
    case Keys::Smartphone: {
        // Soft keys, talk/end, the pad, then a twelve-key pad.
        const double y1 = top + 30;
        QRectF soft(h.screen.left(), y1 - 9, 48, 18);
        p.setPen(QPen(h.bodyDark.darker(200), 1));
        p.setBrush(h.bodyLight.darker(115));
        p.drawRoundedRect(soft, 8, 8);
        // Moving by the screen width less 48 lines the right soft key's right edge up with the
        // screen's.
        p.drawRoundedRect(soft.translated(h.screen.width() - soft.width(), 0), 8, 8);
        DrawPad(p, {cx, y1 + 14}, 24, h.accent);
        DrawRoundKey(p, {h.screen.left() + 20.0, y1 + 32}, 11, QColor(40, 130, 60), Qt::white, 0);
        DrawRoundKey(p, {h.screen.right() - 20.0, y1 + 32}, 11, QColor(170, 40, 40), Qt::white, 1);
        const double keyTop = y1 + 62;
        const double keyW = (h.screen.width() - 16) / 3.0;
        const double keyH = std::min(30.0, (h.size.height() - keyTop - 22) / 4.0);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(static_cast<int>(keyH * 0.5));
        font.setBold(true);
        p.setFont(font);
        // Key i takes character i, so the keys fill rows of three: 1 2 3, 4 5 6, 7 8 9, * 0 #.
        const QString labels = QStringLiteral("123456789*0#");
        for (int i = 0; i < 12; ++i) {
            const QRectF key(h.screen.left() + (i % 3) * (keyW + 8), keyTop + (i / 3) * (keyH + 5), keyW,
                             keyH);
            QLinearGradient kg(key.topLeft(), key.bottomLeft());
            kg.setColorAt(0, h.bodyLight.lighter(115));
            kg.setColorAt(1, h.bodyLight.darker(125));
            p.setPen(QPen(h.bodyDark.darker(180), 1));
            p.setBrush(kg);
            p.drawRoundedRect(key, keyH / 2.5, keyH / 2.5);
            p.setPen(QColor(30, 34, 40));
            p.drawText(key, Qt::AlignCenter, labels.mid(i, 1));
        }
        break;
    }
    }
}

}  // namespace

// Paints in layers, each over the last: shell, rim, glass front, speaker and light, dark screen,
// glare, then the keys. The body is inset by half a pixel so its 1-pixel outline falls on whole
// pixels.
QImage DrawHandset(const Handset& h)
{
    QImage image = Canvas(h.size.width(), h.size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0.5, 0.5, h.size.width() - 1.0, h.size.height() - 1.0);

    // Body: a metal shell lit from the upper left, with a bright rim.
    QLinearGradient shell(body.topLeft(), body.topRight());
    shell.setColorAt(0, h.bodyLight);
    shell.setColorAt(0.5, h.bodyLight.darker(112));
    shell.setColorAt(1, h.bodyDark);
    p.setPen(QPen(h.bodyDark.darker(170), 1));
    p.setBrush(shell);
    p.drawRoundedRect(body, h.radius, h.radius);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1.5));
    p.setBrush(Qt::NoBrush);
    // The rim is inset by 2, so its corner radius shrinks by 2 to stay parallel with the shell's
    // edge.
    p.drawRoundedRect(body.adjusted(2, 2, -2, -2), h.radius - 2, h.radius - 2);

    // Glass front around the screen, from the top down to the keys.
    const QRectF glass(h.screen.left() - 14, h.screen.top() - 36, h.screen.width() + 28,
                       h.screen.height() + 50);
    // The glass reaches 14 beyond the screen at each side, 36 above it and 14 below it (50 - 36).
    // For HTC Touch it spans y 26 to 396.
    QLinearGradient front(glass.topLeft(), glass.bottomLeft());
    front.setColorAt(0, QColor(38, 40, 46));
    front.setColorAt(1, QColor(12, 12, 16));
    p.setPen(QPen(QColor(0, 0, 0, 200), 1));
    p.setBrush(front);
    p.drawRoundedRect(glass, 14, 14);

    // Ear speaker and a small light above the screen.
    const QRectF speaker(h.size.width() / 2.0 - 22, h.screen.top() - 22, 44, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 72, 78));
    p.drawRoundedRect(speaker, 3, 3);
    p.setBrush(QColor(20, 20, 22));
    // Nine holes 4.5 apart starting at left + 4 put the last at left + 40, inside the 44-wide
    // speaker.
    for (int i = 0; i < 9; ++i) {
        p.drawEllipse(QPointF(speaker.left() + 4 + i * 4.5, speaker.center().y()), 1.1, 1.1);
    }
    p.setBrush(h.accent.lighter(160));
    p.drawEllipse(QPointF(glass.right() - 22, speaker.center().y()), 2.5, 2.5);

    // The screen itself: dark until the device image covers it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(6, 8, 12));
    // The screen is drawn 2 pixels larger on each side, so a dark border stays around the device
    // image.
    p.drawRect(h.screen.adjusted(-2, -2, 2, 2));

    // A glare across the upper glass.
    QPainterPath glare;
    glare.moveTo(glass.topLeft() + QPointF(10, 0));
    glare.lineTo(glass.topRight() - QPointF(10, 0));
    glare.lineTo(glass.right(), glass.top() + 24);
    glare.lineTo(glass.left(), glass.top() + 30);
    glare.closeSubpath();
    QLinearGradient shine(glass.topLeft(), glass.topLeft() + QPointF(0, 30));
    shine.setColorAt(0, QColor(255, 255, 255, 50));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawPath(glare);

    DrawKeys(p, h);
    p.end();
    return image;
}

// The picture is saved first, and Save creates the folder. QFile::open does not create folders, so
// the config depends on that order. Either failure returns false at once.
bool WriteHandset(const QString& dataRoot, const Handset& h)
{
    const QString folder = dataRoot + QStringLiteral("/DevSkin/") + h.name;
    if (!Save(DrawHandset(h), folder + QStringLiteral("/Skin.png"))) {
        return false;
    }
    QFile file(folder + QStringLiteral("/config.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QTextStream out(&file);
    // Screen is written as left, top, right, bottom with an exclusive right and bottom (left +
    // width, not QRect::right()). For HTC Touch this gives 30,62,270,382.
    out << "[Setting]\n"
        << "Screen=" << h.screen.left() << ',' << h.screen.top() << ',' << h.screen.left() + h.screen.width()
        << ',' << h.screen.top() + h.screen.height() << '\n'
        << "DeviceWidth=" << h.size.width() << '\n'
        << "DeviceHeight=" << h.size.height() << '\n';
    return true;
}
