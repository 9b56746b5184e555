/*
 * Draws the ribbon's icons with QPainter rather than loading images. Draw paints each glyph in a
 * 32-unit square, and Render scales that square to a pixel size and device ratio on a transparent
 * pixmap. GlyphIcon wraps a GlyphEngine, which renders nothing until Qt first asks it to paint or
 * for a pixmap or size. It then fills one QIcon with 16 and 32 pixel versions at ratios 1 and 2,
 * and answers every later request from that icon. OrbIcon instead paints one round button image
 * directly at the size it is given.
 */
#include "frame/ribbon_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace {

// Shared palette for every glyph; kInk is the default outline colour for Box and for most strokes.
const QColor kInk(52, 64, 84);
const QColor kBlue(46, 120, 210);
const QColor kGreen(42, 160, 80);
const QColor kRed(206, 52, 48);
const QColor kOrange(236, 140, 30);
const QColor kPaper(250, 250, 252);
const QColor kGold(240, 196, 64);

// Every outline built here is solid, with round caps and joins, so line ends look the same at each
// scale Render applies.
QPen Pen(const QColor& c, double width = 2.0)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Leaves its pen and brush set on the painter, so a caller that draws more afterwards sets its own
// first.
void Box(QPainter& p, const QRectF& r, const QColor& fill, const QColor& line = kInk, double radius = 2)
{
    p.setPen(Pen(line, 1.6));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

// The prongs are drawn first so the body, whose top edge is at y 10, covers their lower ends. Its
// outline is colour.darker(150), the fill divided by 1.5, and the cable then runs from the body's
// bottom at y 24 to y 30.
void Plug(QPainter& p, const QColor& colour)
{
    p.setPen(Pen(kInk, 2.4));
    p.drawLine(QPointF(12, 4), QPointF(12, 10));
    p.drawLine(QPointF(20, 4), QPointF(20, 10));
    QPainterPath body;
    body.moveTo(7, 10);
    body.lineTo(25, 10);
    body.lineTo(25, 17);
    body.quadTo(25, 24, 16, 24);
    body.quadTo(7, 24, 7, 17);
    body.closeSubpath();
    p.setPen(Pen(colour.darker(150), 1.6));
    p.setBrush(colour);
    p.drawPath(body);
    p.setPen(Pen(kInk, 2.4));
    p.drawLine(QPointF(16, 24), QPointF(16, 30));
}

// The output sheet is drawn after the grey body so it overlaps the body's lower edge; the green
// dot is a status light.
void Printer(QPainter& p)
{
    Box(p, QRectF(9, 3, 14, 10), kPaper);
    Box(p, QRectF(3, 11, 26, 12), QColor(150, 160, 176), kInk, 3);
    Box(p, QRectF(8, 19, 16, 10), kPaper);
    p.setPen(Pen(kInk, 1.2));
    p.drawLine(QPointF(11, 23), QPointF(21, 23));
    p.drawLine(QPointF(11, 26), QPointF(18, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(25, 15), 1.6, 1.6);
}

// sign picks the overlay: "+" draws both bars, "-" only the horizontal one, and "1" the text 1:1.
// Anything else, such as the empty string from Zoom and PrintPreview, leaves a plain lens. The
// gradient centre (11,10) sits up and left of the lens centre (13,13), so the glass is lightest
// there.
void Magnifier(QPainter& p, const QString& sign)
{
    p.setPen(Pen(kInk, 2.2));
    QRadialGradient glass(QPointF(11, 10), 11);
    glass.setColorAt(0, Qt::white);
    glass.setColorAt(1, QColor(176, 210, 240));
    p.setBrush(glass);
    p.drawEllipse(QPointF(13, 13), 9.5, 9.5);
    p.setPen(Pen(QColor(120, 84, 40), 4.5));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    p.setPen(Pen(kBlue.darker(130), 2.4));
    if (sign == QLatin1String("+") || sign == QLatin1String("-")) {
        p.drawLine(QPointF(8.5, 13), QPointF(17.5, 13));
    }
    if (sign == QLatin1String("+")) {
        p.drawLine(QPointF(13, 8.5), QPointF(13, 17.5));
    }
    if (sign == QLatin1String("1")) {
        QFont f;
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(4, 4, 18, 18), Qt::AlignCenter, QStringLiteral("1:1"));
    }
}

// The body is one closed path from the cap at the top right down to the point at the bottom left.
// The wood-coloured tip triangle is then painted over the path's end, still with the kInk pen.
void Pencil(QPainter& p, const QColor& colour)
{
    QPainterPath pen;
    pen.moveTo(24, 3);
    pen.lineTo(29, 8);
    pen.lineTo(11, 26);
    pen.lineTo(4, 28);
    pen.lineTo(6, 21);
    pen.closeSubpath();
    p.setPen(Pen(kInk, 1.5));
    p.setBrush(colour);
    p.drawPath(pen);
    p.setBrush(QColor(240, 210, 160));
    p.drawPolygon(QPolygonF{QPointF(6, 21), QPointF(11, 26), QPointF(4, 28)});
}

// Each filled variant sets a brush and falls through to its outline case, so each pair shares one
// geometry. Any glyph reaching default, the circles or one Draw does not name, is drawn as a
// circle of radius 11 about the centre.
void Shape(QPainter& p, Glyph glyph)
{
    const QRectF r(5, 7, 22, 18);
    const QColor fill(110, 170, 230);
    p.setPen(Pen(kInk, 2.0));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Curve: {
        QPainterPath path;
        path.moveTo(4, 24);
        path.cubicTo(10, 2, 18, 32, 28, 8);
        p.drawPath(path);
        break;
    }
    case Glyph::Line:
        p.drawLine(QPointF(5, 26), QPointF(27, 6));
        break;
    case Glyph::FilledRectangle:
        p.setBrush(fill);
        [[fallthrough]];
    case Glyph::Rectangle:
        p.drawRect(r);
        break;
    case Glyph::FilledEllipse:
        p.setBrush(fill);
        [[fallthrough]];
    case Glyph::Ellipse:
        p.drawEllipse(QRectF(3, 8, 26, 16));
        break;
    case Glyph::FilledCircle:
        p.setBrush(fill);
        [[fallthrough]];
    default:
        p.drawEllipse(QPointF(16, 16), 11, 11);
        break;
    }
}

// All coordinates are in the 32-unit square. Composite glyphs reuse other drawings inside save and
// restore, so their translate and scale do not carry into later steps.
void Draw(QPainter& p, Glyph glyph)
{
    switch (glyph) {
    case Glyph::Connect:
        Plug(p, kGreen);
        break;
    case Glyph::Disconnect:
        Plug(p, QColor(190, 190, 196));
        p.setPen(Pen(kRed, 3.2));
        p.drawLine(QPointF(5, 5), QPointF(27, 27));
        break;
    case Glyph::Settings: {
        p.setPen(Pen(kInk, 1.6));
        p.setBrush(QColor(160, 170, 186));
        QPainterPath gear;
        // Eight teeth 45 degrees apart. Each is a 6 by 8 rectangle from radius 14 in to radius 6,
        // rotated about the centre (16,16).
        for (int i = 0; i < 8; ++i) {
            QTransform t;
            t.translate(16, 16);
            t.rotate(i * 45.0);
            gear.addPolygon(t.map(QPolygonF(QRectF(-3, -14, 6, 8))));
        }
        gear.addEllipse(QPointF(16, 16), 10, 10);
        // simplified() merges the teeth and the radius-10 disc into one outline, so no inner edges
        // are stroked.
        p.drawPath(gear.simplified());
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(16, 16), 4, 4);
        break;
    }
    case Glyph::Print:
        Printer(p);
        break;
    case Glyph::QuickPrint:
        Printer(p);
        p.setPen(Pen(kOrange.darker(130), 1.2));
        p.setBrush(kGold);
        p.drawPolygon(QPolygonF{QPointF(24, 0), QPointF(18, 9), QPointF(22, 9), QPointF(19, 16),
                                QPointF(28, 6), QPointF(23, 6), QPointF(27, 0)});
        break;
    case Glyph::PrintPreview:
        Box(p, QRectF(5, 3, 18, 24), kPaper);
        p.setPen(Pen(kInk, 1.2));
        for (int y = 8; y < 22; y += 4) {
            p.drawLine(QPointF(8, y), QPointF(19, y));
        }
        // The lens is drawn at 65 percent with its origin moved to (10,10). Its centre (13,13)
        // therefore lands near (18.5,18.5), over the page's lower right.
        p.save();
        p.translate(10, 10);
        p.scale(0.65, 0.65);
        Magnifier(p, {});
        p.restore();
        break;
    case Glyph::PrintSetup:
        Printer(p);
        // The gear drawn by the Settings case comes out at 55 percent: its centre (16,16) lands at
        // 15+8.8 by 14+8.8, about (23.8,22.8).
        p.save();
        p.translate(15, 14);
        p.scale(0.55, 0.55);
        Draw(p, Glyph::Settings);
        p.restore();
        break;
    case Glyph::Help:
    // Help and About share the blue disc; only the letter drawn on it differs.
    case Glyph::About: {
        QRadialGradient g(QPointF(12, 10), 18);
        g.setColorAt(0, kBlue.lighter(150));
        g.setColorAt(1, kBlue.darker(120));
        p.setPen(Pen(kBlue.darker(160), 1.4));
        p.setBrush(g);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        QFont f;
        f.setPixelSize(19);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter,
                   glyph == Glyph::Help ? QStringLiteral("?") : QStringLiteral("i"));
        break;
    }
    case Glyph::Tip: {
        QRadialGradient g(QPointF(14, 10), 14);
        g.setColorAt(0, QColor(255, 250, 200));
        g.setColorAt(1, kGold);
        p.setPen(Pen(kOrange.darker(140), 1.5));
        p.setBrush(g);
        p.drawEllipse(QPointF(16, 12), 9, 9);
        Box(p, QRectF(12, 20, 8, 8), QColor(170, 176, 186), kInk, 1.5);
        break;
    }
    case Glyph::Exit:
        Box(p, QRectF(5, 3, 16, 26), QColor(196, 150, 100));
        p.setPen(Pen(kRed, 3));
        p.drawLine(QPointF(16, 16), QPointF(29, 16));
        p.drawLine(QPointF(24, 11), QPointF(29, 16));
        p.drawLine(QPointF(24, 21), QPointF(29, 16));
        break;
    case Glyph::Sms: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 4, 26, 19), 5, 5);
        QPainterPath tail;
        tail.addPolygon(QPolygonF{QPointF(9, 21), QPointF(7, 29), QPointF(16, 22)});
        p.setPen(Pen(kBlue.darker(150), 1.6));
        p.setBrush(QColor(120, 180, 240));
        // united() merges bubble and tail into one path, so the outline does not cross the bubble
        // where the tail joins it.
        p.drawPath(bubble.united(tail));
        p.setPen(Pen(Qt::white, 2));
        p.drawLine(QPointF(8, 11), QPointF(24, 11));
        p.drawLine(QPointF(8, 16), QPointF(19, 16));
        break;
    }
    case Glyph::TransferImages:
        Box(p, QRectF(3, 6, 22, 18), QColor(150, 200, 240));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF{QPointF(5, 22), QPointF(12, 13), QPointF(18, 22)});
        p.setBrush(kGold);
        p.drawEllipse(QPointF(19, 11), 2.5, 2.5);
        p.setPen(Pen(kOrange.darker(120), 3));
        p.drawLine(QPointF(20, 27), QPointF(29, 27));
        p.drawLine(QPointF(25, 23), QPointF(29, 27));
        p.drawLine(QPointF(25, 31), QPointF(29, 27));
        break;
    case Glyph::InstallCab:
        Box(p, QRectF(5, 12, 22, 17), QColor(210, 170, 110), kInk, 1);
        p.setPen(Pen(kInk, 1.4));
        p.drawLine(QPointF(5, 18), QPointF(27, 18));
        p.setPen(Pen(kGreen.darker(120), 3.2));
        p.drawLine(QPointF(16, 2), QPointF(16, 13));
        p.drawLine(QPointF(11, 8), QPointF(16, 13));
        p.drawLine(QPointF(21, 8), QPointF(16, 13));
        break;
    case Glyph::Camera:
        Box(p, QRectF(3, 9, 26, 18), QColor(90, 100, 116), kInk, 4);
        Box(p, QRectF(10, 5, 10, 6), QColor(90, 100, 116), kInk, 1.5);
        p.setPen(Pen(QColor(200, 210, 230), 1.6));
        p.setBrush(QColor(40, 80, 140));
        p.drawEllipse(QPointF(16, 18), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(25, 13), 1.6, 1.6);
        break;
    case Glyph::Tasks:
        Box(p, QRectF(4, 3, 24, 26), kPaper);
        for (int i = 0; i < 4; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(i == 1 ? kOrange : kBlue);
            p.drawRect(QRectF(8, 8 + i * 5, 3, 3));
            p.setPen(Pen(kInk, 1.4));
            p.drawLine(QPointF(14, 9.5 + i * 5), QPointF(24, 9.5 + i * 5));
        }
        break;
    case Glyph::Browse: {
        QPainterPath folder;
        folder.moveTo(3, 8);
        folder.lineTo(12, 8);
        folder.lineTo(14, 11);
        folder.lineTo(29, 11);
        folder.lineTo(29, 27);
        folder.lineTo(3, 27);
        folder.closeSubpath();
        p.setPen(Pen(QColor(170, 120, 20), 1.5));
        p.setBrush(QColor(250, 206, 90));
        p.drawPath(folder);
        p.setBrush(QColor(255, 226, 140));
        p.drawPolygon(QPolygonF{QPointF(3, 27), QPointF(7, 15), QPointF(31, 15), QPointF(29, 27)});
        break;
    }
    case Glyph::SystemInfo:
        Box(p, QRectF(8, 8, 16, 16), QColor(70, 84, 104), kInk, 2);
        p.setPen(Pen(kInk, 1.6));
        for (int i = 0; i < 4; ++i) {
            const double v = 10.5 + i * 3.7;
            p.drawLine(QPointF(v, 3), QPointF(v, 8));
            p.drawLine(QPointF(v, 24), QPointF(v, 29));
            p.drawLine(QPointF(3, v), QPointF(8, v));
            p.drawLine(QPointF(24, v), QPointF(29, v));
        }
        p.setPen(Pen(kGreen.lighter(140), 2));
        p.drawLine(QPointF(12, 16), QPointF(20, 16));
        break;
    case Glyph::Reset:
    case Glyph::Rotate: {
        p.setPen(Pen(glyph == Glyph::Reset ? kRed : kBlue, 3.2));
        p.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree. The arc starts at 60 degrees and sweeps 280,
        // leaving an 80 degree gap; the arrowhead is drawn at the top.
        p.drawArc(QRectF(5, 5, 22, 22), 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(glyph == Glyph::Reset ? kRed : kBlue);
        p.drawPolygon(QPolygonF{QPointF(17, 1), QPointF(26, 6), QPointF(17, 12)});
        if (glyph == Glyph::Rotate) {
            // Rotate adds a small page inside the arrow; Reset keeps only the red arrow.
            Box(p, QRectF(12, 11, 8, 11), kPaper, kInk, 1.5);
        }
        break;
    }
    case Glyph::Skin:
        Box(p, QRectF(8, 2, 16, 28), QColor(90, 96, 108), kInk, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 190, 250));
        p.drawRect(QRectF(10.5, 6, 11, 16));
        p.setBrush(QColor(200, 204, 212));
        p.drawEllipse(QPointF(16, 26), 1.8, 1.8);
        break;
    case Glyph::Backdrop:
        Box(p, QRectF(2, 4, 28, 19), QColor(220, 60, 60), kInk, 2);
        p.setPen(Pen(kInk, 2.2));
        p.drawLine(QPointF(16, 23), QPointF(16, 27));
        p.drawLine(QPointF(10, 28), QPointF(22, 28));
        Box(p, QRectF(11, 8, 10, 12), QColor(90, 96, 108), kInk, 2);
        break;
    case Glyph::BackColour: {
        QPainterPath bucket;
        bucket.moveTo(6, 12);
        bucket.lineTo(18, 4);
        bucket.lineTo(27, 16);
        bucket.lineTo(15, 24);
        bucket.closeSubpath();
        p.setPen(Pen(kInk, 1.6));
        p.setBrush(kPaper);
        p.drawPath(bucket);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(27, 22), 3, 4);
        break;
    }
    case Glyph::HideFrame:
        // A plain QPen with a dash style, not the Pen helper, so this border keeps Qt's default
        // caps. The Skin glyph is then drawn inside it at full size.
        p.setPen(QPen(kInk, 1.8, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3, 3, 26, 26));
        Draw(p, Glyph::Skin);
        break;
    case Glyph::Draw:
        Pencil(p, kOrange);
        break;
    case Glyph::PenColour:
        Pencil(p, kRed);
        break;
    case Glyph::DrawTools:
        p.setPen(Pen(kInk, 1.8));
        p.setBrush(QColor(110, 170, 230));
        p.drawRect(QRectF(3, 3, 14, 12));
        p.setBrush(QColor(250, 170, 90));
        p.drawEllipse(QRectF(13, 13, 16, 16));
        p.drawLine(QPointF(4, 28), QPointF(12, 18));
        break;
    case Glyph::ClearDrawing: {
        // The eraser is rotated 40 degrees about the centre. Its blue band covers the right end of
        // the pink body because it is drawn second.
        p.save();
        p.translate(16, 16);
        p.rotate(-40);
        Box(p, QRectF(-12, -6, 24, 12), QColor(240, 130, 150), kInk, 2);
        p.setBrush(QColor(120, 150, 220));
        p.drawRect(QRectF(2, -6, 10, 12));
        p.restore();
        break;
    }
    case Glyph::Zoom:
        Magnifier(p, {});
        break;
    case Glyph::ZoomIn:
        Magnifier(p, QStringLiteral("+"));
        break;
    case Glyph::ZoomOut:
        Magnifier(p, QStringLiteral("-"));
        break;
    case Glyph::Zoom100:
        Magnifier(p, QStringLiteral("1"));
        break;
    case Glyph::Clipboard:
        Box(p, QRectF(5, 5, 22, 25), QColor(196, 150, 100), kInk, 3);
        Box(p, QRectF(8, 9, 16, 18), kPaper, kInk, 1);
        Box(p, QRectF(11, 2, 10, 6), QColor(170, 176, 186), kInk, 2);
        break;
    case Glyph::ToFile:
        Box(p, QRectF(4, 4, 24, 24), kBlue, kInk, 3);
        Box(p, QRectF(9, 4, 14, 9), kPaper, kInk, 1);
        Box(p, QRectF(8, 17, 16, 11), QColor(230, 232, 236), kInk, 1);
        break;
    case Glyph::Record:
        p.setPen(Pen(kInk, 1.5));
        p.setBrush(QColor(236, 238, 242));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QRectF(9, 9, 14, 14));
        break;
    case Glyph::Style: {
        p.setPen(Pen(kInk, 1.5));
        p.setBrush(QColor(236, 220, 190));
        p.drawEllipse(QRectF(3, 5, 26, 22));
        const QColor dots[] = {kRed, kGreen, kBlue, kGold};
        for (int i = 0; i < 4; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(dots[i]);
            p.drawEllipse(QPointF(9 + i * 4.5, 11 + (i % 2) * 4), 2.6, 2.6);
        }
        break;
    }
    default:
        Shape(p, glyph);
        break;
    }
}

QPixmap Render(Glyph glyph, int size, double ratio)
{
    // The physical size is size times ratio, truncated: 16 at ratio 2 gives 32 by 32 pixels.
    // setDevicePixelRatio lets the painter work in the 16-unit logical size.
    QPixmap pixmap(static_cast<int>(size * ratio), static_cast<int>(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    // The fill is needed because a new QPixmap's contents are undefined, and the glyphs leave most
    // of the square unpainted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Maps the 32-unit drawing space to the logical size: 0.5 for 16 pixels, 1.0 for 32.
    p.scale(size / 32.0, size / 32.0);
    Draw(p, glyph);
    return pixmap;
}

// Draws its glyph the first time it is shown: most of the ribbon's icons (other tabs, menus, the
// high-density sizes) are never needed during start-up, or at all.
class GlyphEngine : public QIconEngine {
public:
    // Stores only the glyph; drawn_ stays empty until Qt first asks for the icon.
    explicit GlyphEngine(Glyph glyph) : glyph_(glyph) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Every request is passed on to the cached QIcon, which picks among the four pixmaps and
        // applies the disabled or selected look for the mode.
        Drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Drawn().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The scale is passed on, so a high-density screen can be served a ratio-2 pixmap.
        return Drawn().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Drawn().actualSize(size, mode, state);
    }
    // The logical sizes Render is asked for in Drawn.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(16, 16), QSize(32, 32)}; }
    // The clone copies drawn_ as it stands; a clone made before first use renders on its own first
    // use.
    QIconEngine* clone() const override { return new GlyphEngine(*this); }
    QString key() const override { return QStringLiteral("OrvantaGlyph"); }

private:
    // The null check means the four renders run once per engine, on whichever request comes first.
    // A 32 pixel glyph at ratio 2 is a 64 by 64 pixmap.
    const QIcon& Drawn()
    {
        if (drawn_.isNull()) {
            for (int size : {16, 32}) {
                drawn_.addPixmap(Render(glyph_, size, 1.0));
                drawn_.addPixmap(Render(glyph_, size, 2.0));
            }
        }
        return drawn_;
    }

    Glyph glyph_;
    QIcon drawn_;
};

}  // namespace

// QIcon takes ownership of the engine, so the icon costs nothing to draw until it is shown.
QIcon GlyphIcon(Glyph glyph)
{
    return QIcon(new GlyphEngine(glyph));
}

// r leaves a one-pixel margin for the outline. For size 32, c is (16,16) and r is 15, so the
// gradient centre is at (16,8.5) with radius 24: light at the top, darker at the bottom.
QIcon OrbIcon(const QColor& colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    const double r = size / 2.0 - 1;
    QRadialGradient g(c - QPointF(0, r * 0.5), r * 1.6);
    g.setColorAt(0, colour.lighter(190));
    g.setColorAt(0.5, colour);
    g.setColorAt(1, colour.darker(170));
    p.setPen(QPen(colour.darker(220), 1));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    // The mark: a small handset with a signal arc.
    p.setPen(QPen(Qt::white, size / 14.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(c.x() - r * 0.28, c.y() - r * 0.45, r * 0.5, r * 0.9), r * 0.1, r * 0.1);
    p.drawArc(QRectF(c.x() - r * 0.15, c.y() - r * 0.7, r * 0.8, r * 0.8), 0, 90 * 16);
    // The shine runs from the orb's top to its centre, white at alpha 140 fading to clear, and is
    // painted last over the mark's upper part.
    QLinearGradient shine(0, c.y() - r, 0, c.y());
    shine.setColorAt(0, QColor(255, 255, 255, 140));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(QRectF(c.x() - r * 0.75, c.y() - r * 0.95, r * 1.5, r * 0.95));
    // Ends painting before the pixmap is handed to QIcon, so the painter no longer holds it.
    p.end();
    return QIcon(pixmap);
}
