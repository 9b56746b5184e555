// Draws the program's own pictures: the handset skins below data/DevSkin and the start-screen and
// background pictures below res/pictures. Run by the orvanta_draw_art target; the results are kept
// in the repository so that a build needs no display.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// PNG, or JPEG for a ".jpg" path: large opaque gradients decode several times faster as JPEG,
// which is what the start screen's background is.
bool Save(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool jpeg = path.endsWith(QStringLiteral(".jpg"));
    if (!image.save(path, jpeg ? "JPEG" : "PNG", jpeg ? 92 : -1)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// ---- Handsets -------------------------------------------------------------------------------

enum class Keys { TouchBar, PocketPc, Smartphone };

struct Handset {
    QString name;
    QSize size;
    QRect screen;  // right and bottom exclusive, as in the description
    int radius;
    QColor bodyLight;
    QColor bodyDark;
    QColor accent;
    Keys keys;
};

void DrawRoundKey(QPainter& p, QPointF centre, double r, const QColor& face, const QColor& glyph, int kind)
{
    QRadialGradient g(centre - QPointF(r * 0.3, r * 0.4), r * 1.4);
    g.setColorAt(0, face.lighter(150));
    g.setColorAt(1, face.darker(130));
    p.setPen(QPen(face.darker(200), 1.2));
    p.setBrush(g);
    p.drawEllipse(centre, r, r);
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

void DrawKeys(QPainter& p, const Handset& h)
{
    const double cx = h.size.width() / 2.0;
    const double top = h.screen.bottom() + 1;
    const double room = h.size.height() - top;
    switch (h.keys) {
    case Keys::TouchBar: {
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
    p.drawRoundedRect(body.adjusted(2, 2, -2, -2), h.radius - 2, h.radius - 2);

    // Glass front around the screen, from the top down to the keys.
    const QRectF glass(h.screen.left() - 14, h.screen.top() - 36, h.screen.width() + 28,
                       h.screen.height() + 50);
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
    for (int i = 0; i < 9; ++i) {
        p.drawEllipse(QPointF(speaker.left() + 4 + i * 4.5, speaker.center().y()), 1.1, 1.1);
    }
    p.setBrush(h.accent.lighter(160));
    p.drawEllipse(QPointF(glass.right() - 22, speaker.center().y()), 2.5, 2.5);

    // The screen itself: dark until the device image covers it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(6, 8, 12));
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
    out << "[Setting]\n"
        << "Screen=" << h.screen.left() << ',' << h.screen.top() << ',' << h.screen.left() + h.screen.width()
        << ',' << h.screen.top() + h.screen.height() << '\n'
        << "DeviceWidth=" << h.size.width() << '\n'
        << "DeviceHeight=" << h.size.height() << '\n';
    return true;
}

// ---- Program pictures -----------------------------------------------------------------------

// The background strips: a light top fading into the look's first band colour, with soft arcs
// that end before the columns that are stretched.
QImage DrawStrip(const QColor& top, const QColor& bottom, const QColor& line)
{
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
    p.fillRect(image.rect(), glow);
    for (int i = 0; i < 7; ++i) {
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
        p.drawArc(QRectF(106 - r, 10 - r, 2 * r, 2 * r), 180 * 16, 90 * 16);
    }
    for (int i = 0; i < 6; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(160, 220, 255, 110 - i * 15));
        p.drawEllipse(QPointF(92 - i * 3, 130 + i * 17), 4.0 - i * 0.4, 4.0 - i * 0.4);
    }
    p.end();
    return image;
}

QImage DrawConnectButton(bool hot)
{
    QImage image = Canvas(72, 72);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(36, 36);
    if (hot) {
        QRadialGradient halo(c, 36);
        halo.setColorAt(0.7, QColor(120, 230, 255, 160));
        halo.setColorAt(1, QColor(120, 230, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(c, 36, 36);
    }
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
    const int textWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("Orvanta"));
    font.setPixelSize(11);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(150, 215, 255));
    p.drawText(QRect(14 + textWidth, 5, 60, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("1.7"));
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

// ---- About banner and tips ---------------------------------------------------------------

// A small handset: body, screen (filled with `screen`), one key row.
void MiniHandset(QPainter& p, const QRectF& r, const QColor& screen)
{
    QLinearGradient body(r.topLeft(), r.topRight());
    body.setColorAt(0, QColor(96, 100, 110));
    body.setColorAt(1, QColor(40, 42, 48));
    p.setPen(QPen(QColor(20, 20, 24), 1.2));
    p.setBrush(body);
    p.drawRoundedRect(r, r.width() * 0.14, r.width() * 0.14);
    const QRectF glass(r.left() + r.width() * 0.1, r.top() + r.height() * 0.12, r.width() * 0.8, r.height() * 0.62);
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    p.drawRect(glass);
    p.setBrush(QColor(150, 160, 175));
    const double keyY = r.top() + r.height() * 0.84;
    for (int i = 0; i < 3; ++i) {
        p.drawRoundedRect(QRectF(r.left() + r.width() * (0.14 + i * 0.26), keyY, r.width() * 0.2, r.height() * 0.07),
                          2, 2);
    }
}

QImage DrawAboutBanner()
{
    QImage image(550, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 550, 100);
    sky.setColorAt(0, QColor(16, 58, 104));
    sky.setColorAt(1, QColor(6, 20, 40));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 5; ++i) {
        p.setPen(QPen(QColor(120, 200, 255, 50 - i * 8), 3 + i * 2));
        QPainterPath wave;
        wave.moveTo(-20, 70 + i * 8);
        wave.cubicTo(160, 30 + i * 10, 330, 110 - i * 6, 570, 40 + i * 12);
        p.drawPath(wave);
    }
    // A desktop screen and a handset, with the link between them.
    p.setPen(QPen(QColor(200, 220, 240), 2));
    p.setBrush(QColor(30, 90, 150));
    p.drawRoundedRect(QRectF(420, 18, 100, 62), 4, 4);
    p.drawLine(QPointF(470, 80), QPointF(470, 88));
    p.drawLine(QPointF(452, 88), QPointF(488, 88));
    MiniHandset(p, QRectF(366, 22, 34, 60), QColor(90, 170, 230));
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(140, 215, 255, 220 - i * 60), 2, Qt::SolidLine, Qt::RoundCap));
        const double r = 6 + i * 5;
        p.drawArc(QRectF(408 - r, 50 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 110));
    p.drawText(QRect(26, 14, 320, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvanta"));
    p.setPen(Qt::white);
    p.drawText(QRect(24, 12, 320, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvanta"));
    font.setPixelSize(14);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(160, 215, 255));
    p.drawText(QRect(26, 62, 330, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Windows Mobile on the Linux desktop"));
    p.end();
    return image;
}

struct Tip {
    QString title;
    QString body;
};

struct TipLanguage {
    QString folder;  // the language's display name
    std::vector<Tip> tips;
};

// The tips, one list per language, in the order of the pictures.
std::vector<TipLanguage> TipTexts()
{
    return {
        {QStringLiteral("English"),
         {{QStringLiteral("Connect"),
           QStringLiteral("Press F2 or the plug on the start screen. Over a network, enter the device's "
                          "address and the password set in the agent.")},
          {QStringLiteral("Zoom and turn"),
           QStringLiteral("Ctrl+= and Ctrl+- zoom from 50 % to 300 %. F4 turns the screen to landscape and back.")},
          {QStringLiteral("Handset keys"),
           QStringLiteral("F9 and F10 are the soft keys, F11 talk and F12 end. Alt+5 goes home, Alt+6 back.")},
          {QStringLiteral("Clipboard"),
           QStringLiteral("Text you copy on the PC lands on the device's clipboard while connected. "
                          "Switch it off under Options.")},
          {QStringLiteral("Snapshots"),
           QStringLiteral("Ctrl+C copies the device screen; Ctrl+D saves it as a numbered file in the snapshot "
                          "folder.")},
          {QStringLiteral("Draw on the screen"),
           QStringLiteral("Turn on drawing and mark the live screen with lines, frames and circles in any "
                          "colour.")},
          {QStringLiteral("Backdrop"),
           QStringLiteral("The backdrop hides the desktop behind Orvanta in a colour of your choice, handy for "
                          "presentations.")}}},
        {QStringLiteral("Deutsch"),
         {{QStringLiteral("Verbinden"),
           QStringLiteral("F2 drücken oder auf den Stecker im Startbild klicken. Im Netzwerk die Adresse des "
                          "Geräts und das Kennwort des Agenten eingeben.")},
          {QStringLiteral("Zoomen und drehen"),
           QStringLiteral("Strg+= und Strg+- zoomen von 50 % bis 300 %. F4 dreht den Bildschirm ins Querformat "
                          "und zurück.")},
          {QStringLiteral("Gerätetasten"),
           QStringLiteral("F9 und F10 sind die Softkeys, F11 Anrufen und F12 Beenden. Alt+5 führt zum Start, "
                          "Alt+6 zurück.")},
          {QStringLiteral("Zwischenablage"),
           QStringLiteral("Am PC kopierter Text landet während der Verbindung in der Zwischenablage des Geräts. "
                          "Abschalten unter Optionen.")},
          {QStringLiteral("Bildschirmfotos"),
           QStringLiteral("Strg+C kopiert den Gerätebildschirm, Strg+D speichert ihn als nummerierte Datei im "
                          "Fotoordner.")},
          {QStringLiteral("Auf dem Bildschirm zeichnen"),
           QStringLiteral("Zeichnen einschalten und das Live-Bild mit Linien, Rahmen und Kreisen in jeder Farbe "
                          "markieren.")},
          {QStringLiteral("Hintergrund"),
           QStringLiteral("Der Hintergrund verdeckt den Desktop hinter Orvanta in einer Farbe Ihrer Wahl, "
                          "praktisch für Vorführungen.")}}},
        {QStringLiteral("Français"),
         {{QStringLiteral("Se connecter"),
           QStringLiteral("Appuyez sur F2 ou sur la prise de l'écran d'accueil. Sur un réseau, saisissez "
                          "l'adresse de l'appareil et le mot de passe de l'agent.")},
          {QStringLiteral("Zoomer et pivoter"),
           QStringLiteral("Ctrl+= et Ctrl+- zooment de 50 % à 300 %. F4 passe l'écran en paysage et "
                          "inversement.")},
          {QStringLiteral("Touches de l'appareil"),
           QStringLiteral("F9 et F10 sont les touches programmables, F11 appel et F12 fin. Alt+5 accueil, "
                          "Alt+6 retour.")},
          {QStringLiteral("Presse-papiers"),
           QStringLiteral("Le texte copié sur le PC arrive dans le presse-papiers de l'appareil pendant la "
                          "connexion. Désactivable dans Options.")},
          {QStringLiteral("Captures"),
           QStringLiteral("Ctrl+C copie l'écran de l'appareil ; Ctrl+D l'enregistre dans un fichier numéroté du "
                          "dossier des captures.")},
          {QStringLiteral("Dessiner sur l'écran"),
           QStringLiteral("Activez le dessin et annotez l'écran en direct avec des lignes, cadres et cercles de "
                          "toutes les couleurs.")},
          {QStringLiteral("Arrière-plan"),
           QStringLiteral("L'arrière-plan masque le bureau derrière Orvanta avec la couleur de votre choix, "
                          "pratique pour les présentations.")}}},
        {QStringLiteral("Español"),
         {{QStringLiteral("Conectar"),
           QStringLiteral("Pulse F2 o el enchufe de la pantalla de inicio. En una red, escriba la dirección del "
                          "dispositivo y la contraseña del agente.")},
          {QStringLiteral("Zoom y giro"),
           QStringLiteral("Ctrl+= y Ctrl+- cambian el zoom del 50 % al 300 %. F4 gira la pantalla a horizontal y "
                          "vuelve.")},
          {QStringLiteral("Teclas del dispositivo"),
           QStringLiteral("F9 y F10 son las teclas de función, F11 llamar y F12 colgar. Alt+5 va al inicio, "
                          "Alt+6 atrás.")},
          {QStringLiteral("Portapapeles"),
           QStringLiteral("El texto que copia en el PC llega al portapapeles del dispositivo mientras está "
                          "conectado. Se desactiva en Opciones.")},
          {QStringLiteral("Capturas"),
           QStringLiteral("Ctrl+C copia la pantalla del dispositivo; Ctrl+D la guarda como archivo numerado en la "
                          "carpeta de capturas.")},
          {QStringLiteral("Dibujar en la pantalla"),
           QStringLiteral("Active el dibujo y marque la pantalla en vivo con líneas, marcos y círculos de "
                          "cualquier color.")},
          {QStringLiteral("Fondo"),
           QStringLiteral("El fondo oculta el escritorio detrás de Orvanta con el color que elija, útil para "
                          "presentaciones.")}}},
        {QStringLiteral("简体中文"),
         {{QStringLiteral("连接"), QStringLiteral("按 F2 或点击启动画面上的插头。通过网络连接时，输入设备地址和代理程序中设置的密码。")},
          {QStringLiteral("缩放和旋转"), QStringLiteral("Ctrl+= 和 Ctrl+- 在 50% 到 300% 之间缩放。F4 在横屏和竖屏之间切换。")},
          {QStringLiteral("设备按键"), QStringLiteral("F9 和 F10 是软键，F11 通话，F12 挂断。Alt+5 回到主屏幕，Alt+6 返回。")},
          {QStringLiteral("剪贴板"), QStringLiteral("连接期间，在电脑上复制的文字会进入设备的剪贴板。可在“选项”中关闭。")},
          {QStringLiteral("截图"), QStringLiteral("Ctrl+C 复制设备屏幕；Ctrl+D 将其保存为截图文件夹中带编号的文件。")},
          {QStringLiteral("在屏幕上绘图"), QStringLiteral("打开绘图，用任意颜色的直线、矩形和圆圈标注实时屏幕。")},
          {QStringLiteral("背景"), QStringLiteral("背景以您选择的颜色遮住 Orvanta 后面的桌面，适合演示。")}}},
    };
}

// The picture of tip `index` (0-based) in the area `r`.
void DrawTipIllustration(QPainter& p, int index, const QRectF& r)
{
    const QPointF c = r.center();
    const QColor screenBlue(70, 150, 220);
    switch (index) {
    case 0: {  // a PC and a handset with the link between them
        p.setPen(QPen(QColor(40, 50, 70), 2));
        p.setBrush(QColor(40, 110, 180));
        p.drawRoundedRect(QRectF(c.x() - 80, c.y() - 50, 90, 64), 5, 5);
        p.drawLine(QPointF(c.x() - 35, c.y() + 14), QPointF(c.x() - 35, c.y() + 26));
        p.drawLine(QPointF(c.x() - 55, c.y() + 26), QPointF(c.x() - 15, c.y() + 26));
        MiniHandset(p, QRectF(c.x() + 40, c.y() - 55, 44, 80), screenBlue);
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(QColor(40, 160, 80), 3, Qt::SolidLine, Qt::RoundCap));
            const double rr = 8 + i * 8;
            p.drawArc(QRectF(c.x() + 25 - rr, c.y() - 18 - rr, 2 * rr, 2 * rr), 135 * 16, 90 * 16);
        }
        break;
    }
    case 1: {  // a small and a large handset, and the turn arrow
        MiniHandset(p, QRectF(c.x() - 85, c.y() - 20, 30, 54), screenBlue);
        MiniHandset(p, QRectF(c.x() - 40, c.y() - 60, 52, 94), screenBlue);
        p.setPen(QPen(QColor(230, 120, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() + 20, c.y() - 40, 60, 60), 90 * 16, -270 * 16);
        p.setBrush(QColor(230, 120, 30));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(c.x() + 50, c.y() - 50), QPointF(c.x() + 62, c.y() - 40),
                                 QPointF(c.x() + 48, c.y() - 30)}));
        break;
    }
    case 2: {  // key caps beside a handset
        MiniHandset(p, QRectF(c.x() + 25, c.y() - 60, 56, 104), screenBlue);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        const char* keys[4] = {"F9", "F10", "F11", "F12"};
        for (int i = 0; i < 4; ++i) {
            const QRectF cap(c.x() - 95 + (i % 2) * 54, c.y() - 50 + (i / 2) * 54, 46, 42);
            QLinearGradient g(cap.topLeft(), cap.bottomLeft());
            g.setColorAt(0, QColor(250, 250, 252));
            g.setColorAt(1, QColor(200, 204, 212));
            p.setPen(QPen(QColor(110, 115, 125), 1.5));
            p.setBrush(g);
            p.drawRoundedRect(cap, 6, 6);
            p.setPen(QColor(40, 50, 70));
            p.drawText(cap, Qt::AlignCenter, QLatin1String(keys[i]));
        }
        break;
    }
    case 3: {  // a page of text travelling to the handset
        p.setPen(QPen(QColor(120, 125, 135), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(c.x() - 95, c.y() - 50, 64, 84));
        p.setPen(QPen(QColor(60, 90, 150), 3, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 5; ++i) {
            p.drawLine(QPointF(c.x() - 85, c.y() - 36 + i * 14), QPointF(c.x() - 42 - (i % 2) * 10, c.y() - 36 + i * 14));
        }
        p.setPen(QPen(QColor(40, 160, 80), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() - 20, c.y() - 8), QPointF(c.x() + 18, c.y() - 8));
        p.drawLine(QPointF(c.x() + 18, c.y() - 8), QPointF(c.x() + 8, c.y() - 18));
        p.drawLine(QPointF(c.x() + 18, c.y() - 8), QPointF(c.x() + 8, c.y() + 2));
        MiniHandset(p, QRectF(c.x() + 32, c.y() - 58, 52, 96), QColor(245, 245, 245));
        p.setPen(QPen(QColor(60, 90, 150), 2.5, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i) {
            p.drawLine(QPointF(c.x() + 41, c.y() - 40 + i * 10), QPointF(c.x() + 70 - (i % 2) * 8, c.y() - 40 + i * 10));
        }
        break;
    }
    case 4: {  // the corners of a snapshot around a screen, and the saved file
        const QRectF shot(c.x() - 90, c.y() - 55, 110, 100);
        p.fillRect(shot.adjusted(8, 8, -8, -8), screenBlue);
        p.setPen(QPen(QColor(230, 120, 30), 4, Qt::SolidLine, Qt::SquareCap));
        const double l = 18;
        for (const QPointF& corner : {shot.topLeft(), shot.topRight(), shot.bottomLeft(), shot.bottomRight()}) {
            const double dx = corner.x() < c.x() - 40 ? l : -l;
            const double dy = corner.y() < c.y() ? l : -l;
            p.drawLine(corner, corner + QPointF(dx, 0));
            p.drawLine(corner, corner + QPointF(0, dy));
        }
        p.setPen(QPen(QColor(90, 95, 105), 1.5));
        p.setBrush(Qt::white);
        QPolygonF file({QPointF(c.x() + 40, c.y() - 30), QPointF(c.x() + 72, c.y() - 30),
                        QPointF(c.x() + 86, c.y() - 16), QPointF(c.x() + 86, c.y() + 40),
                        QPointF(c.x() + 40, c.y() + 40)});
        p.drawPolygon(file);
        p.fillRect(QRectF(c.x() + 47, c.y() - 6, 32, 24), screenBlue);
        break;
    }
    case 5: {  // a screen with drawings on it
        p.fillRect(QRectF(c.x() - 90, c.y() - 60, 180, 120), QColor(30, 80, 140));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 50, 50), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(c.x() - 30, c.y() + 5), 32, 26);
        p.setPen(QPen(QColor(255, 220, 0), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() + 60, c.y() - 40), QPointF(c.x() + 15, c.y() - 5));
        p.drawLine(QPointF(c.x() + 15, c.y() - 5), QPointF(c.x() + 31, c.y() - 6));
        p.drawLine(QPointF(c.x() + 15, c.y() - 5), QPointF(c.x() + 19, c.y() - 21));
        p.setPen(QPen(QColor(60, 255, 120), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawRect(QRectF(c.x() + 20, c.y() + 15, 55, 30));
        break;
    }
    default: {  // a coloured backdrop with the window in front
        p.fillRect(QRectF(c.x() - 100, c.y() - 65, 200, 130), QColor(150, 30, 40));
        p.setPen(QPen(QColor(20, 20, 24), 1.5));
        p.setBrush(QColor(235, 238, 244));
        p.drawRect(QRectF(c.x() - 35, c.y() - 50, 70, 100));
        p.fillRect(QRectF(c.x() - 35, c.y() - 50, 70, 12), QColor(50, 54, 62));
        MiniHandset(p, QRectF(c.x() - 18, c.y() - 32, 36, 76), screenBlue);
        break;
    }
    }
}

QImage DrawTip(const Tip& tip, int index, int count)
{
    QImage image(480, 300, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, 300);
    g.setColorAt(0, QColor(250, 251, 253));
    g.setColorAt(1, QColor(222, 230, 240));
    p.fillRect(image.rect(), g);
    QLinearGradient band(0, 0, 0, 8);
    band.setColorAt(0, QColor(40, 110, 180));
    band.setColorAt(1, QColor(20, 70, 130));
    p.fillRect(QRect(0, 0, 480, 8), band);
    DrawTipIllustration(p, index, QRectF(10, 40, 220, 220));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 60, 110));
    p.drawText(QRect(240, 40, 228, 60), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, tip.title);
    font.setPixelSize(15);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(40, 44, 52));
    p.drawText(QRect(240, 112, 226, 160), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tip.body);
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(QColor(120, 130, 145));
    p.drawText(QRect(240, 270, 226, 20), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1 / %2").arg(index + 1).arg(count));
    p.end();
    return image;
}

bool WriteTips(const QString& dataRoot)
{
    bool ok = true;
    for (const TipLanguage& language : TipTexts()) {
        const QString folder = dataRoot + QStringLiteral("/Tips/") + language.folder;
        QDir().mkpath(folder);
        const int count = static_cast<int>(language.tips.size());
        for (int i = 0; i < count; ++i) {
            const QString path = folder + QStringLiteral("/%1.jpg").arg(i + 1);
            if (!DrawTip(language.tips[static_cast<size_t>(i)], i, count).save(path, "JPG", 90)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                ok = false;
            }
        }
        // Kept as UTF-8 text in the repository; the build encodes it for the program.
        QFile set(folder + QStringLiteral("/TipSet.dat"));
        if (!set.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ok = false;
            continue;
        }
        set.write(QStringLiteral("[Setting]\nMAX=%1\nCURRENT=1\n").arg(count).toUtf8());
    }
    return ok;
}

// The program's icon at one size: a rounded blue tile with a handset whose screen shows the PC's
// link waves. Drawn for each hicolor size, so that small sizes stay crisp.
QImage DrawAppIcon(int size)
{
    QImage image = Canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 64.0;
    p.scale(s, s);
    QLinearGradient tile(0, 2, 0, 62);
    tile.setColorAt(0, QColor(58, 142, 222));
    tile.setColorAt(1, QColor(16, 62, 128));
    p.setPen(QPen(QColor(10, 40, 90), size <= 24 ? 0 : 1.2));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 13, 13);
    // The handset.
    QLinearGradient body(18, 0, 46, 0);
    body.setColorAt(0, QColor(70, 74, 84));
    body.setColorAt(1, QColor(28, 30, 36));
    p.setPen(QPen(QColor(12, 12, 16), 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(19, 8, 26, 48), 5, 5);
    QLinearGradient glass(0, 13, 0, 41);
    glass.setColorAt(0, QColor(150, 215, 255));
    glass.setColorAt(1, QColor(60, 150, 225));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRect(QRectF(22, 13, 20, 28));
    p.setBrush(QColor(190, 198, 210));
    p.drawEllipse(QPointF(32, 48.5), 3, 3);
    if (size >= 32) {
        // The link waves on its screen.
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(QColor(255, 255, 255, 230 - i * 50), 1.8, Qt::SolidLine, Qt::RoundCap));
            const double r = 3 + i * 4;
            p.drawArc(QRectF(32 - r, 35 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
        }
    }
    p.end();
    return image;
}

bool WriteAppIcons(const QString& root)
{
    bool ok = true;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        ok = Save(DrawAppIcon(size), root + QStringLiteral("/res/icons/hicolor/%1x%1/apps/example.tamro.Orvanta.png")
                                                .arg(size)) &&
             ok;
    }
    return ok;
}

}  // namespace

// ---- Sounds ---------------------------------------------------------------------------------

// The shutter of a snapshot: two short clicks of a mechanical shutter, the first sharp, the
// second duller, as 16-bit mono PCM at 22 050 Hz.
bool WriteShutterSound(const QString& path)
{
    constexpr int kRate = 22050;
    constexpr int kLength = kRate * 22 / 100;
    std::vector<int16_t> samples(kLength);
    uint32_t noise = 0x2468ACE1u;
    double low = 0;
    for (int i = 0; i < kLength; ++i) {
        const double t = static_cast<double>(i) / kRate;
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
        low += 0.35 * (white - low);  // a little darker than white noise
        double v = 0;
        if (t < 0.03) {
            v += 0.8 * white * std::exp(-t / 0.006);
        }
        const double second = t - 0.085;
        if (second >= 0) {
            v += 0.7 * low * std::exp(-second / 0.018);
            v += 0.35 * std::sin(2 * std::numbers::pi * 140 * second) * std::exp(-second / 0.03);
        }
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(v, -1.0, 1.0) * 30000);
    }
    QByteArray wav;
    const auto word = [&wav](uint32_t value, int bytes) {
        for (int b = 0; b < bytes; ++b) {
            wav.append(static_cast<char>((value >> (8 * b)) & 0xFF));
        }
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    wav.append("RIFF");
    word(36 + dataBytes, 4);
    wav.append("WAVEfmt ");
    word(16, 4);
    word(1, 2);  // PCM
    word(1, 2);  // mono
    word(kRate, 4);
    word(kRate * 2, 4);
    word(2, 2);
    word(16, 2);
    wav.append("data");
    word(dataBytes, 4);
    for (int16_t s : samples) {
        word(static_cast<uint16_t>(s), 2);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_art <source folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString pictures = root + QStringLiteral("/res/pictures/");
    const QString data = root + QStringLiteral("/data");

    const Handset handsets[] = {
        {QStringLiteral("HTC Touch"),
         {300, 470},
         {30, 62, 240, 320},
         38,
         QColor(96, 100, 108),
         QColor(44, 46, 52),
         QColor(150, 160, 175),
         Keys::TouchBar},
        {QStringLiteral("Pocket PC"),
         {320, 520},
         {40, 72, 240, 320},
         30,
         QColor(214, 218, 224),
         QColor(150, 156, 166),
         QColor(120, 150, 190),
         Keys::PocketPc},
        {QStringLiteral("Pocket PC VGA"),
         {560, 860},
         {40, 84, 480, 640},
         44,
         QColor(62, 64, 70),
         QColor(22, 22, 26),
         QColor(110, 120, 140),
         Keys::PocketPc},
        {QStringLiteral("Smartphone"),
         {236, 520},
         {30, 62, 176, 220},
         34,
         QColor(70, 92, 122),
         QColor(30, 42, 60),
         QColor(150, 170, 200),
         Keys::Smartphone},
    };
    bool ok = true;
    for (const Handset& h : handsets) {
        ok = WriteHandset(data, h) && ok;
    }
    ok = Save(DrawStrip(QColor(196, 220, 246), QColor(136, 170, 214), QColor(255, 255, 255)),
              pictures + "155.png") &&
         ok;
    ok = Save(DrawStrip(QColor(104, 104, 108), QColor(71, 71, 71), QColor(200, 200, 210)),
              pictures + "156.png") &&
         ok;
    ok = Save(DrawStrip(QColor(226, 222, 220), QColor(164, 170, 186), QColor(255, 255, 255)),
              pictures + "157.png") &&
         ok;
    ok = Save(DrawOptionPages(), pictures + "342.png") && ok;
    ok = Save(DrawLogo(), pictures + "347.png") && ok;
    ok = Save(DrawAboutBanner(), pictures + "1028.png") && ok;
    ok = WriteTips(data) && ok;
    ok = WriteAppIcons(root) && ok;
    ok = Save(DrawStartBackground(), pictures + "350.jpg") && ok;
    ok = Save(DrawDecoration(), pictures + "351.png") && ok;
    ok = Save(DrawConnectButton(false), pictures + "352.png") && ok;
    ok = Save(DrawConnectButton(true), pictures + "353.png") && ok;
    ok = Save(DrawBanner(), pictures + "354.png") && ok;
    ok = Save(DrawCameraSwitch(true), pictures + "374.png") && ok;
    ok = Save(DrawCameraSwitch(false), pictures + "375.png") && ok;
    ok = Save(DrawCameraSample(false), pictures + "378.png") && ok;
    ok = Save(DrawCameraSample(true), pictures + "379.png") && ok;
    ok = WriteShutterSound(data + QStringLiteral("/sound/snapkaca.wav")) && ok;
    // The program folder's own copy, which the CAB transfer shows while it works.
    const QString cab = data + QStringLiteral("/Config/cab.bmp");
    QDir().mkpath(data + QStringLiteral("/Config"));
    if (!DrawCabPackage().save(cab, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(cab));
        ok = false;
    }
    const QString sms = data + QStringLiteral("/Config/sendmsg.bmp");
    if (!DrawSendMessage().save(sms, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(sms));
        ok = false;
    }
    return ok ? 0 : 1;
}
