/*
 * Tests for the picture classes and for RegionPlacement. Letters() stores one letter per pixel in
 * the red channel, and Spell() reads that channel back as text, so each expected layout can be
 * written as a short string. The tests cover turning and flipping, bottom-up addressing, side
 * limits, resampling, QImage views that share the pixels, alpha conversions, and where a bottom-up
 * region lands on a turned screen.
 */
#include "platform/image.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <string>
#include <vector>

namespace {

// A 2 × 3 picture whose pixels are the letters a..f, row by row from the top:
//   a b
//   c d
//   e f
Image24 Letters()
{
    Image24 image(2, 3);
    // The letter goes up once per pixel in row order, so (0, 0) holds 'a' and (1, 2) holds 'f'.
    char letter = 'a';
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x)
            image.SetPixel(x, y, {static_cast<uint8_t>(letter++), 0, 0});
    }
    return image;
}

// The picture as text, one line per row from the top.
std::string Spell(const Image24& image)
{
    std::string text;
    for (int y = 0; y < image.Height(); ++y) {
        // A '/' goes between rows, so the untouched picture spells "ab/cd/ef". Only the red
        // channel is read.
        if (y > 0)
            text += '/';
        for (int x = 0; x < image.Width(); ++x)
            text += static_cast<char>(image.Pixel(x, y).r);
    }
    return text;
}

TEST(Image, TurnsAndFlipsAsSeenOnScreen)
{
    struct Case {
        int degrees;
        std::string expected;
    };
    // Turns are clockwise. At 90 degrees the bottom-left 'e' becomes the top-left pixel of a 3 × 2
    // picture, giving "eca/fdb". The case for -90 matches 270 and 450 matches 90, so angles are
    // taken modulo 360.
    const std::vector<Case> cases = {
        {0, "ab/cd/ef"},  {90, "eca/fdb"},  {180, "fe/dc/ba"},
        {270, "bdf/ace"}, {-90, "bdf/ace"}, {450, "eca/fdb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Spell(Letters().Turned(c.degrees)), c.expected) << c.degrees;
        Image24 inPlace = Letters();
        EXPECT_TRUE(inPlace.Turn(c.degrees));
        EXPECT_EQ(Spell(inPlace), c.expected) << c.degrees;
    }
    Image24 odd = Letters();
    // An angle that is not a multiple of 90 makes Turn return false, and the picture stays as it
    // was.
    EXPECT_FALSE(odd.Turn(45));
    EXPECT_EQ(Spell(odd), "ab/cd/ef");

    Image24 flipped = Letters();
    flipped.Flip();
    EXPECT_EQ(Spell(flipped), "ef/cd/ab");
    Image24 mirrored = Letters();
    mirrored.Mirror();
    EXPECT_EQ(Spell(mirrored), "ba/dc/fe");
}

TEST(Image, BottomUpAddressingCountsRowsFromTheBottom)
{
    Image24 image = Letters();
    // Bottom-up row 0 is the last stored row. So (0, 0) is 'e', and (1, 2) lands on the top row at
    // 'b'.
    EXPECT_EQ(image.PixelBottomUp(0, 0).r, 'e');
    EXPECT_EQ(image.PixelBottomUp(1, 2).r, 'b');
    image.SetPixelBottomUp(1, 0, {'z', 0, 0});
    EXPECT_EQ(Spell(image), "ab/cd/ez");
    // Bottom-up row y is stored row Height - 1 - y, so both calls reach the same row.
    EXPECT_EQ(image.RowBottomUp(0), image.Row(2));
}

TEST(Image, TurnsFourChannelPicturesWithTheirAlpha)
{
    Image32 image(3, 1);
    image.SetPixel(0, 0, {1, 2, 3, 10});
    image.SetPixel(2, 0, {4, 5, 6, 20});
    const Image32 turned = image.Turned(90);
    ASSERT_EQ(turned.Size(), QSize(1, 3));
    EXPECT_EQ(turned.Pixel(0, 0), (Rgba{1, 2, 3, 10}));
    EXPECT_EQ(turned.Pixel(0, 2), (Rgba{4, 5, 6, 20}));
    // The middle pixel was never set, so a new Image32 starts with alpha 0, and the turn keeps
    // that value.
    EXPECT_EQ(turned.Alpha(0, 1), 0);
}

TEST(Image, RefusesSidesOutOfRange)
{
    for (const QSize size :
         {QSize(0, 5), QSize(5, -1), QSize(kMaxImageSide + 1, 1), QSize(1, kMaxImageSide + 1)}) {
        Image24 image;
        // Zero, negative, and one-past-the-limit sides all fail. A failed Create leaves the image
        // null rather than partly built.
        EXPECT_FALSE(image.Create(size.width(), size.height())) << size.width() << "x" << size.height();
        EXPECT_TRUE(image.IsNull());
    }
    EXPECT_TRUE(Image24(3, 3).Resampled(0, 4).IsNull());
    // A side of exactly kMaxImageSide is allowed, and every row is padded to a multiple of 4
    // bytes.
    Image24 wide(kMaxImageSide, 1);
    EXPECT_FALSE(wide.IsNull());
    EXPECT_EQ(wide.Stride() % 4, 0);
}

// The picture-transfer sizes: a portrait picture for a portrait device, and a landscape one
// resampled in its own orientation.
TEST(Image, ResamplesToTheTransferSizesWithEdgesRepeated)
{
    struct Case {
        QSize from;
        QSize to;
    };
    // The last case scales up by a factor that is not a whole number (3 → 9 wide, 2 → 7 high).
    for (const Case& c :
         {Case{{500, 1000}, {240, 480}}, Case{{1000, 500}, {480, 240}}, Case{{3, 2}, {9, 7}}}) {
        const Image24 flat(c.from.width(), c.from.height(), {200, 100, 50});
        const Image24 scaled = flat.Resampled(c.to.width(), c.to.height());
        ASSERT_EQ(scaled.Size(), c.to);
        // Repeating the edge pixels keeps a flat picture flat up to its border.
        for (const QPoint p :
             {QPoint(0, 0), QPoint(c.to.width() - 1, c.to.height() - 1), QPoint(c.to.width() / 2, 0)}) {
            EXPECT_EQ(scaled.Pixel(p.x(), p.y()), (Rgb{200, 100, 50}));
        }
    }
}

TEST(Image, ResamplingKeepsAStepInPlace)
{
    // Left half black, right half white; doubled, the edge stays in the middle.
    Image24 step(4, 1);
    for (int x = 2; x < 4; ++x)
        step.SetPixel(x, 0, {255, 255, 255});
    // Source pixels 0–1 are black and 2–3 are white. After doubling, the edge falls between pixels
    // 3 and 4, so those two pixels must lie on opposite sides of 128.
    const Image24 scaled = step.Resampled(8, 1);
    EXPECT_EQ(scaled.Pixel(0, 0).r, 0);
    EXPECT_EQ(scaled.Pixel(7, 0).r, 255);
    EXPECT_LT(scaled.Pixel(3, 0).r, 128);
    EXPECT_GT(scaled.Pixel(4, 0).r, 128);
}

TEST(Image, ViewsShareThePixels)
{
    Image24 image(4, 2, {0, 0, 0});
    {
        // The view wraps the image's own bits. The painter's scope ends before the read, so the
        // paint has been applied when Pixel is checked.
        QImage view = image.View();
        ASSERT_EQ(view.constBits(), image.Bits());
        QPainter painter(&view);
        painter.fillRect(QRect(1, 0, 1, 1), QColor(10, 20, 30));
    }
    EXPECT_EQ(image.Pixel(1, 0), (Rgb{10, 20, 30}));
    EXPECT_EQ(std::as_const(image).View().pixelColor(1, 0), QColor(10, 20, 30));
}

TEST(Image, DrawsScaledWithAlphaBlending)
{
    Image32 skin(2, 2);
    skin.Fill({255, 0, 0, 255});
    skin.SetPixel(1, 1, {0, 0, 255, 0});
    Image24 target(4, 4, {255, 255, 255});
    QImage view = target.View();
    {
        QPainter painter(&view);
        // With no smoothing, each source pixel fills a 2 × 2 block. The transparent (1, 1) covers
        // pixels 2–3 in both directions, so the white target stays there.
        skin.DrawScaled(painter, QRect(0, 0, 4, 4), Smoothing::None);
    }
    EXPECT_EQ(target.Pixel(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(target.Pixel(3, 3), (Rgb{255, 255, 255}));  // transparent: white shows through
}

TEST(Image, ConvertsBetweenAlphaAndKeyColour)
{
    Image24 picture(2, 1, {255, 255, 255});
    picture.SetPixel(1, 0, {1, 2, 3});
    const Image32 keyed = picture.ToImage32WithKey({255, 255, 255});
    EXPECT_EQ(keyed.Alpha(0, 0), 0);
    EXPECT_EQ(keyed.Pixel(1, 0), (Rgba{1, 2, 3, 255}));
    Image32 half(1, 1);
    half.Fill({0, 0, 0, 128});
    // Black at alpha 128 over white gives 255 × (255 − 128) / 255 = 127 in each channel.
    EXPECT_EQ(half.ToImage24().Pixel(0, 0), (Rgb{127, 127, 127}));
}

TEST(RegionPlacement, PlacesBottomUpRegionsInEveryRotation)
{
    // A 240 × 320 device; the region is 10 wide and 20 high as decoded.
    const QSize portrait(240, 320);
    const QSize landscape(320, 240);
    const QSize region(10, 20);
    struct Case {
        QSize screen;
        int64_t x;
        int64_t y;
        int rotation;
        QRect expected;
    };
    // For rotation 0, y counts up from the bottom, so y = 0 puts a 20-high region at screen top
    // 320 − 20 = 300. With rotation 1, device (x, y) maps to screen (319 − y, x), which sends
    // device rows 0–19 to screen columns 300–319.
    const std::vector<Case> cases = {
        {portrait, 0, 0, 0, QRect(0, 0, 240, 320)},  // the whole screen (region given below)
        {portrait, 0, 0, 0, QRect(0, 300, 10, 20)},  // bottom-left corner
        {portrait, 230, 300, 0, QRect(230, 0, 10, 20)},
        {portrait, 231, 0, 0, QRect()},  // one column too far right
        {portrait, 0, 301, 0, QRect()},
        // Turned clockwise the device's top-left corner is the screen's top-right corner.
        {landscape, 0, 300, 1, QRect(300, 0, 20, 10)},
        {landscape, 0, 0, 1, QRect(0, 0, 20, 10)},
        {landscape, 230, 0, 1, QRect(0, 230, 20, 10)},
        {landscape, 231, 0, 1, QRect()},
        // Turned counter-clockwise it is the screen's bottom-left corner.
        {landscape, 0, 300, 2, QRect(0, 230, 20, 10)},
        {landscape, 0, 0, 2, QRect(300, 230, 20, 10)},
        {landscape, 230, 0, 2, QRect(300, 0, 20, 10)},
        {landscape, 0, 301, 2, QRect()},
        {portrait, -1, 0, 0, QRect()},
        {portrait, 0, int64_t{0xFFFFFFFF}, 0, QRect()},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Case 0 passes the whole portrait size as the region, so the placement covers the entire
        // screen.
        const QSize size = i == 0 ? portrait : region;
        EXPECT_EQ(RegionPlacement(c.screen, size, c.x, c.y, c.rotation), c.expected) << "case " << i;
    }
}

}  // namespace
