#pragma once
// Drawings over the device screen: the shapes a stroke makes and the drawing state of the view.
//
// Everything is in view coordinates. Finished shapes land in the overlay layer, a picture of the
// view's size that is transparent where nothing is drawn. While a line, rectangle, ellipse or
// circle is being dragged it exists only as the current object: the view paints it over the
// finished picture at every paint (its rubber band) and never stores it, so it leaves no marks
// and vanishes at the next paint after the stroke ends. A free-hand curve draws each segment
// straight into the overlay as the pointer moves.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <memory>

class QPainter;

// Tool command ids.
inline constexpr int kToolRectangle = 58450;
inline constexpr int kToolEllipse = 58451;
inline constexpr int kToolCircle = 58452;
inline constexpr int kToolLine = 58455;
inline constexpr int kToolCurve = 58456;

class CDrawObject {
public:
    CDrawObject(QColor colour, int width, bool fill) : colour_(colour), width_(width), fill_(fill) {}
    virtual ~CDrawObject() = default;
    CDrawObject(const CDrawObject&) = delete;
    CDrawObject& operator=(const CDrawObject&) = delete;

    // Draws the finished shape.
    virtual void Draw(QPainter&) const {}
    // Follows the pointer to `to`. A curve draws its new segment into `layer`, clipped to `clip`;
    // the shapes only move their end point. Returns the view area whose picture changed.
    virtual QRect Track(QPoint to, QImage& layer, const QRegion& clip);
    virtual void SetStartPoint(QPoint) {}
    // Whether the object shows as a rubber band until it is drawn.
    virtual bool IsRubberBand() const { return false; }
    // The area that Draw() touches, pen included.
    virtual QRect Bounds() const { return {}; }

protected:
    // The pen and brush of a finished shape.
    void Prepare(QPainter& painter, bool useFill) const;
    // A rectangle grown by the pen's reach (and a pixel for smoothing).
    QRect Reach(const QRect& r) const;

private:
    QColor colour_;
    int width_;
    bool fill_;
};

// Start and end point; both start as the press point.
class CDrawLine : public CDrawObject {
public:
    using CDrawObject::CDrawObject;
    void Draw(QPainter& painter) const override;
    QRect Track(QPoint to, QImage& layer, const QRegion& clip) override;
    void SetStartPoint(QPoint at) override { start_ = end_ = at; }
    bool IsRubberBand() const override { return true; }
    QRect Bounds() const override;
    QPoint Start() const { return start_; }
    QPoint End() const { return end_; }

protected:
    // The rectangle spanned by the two points, in either order.
    QRect Span() const;
    QPoint start_;
    QPoint end_;
};

class CDrawRect : public CDrawLine {
public:
    using CDrawLine::CDrawLine;
    void Draw(QPainter& painter) const override;
};

class CDrawEllipse : public CDrawLine {
public:
    using CDrawLine::CDrawLine;
    void Draw(QPainter& painter) const override;
};

// An ellipse in the square of side min(|dx|, |dy|) that has one corner at the press point and
// reaches towards the pointer.
class CDrawCircle : public CDrawEllipse {
public:
    using CDrawEllipse::CDrawEllipse;
    QRect Track(QPoint to, QImage& layer, const QRegion& clip) override;
};

// The last point; each move draws one segment from it into the layer.
class CDrawCurve : public CDrawObject {
public:
    using CDrawObject::CDrawObject;
    QRect Track(QPoint to, QImage& layer, const QRegion& clip) override;
    void SetStartPoint(QPoint at) override { last_ = at; }

private:
    QPoint last_;
};

// A new object for the tool, or null for an id that is none of the five tools.
std::unique_ptr<CDrawObject> MakeDrawObject(int tool, QColor colour, int width, bool fill);

// The drawing state of the view and its strokes, apart from the widget: the view hands in the
// overlay layer, the skin region and the pointer, and repaints what each step reports.
class DrawingState {
public:
    static constexpr int kDefaultPenWidth = 4;

    int Tool() const { return tool_; }
    bool Mode() const { return mode_; }
    bool StrokeActive() const { return active_; }
    QColor PenColour() const { return colour_; }
    int PenWidth() const { return width_; }
    bool Fill() const { return fill_; }
    const CDrawObject* Current() const { return current_.get(); }

    void SetMode(bool on);
    void SetPenColour(QColor colour) { colour_ = colour; }
    // The tool gallery's item: 0 curve, 1 line, 2..7 rectangle, ellipse, circle, each without and
    // with fill. Items 0 and 1 keep the fill flag; other indexes change nothing.
    void ChooseGalleryItem(int index);
    // The gallery item of the current tool and fill flag.
    int GalleryItem() const;

    // The three steps of a stroke. `layer` is the overlay; `region` the skin region, which also
    // clips everything drawn. Each returns the view area to repaint (empty: nothing changed).
    QRect Press(QPoint at, const QRegion& region);
    QRect Move(QPoint at, const QRegion& region, QImage& layer);
    QRect Release(QPoint at, const QRegion& region, QImage& layer);
    // Ends a stroke in progress without drawing it (the overlay is about to be rebuilt).
    void Abandon();

    // Paints the rubber band of the stroke in progress, if any, clipped to the region.
    void PaintRubberBand(QPainter& painter, const QRegion& region) const;

private:
    // Draws the current object into the layer and ends the stroke.
    QRect Finish(const QRegion& region, QImage& layer);

    int tool_ = kToolCurve;
    bool mode_ = false;
    bool active_ = false;
    QColor colour_ = QColor(255, 0, 0);
    int width_ = kDefaultPenWidth;
    bool fill_ = false;
    std::unique_ptr<CDrawObject> current_;
};
