/*
 * Keeps the ribbon colours in force in a single file-level copy, which starts as the default
 * look's ribbon colours and is replaced by SetRibbonColoursInForce. The painting helpers here draw
 * top-to-bottom two-colour gradients and the rounded highlight box in those colours, and turn
 * colours into style-sheet strings.
 */
#include "frame/ribbon_paint.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

RibbonColours theColours = VisualStyleOf(kDefaultLook).ribbon;

}  // namespace

const RibbonColours& RibbonColoursInForce()
{
    return theColours;
}

void SetRibbonColoursInForce(const RibbonColours& colours)
{
    theColours = colours;
}

void FillGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

void PaintHighlight(QPainter& p, const QRectF& box, bool hot)
{
    // A hot box uses the hover gradient, any other the pressed one. Both use the hover border and
    // 3-pixel corners.
    const RibbonColours& c = theColours;
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, hot ? c.hoverTop : c.pressedTop);
    g.setColorAt(1, hot ? c.hoverBottom : c.pressedBottom);
    p.setPen(c.hoverBorder);
    p.setBrush(g);
    p.drawRoundedRect(box, 3, 3);
}

QString Css(const QColor& c)
{
    // HexRgb gives "#rrggbb", with no alpha.
    return c.name(QColor::HexRgb);
}

QString CssGradient(const QColor& top, const QColor& bottom)
{
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(Css(top), Css(bottom));
}
