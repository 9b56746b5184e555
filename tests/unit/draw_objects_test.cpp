// Drawing objects and strokes without a window: the shapes' geometry, the circle's square rule,
// the tool gallery, strokes that leave the region, and what lands in the overlay when.

#include "view/draw_objects.h"
#include "view/skin_region.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QColor kRed(255, 0, 0);

QImage EmptyLayer(QSize size = {400, 400})
{
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    return layer;
}

bool Drawn(const QImage& layer, int x, int y)
{
    return qAlpha(layer.pixel(x, y)) == 255;
}

// A whole stroke with the tool from `from` through `to`, in a region of the whole layer.
struct Stroke {
    DrawingState state;
    QImage layer = EmptyLayer();
    QRegion region{0, 0, 400, 400};

    explicit Stroke(int galleryItem)
    {
        state.SetMode(true);
        state.ChooseGalleryItem(galleryItem);
    }
    void Run(QPoint from, QPoint to)
    {
        state.Press(from, region);
        state.Move((from + to) / 2, region, layer);
        state.Move(to, region, layer);
        state.Release(to, region, layer);
    }
};

}  // namespace

TEST(DrawObjects, ShapesTrackTheirEndPoint)
{
    // Tool, press, pointer, expected end point after tracking.
    struct Case {
        int tool;
        QPoint press, pointer, end;
    };
    const Case cases[] = {
        {kToolLine, {10, 20}, {200, 5}, {200, 5}},
        {kToolRectangle, {100, 100}, {40, 180}, {40, 180}},
        {kToolEllipse, {100, 100}, {150, 20}, {150, 20}},
        // The circle fills the square of the smaller side towards each quadrant.
        {kToolCircle, {100, 100}, {130, 160}, {130, 130}},
        {kToolCircle, {100, 100}, {60, 170}, {60, 140}},
        {kToolCircle, {100, 100}, {40, 90}, {90, 90}},
        {kToolCircle, {100, 100}, {170, 20}, {170, 30}},
        {kToolCircle, {100, 100}, {100, 150}, {100, 100}},
    };
    QImage layer = EmptyLayer();
    const QRegion region(layer.rect());
    for (const Case& c : cases) {
        auto object = MakeDrawObject(c.tool, kRed, 4, false);
        ASSERT_TRUE(object);
        object->SetStartPoint(c.press);
        auto* shape = dynamic_cast<CDrawLine*>(object.get());
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->Start(), c.press);
        EXPECT_EQ(shape->End(), c.press);
        const QRect changed = object->Track(c.pointer, layer, region);
        EXPECT_EQ(shape->End(), c.end) << c.tool << " towards " << c.pointer.x() << "," << c.pointer.y();
        // The repaint covers the shape with its pen.
        EXPECT_TRUE(changed.contains(object->Bounds())) << c.tool;
        EXPECT_TRUE(object->IsRubberBand());
    }
    // Tracking a shape never touches the overlay.
    EXPECT_EQ(layer, EmptyLayer());
    EXPECT_FALSE(MakeDrawObject(58453, kRed, 4, false));
}

TEST(DrawObjects, GalleryItemsChooseToolAndFill)
{
    struct Case {
        int item;
        int tool;
        bool fill;
    };
    // Starting from fill on: items 0 and 1 keep it, the others set it, bad indexes change nothing.
    const Case cases[] = {{0, kToolCurve, true},     {1, kToolLine, true},     {2, kToolRectangle, false},
                          {3, kToolRectangle, true}, {4, kToolEllipse, false}, {5, kToolEllipse, true},
                          {6, kToolCircle, false},   {7, kToolCircle, true},   {8, kToolCurve, true},
                          {-1, kToolCurve, true}};
    for (const Case& c : cases) {
        DrawingState state;
        state.ChooseGalleryItem(3);
        state.ChooseGalleryItem(0);
        ASSERT_TRUE(state.Fill());
        state.ChooseGalleryItem(c.item);
        EXPECT_EQ(state.Tool(), c.tool) << c.item;
        EXPECT_EQ(state.Fill(), c.fill) << c.item;
        // What the gallery shows again when it is built anew.
        EXPECT_EQ(state.GalleryItem(), c.item >= 0 && c.item < 8 ? c.item : 0) << c.item;
    }
    DrawingState fresh;
    EXPECT_EQ(fresh.Tool(), kToolCurve);
    EXPECT_EQ(fresh.PenColour(), kRed);
    EXPECT_EQ(fresh.PenWidth(), 4);
    EXPECT_FALSE(fresh.Fill());
    EXPECT_FALSE(fresh.Mode());
}

TEST(DrawObjects, FinishedShapesLandInTheOverlay)
{
    // Rectangle outline: the edge is drawn, the inside is not; filled: both in the pen colour.
    Stroke outline(2);
    outline.Run({100, 100}, {200, 160});
    EXPECT_TRUE(Drawn(outline.layer, 100, 130));
    EXPECT_TRUE(Drawn(outline.layer, 150, 160));
    EXPECT_FALSE(Drawn(outline.layer, 150, 130));
    EXPECT_FALSE(outline.state.StrokeActive());
    EXPECT_FALSE(outline.state.Current());

    Stroke filled(3);
    filled.state.SetPenColour(QColor(0, 0, 255));
    filled.Run({100, 100}, {200, 160});
    EXPECT_EQ(filled.layer.pixel(150, 130), qRgb(0, 0, 255));
    EXPECT_EQ(filled.layer.pixel(100, 130), qRgb(0, 0, 255));

    // Ellipse: its corners stay empty, its sides are drawn.
    Stroke ellipse(4);
    ellipse.Run({100, 100}, {200, 160});
    EXPECT_FALSE(Drawn(ellipse.layer, 101, 101));
    EXPECT_TRUE(Drawn(ellipse.layer, 150, 100));
    EXPECT_TRUE(Drawn(ellipse.layer, 100, 130));

    // Circle: the square rule, then drawn inside (100, 100)–(60, 140).
    Stroke circle(7);
    circle.Run({100, 100}, {60, 170});
    EXPECT_TRUE(Drawn(circle.layer, 80, 120));
    EXPECT_FALSE(Drawn(circle.layer, 80, 150));

    // Line.
    Stroke line(1);
    line.Run({10, 10}, {110, 110});
    EXPECT_TRUE(Drawn(line.layer, 60, 60));
    EXPECT_FALSE(Drawn(line.layer, 60, 90));

    // Curve: every segment goes into the overlay as the pointer moves.
    Stroke curve(0);
    curve.state.Press({10, 300}, curve.region);
    curve.state.Move({100, 300}, curve.region, curve.layer);
    EXPECT_TRUE(Drawn(curve.layer, 50, 300));
    EXPECT_TRUE(curve.state.StrokeActive());
    curve.state.Move({100, 380}, curve.region, curve.layer);
    EXPECT_TRUE(Drawn(curve.layer, 100, 340));
    curve.state.Release({100, 380}, curve.region, curve.layer);
    EXPECT_FALSE(curve.state.StrokeActive());
}

TEST(DrawObjects, RubberBandIsPaintedNotStored)
{
    Stroke rect(2);
    rect.state.Press({50, 50}, rect.region);
    rect.state.Move({150, 150}, rect.region, rect.layer);
    EXPECT_EQ(rect.layer, EmptyLayer());
    // Painted over whatever the view shows, in the pen colour.
    QImage screen(400, 400, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    rect.state.PaintRubberBand(painter, rect.region);
    painter.end();
    EXPECT_EQ(screen.pixel(50, 100), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(100, 100), qRgb(255, 255, 255));
}

TEST(DrawObjects, StrokesStayInsideTheRegion)
{
    // A region with a hole in its middle column: presses there start nothing.
    QRegion region = QRegion(0, 0, 300, 300).subtracted(QRegion(140, 0, 20, 300));
    DrawingState state;
    state.SetMode(true);
    QImage layer = EmptyLayer();
    state.Press({150, 50}, region);
    EXPECT_FALSE(state.StrokeActive());

    // Leaving the region ends the stroke at its last point inside; moving back does not continue.
    state.ChooseGalleryItem(1);
    state.Press({20, 50}, region);
    state.Move({100, 50}, region, layer);
    state.Move({150, 50}, region, layer);
    EXPECT_FALSE(state.StrokeActive());
    EXPECT_TRUE(Drawn(layer, 90, 50));
    EXPECT_FALSE(Drawn(layer, 120, 50));
    state.Move({250, 50}, region, layer);
    state.Release({250, 50}, region, layer);
    EXPECT_FALSE(Drawn(layer, 200, 50));

    // A finished shape is clipped to the region: a filled rectangle across the hole leaves it empty.
    state.ChooseGalleryItem(3);
    state.Press({100, 200}, region);
    state.Move({200, 260}, region, layer);
    state.Release({200, 260}, region, layer);
    EXPECT_TRUE(Drawn(layer, 120, 230));
    EXPECT_FALSE(Drawn(layer, 150, 230));
    EXPECT_TRUE(Drawn(layer, 180, 230));

    // A release outside the region finishes the stroke too.
    state.ChooseGalleryItem(1);
    state.Press({20, 100}, region);
    state.Move({100, 100}, region, layer);
    state.Release({150, 100}, region, layer);
    EXPECT_FALSE(state.StrokeActive());
    EXPECT_TRUE(Drawn(layer, 60, 100));

    // Drawing mode off: presses start nothing, and turning it off abandons a stroke.
    state.Press({20, 150}, region);
    ASSERT_TRUE(state.StrokeActive());
    state.SetMode(false);
    EXPECT_FALSE(state.StrokeActive());
    state.Press({20, 150}, region);
    EXPECT_FALSE(state.StrokeActive());
}

TEST(DrawObjects, SkinRegionFollowsZoomAndRotation)
{
    // A 100 × 200 skin picture, opaque except a transparent band at the top; drawings are allowed
    // on the visible pixels of the zoomed, turned skin and nowhere else.
    QImage skin(100, 200, QImage::Format_ARGB32);
    skin.fill(Qt::black);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 100; ++x) {
            skin.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    struct Case {
        float zoom;
        int angle;
        QPoint inside, outside;
    };
    const Case cases[] = {
        {1.0f, 0, {40 + 50, 30 + 30}, {40 + 50, 30 + 10}},
        {2.0f, 0, {40 + 100, 30 + 50}, {40 + 100, 30 + 30}},
        // Turned clockwise the band is on the right.
        {1.0f, 90, {40 + 150, 30 + 50}, {40 + 190, 30 + 50}},
        {3.0f, 90, {40 + 500, 30 + 150}, {40 + 570, 30 + 150}},
    };
    for (const Case& c : cases) {
        const QImage turned = skin.transformed(QTransform().rotate(c.angle));
        const QRegion region = BuildSkinRegion(turned, false, c.zoom, {40, 30});
        DrawingState state;
        state.SetMode(true);
        state.Press(c.inside, region);
        EXPECT_TRUE(state.StrokeActive()) << c.zoom << " " << c.angle;
        state.Abandon();
        state.Press(c.outside, region);
        EXPECT_FALSE(state.StrokeActive()) << c.zoom << " " << c.angle;
    }
}
