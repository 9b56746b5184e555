/*
 * Implements the stroke shapes and the DrawingState that runs a stroke. Press creates a shape for
 * the current tool, and Move passes the pointer to the shape's Track. Release, or leaving the skin
 * region, calls Finish: it paints the shape into the overlay, clipped to the region, and drops it.
 * Until then, rubber-band shapes appear only through PaintRubberBand, while a curve writes each
 * segment into the overlay during Track. Every step returns the view rectangle the caller must
 * repaint.
 */
#include "view/draw_objects.h"

#include <QPainter>

#include <algorithm>
#include <iterator>
#include <cstdlib>

// By default following the pointer changes nothing, so the rectangle is empty.
QRect CDrawObject::Track(QPoint, QImage&, const QRegion&)
{
    return {};
}

void CDrawObject::Prepare(QPainter& painter, bool useFill) const
{
    // Wide pens end and join round, so strokes look the same at every angle.
    painter.setPen(QPen(colour_, width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A shape is filled only when the caller allows it (rectangles, ellipses) and its own flag is
    // set. Lines and curves pass false.
    painter.setBrush(useFill && fill_ ? QBrush(colour_) : QBrush(Qt::NoBrush));
    painter.setRenderHint(QPainter::Antialiasing);
}

QRect CDrawObject::Reach(const QRect& r) const
{
    // The margin is half the pen width plus 2. With width 4, m = 4, so QRect(10,10,20,20) becomes
    // (6,6) with size 29x29.
    const int m = width_ / 2 + 2;
    return r.adjusted(-m, -m, m + 1, m + 1);
}

QRect CDrawLine::Span() const
{
    const int left = std::min(start_.x(), end_.x());
    const int top = std::min(start_.y(), end_.y());
    // The size is the absolute difference of the two points. For example, (30,5) to (10,25) gives
    // (10,5) with size 20x20.
    return {left, top, std::abs(end_.x() - start_.x()), std::abs(end_.y() - start_.y())};
}

QRect CDrawLine::Bounds() const
{
    return Reach(Span());
}

void CDrawLine::Draw(QPainter& painter) const
{
    Prepare(painter, false);
    painter.drawLine(start_, end_);
}

QRect CDrawLine::Track(QPoint to, QImage&, const QRegion&)
{
    const QRect before = Bounds();
    end_ = to;
    // The old bounds are included so the area the previous rubber band covered is repainted too.
    return before.united(Bounds());
}

void CDrawRect::Draw(QPainter& painter) const
{
    Prepare(painter, true);
    painter.drawRect(QRectF(Span()));
}

void CDrawEllipse::Draw(QPainter& painter) const
{
    Prepare(painter, true);
    painter.drawEllipse(QRectF(Span()));
}

QRect CDrawCircle::Track(QPoint to, QImage&, const QRegion&)
{
    const QRect before = Bounds();
    // d is the smaller of the two distances. For example, start (100,100) and pointer (70,140)
    // give d = 30 and end (70,130): a 30x30 square reaching towards the pointer.
    const int d = std::min(std::abs(to.x() - start_.x()), std::abs(to.y() - start_.y()));
    end_.setX(to.x() < start_.x() ? start_.x() - d : start_.x() + d);
    end_.setY(to.y() < start_.y() ? start_.y() - d : start_.y() + d);
    return before.united(Bounds());
}

QRect CDrawCurve::Track(QPoint to, QImage& layer, const QRegion& clip)
{
    // The segments are drawn solid: a dotted pen would leave gaps wherever two short segments meet.
    QPainter painter(&layer);
    // The clip keeps the segment off anything outside the skin region.
    painter.setClipRegion(clip);
    Prepare(painter, false);
    painter.drawLine(last_, to);
    // Only the segment's span grown by the pen reach can change, and nothing is drawn outside the
    // region's bounding rectangle.
    const QRect changed = Reach(QRect(last_, to).normalized()) & clip.boundingRect();
    last_ = to;
    return changed;
}

// For an unknown tool this returns null, and Press then starts no stroke.
std::unique_ptr<CDrawObject> MakeDrawObject(int tool, QColor colour, int width, bool fill)
{
    switch (tool) {
    case kToolRectangle:
        return std::make_unique<CDrawRect>(colour, width, fill);
    case kToolEllipse:
        return std::make_unique<CDrawEllipse>(colour, width, fill);
    case kToolCircle:
        return std::make_unique<CDrawCircle>(colour, width, fill);
    case kToolLine:
        return std::make_unique<CDrawLine>(colour, width, fill);
    case kToolCurve:
        return std::make_unique<CDrawCurve>(colour, width, fill);
    default:
        return nullptr;
    }
}

void DrawingState::SetMode(bool on)
{
    mode_ = on;
    // Leaving drawing mode drops any stroke in progress without drawing it.
    if (!on) {
        Abandon();
    }
}

void DrawingState::ChooseGalleryItem(int index)
{
    // The table is indexed by gallery item. From item 2 on, the entries come in pairs: without
    // fill, then with fill.
    static constexpr int kTools[] = {kToolCurve,   kToolLine,    kToolRectangle, kToolRectangle,
                                     kToolEllipse, kToolEllipse, kToolCircle,    kToolCircle};
    if (index < 0 || index >= static_cast<int>(std::size(kTools))) {
        return;
    }
    tool_ = kTools[index];
    // Odd items from 3 mean filled: 3, 5 and 7.
    if (index >= 2) {
        fill_ = index % 2 == 1;
    }
}

int DrawingState::GalleryItem() const
{
    // This is the inverse of ChooseGalleryItem. The curve, and any tool not listed, map to 0.
    switch (tool_) {
    case kToolLine:
        return 1;
    case kToolRectangle:
        return 2 + (fill_ ? 1 : 0);
    case kToolEllipse:
        return 4 + (fill_ ? 1 : 0);
    case kToolCircle:
        return 6 + (fill_ ? 1 : 0);
    default:
        return 0;
    }
}

QRect DrawingState::Press(QPoint at, const QRegion& region)
{
    if (!mode_ || !region.contains(at)) {
        return {};
    }
    current_ = MakeDrawObject(tool_, colour_, width_, fill_);
    if (!current_) {
        return {};
    }
    active_ = true;
    // Both ends start at the press point, so a shape's first bounds are that point grown by the
    // pen's reach.
    current_->SetStartPoint(at);
    return current_->Bounds();
}

QRect DrawingState::Move(QPoint at, const QRegion& region, QImage& layer)
{
    if (!mode_ || !active_ || !current_) {
        return {};
    }
    if (!region.contains(at)) {
        // Leaving the region ends the stroke at its last point inside.
        return Finish(region, layer);
    }
    return current_->Track(at, layer, region);
}

QRect DrawingState::Release(QPoint at, const QRegion& region, QImage& layer)
{
    if (!mode_ || !active_ || !current_) {
        return {};
    }
    QRect changed;
    // A release inside the region makes one last Move, so the shape ends at the release point. A
    // release outside ends it at the last tracked point.
    if (region.contains(at)) {
        changed = Move(at, region, layer);
    }
    // A release outside the region ends the stroke too, so no shape is left following a pointer
    // whose button is up.
    return changed.united(Finish(region, layer));
}

QRect DrawingState::Finish(const QRegion& region, QImage& layer)
{
    // For a curve, Draw does nothing and Bounds is empty: its segments are already in the layer,
    // so nothing new changes.
    QRect changed;
    if (current_) {
        QPainter painter(&layer);
        painter.setClipRegion(region);
        current_->Draw(painter);
        changed = current_->Bounds() & region.boundingRect();
    }
    // The stroke always ends here, even when there is no object.
    Abandon();
    return changed;
}

void DrawingState::Abandon()
{
    active_ = false;
    current_.reset();
}

void DrawingState::PaintRubberBand(QPainter& painter, const QRegion& region) const
{
    // Curves are skipped, since their segments are already part of the overlay.
    if (!current_ || !current_->IsRubberBand()) {
        return;
    }
    // save and restore keep the clip and the pen set by Prepare out of the caller's painter.
    // IntersectClip narrows any clip the caller already set.
    painter.save();
    painter.setClipRegion(region, Qt::IntersectClip);
    current_->Draw(painter);
    painter.restore();
}
