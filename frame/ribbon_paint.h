#pragma once
// What every part of the ribbon paints with: the colours of the look in force and a few shapes
// drawn in them.

#include "frame/visual_style.h"

#include <QString>

class QPainter;
class QRectF;

// The colours of the look in force; the ribbon bar sets them when the look changes.
const RibbonColours& RibbonColoursInForce();
void SetRibbonColoursInForce(const RibbonColours& colours);

void FillGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom);
// The rounded box of an element under the pointer (or pressed, when not hot).
void PaintHighlight(QPainter& p, const QRectF& box, bool hot);

// Colours in style-sheet notation.
QString Css(const QColor& c);
QString CssGradient(const QColor& top, const QColor& bottom);
