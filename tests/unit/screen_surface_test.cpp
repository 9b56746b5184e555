/*
 * Pasting a JPEG region into the screen surface changes exactly that area and returns it, and a
 * region that does not fit is dropped. Recreate sizes the image by the rotation code and leaves no
 * image for impossible sizes.
 */
#include "link/screen_surface.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Jpeg(int width, int height, Rgb colour)
{
    const Image24 picture(width, height, colour);
    JpegEncoder encoder;
    // Encoding must succeed, and the bytes are copied out so they outlive the encoder.
    EXPECT_TRUE(encoder.Encode(picture, QRect(), 95));
    return {encoder.Data().begin(), encoder.Data().end()};
}

bool Near(Rgb a, Rgb b)
{
    // JPEG is lossy, so colours count as equal when each channel differs by less than 8.
    return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8;
}

TEST(ScreenSurface, WholeFrameReplacesEveryPixelAndAnOverhangingRegionIsDropped)
{
    ScreenSurface surface;
    surface.Recreate(48, 64, 0);
    const Rgb red{200, 30, 30};
    // A 48x64 region at the origin covers the whole 48x64 surface, so the returned rectangle is
    // the full frame.
    EXPECT_EQ(surface.Paste(Jpeg(48, 64, red), 0, 0, 0), QRect(0, 0, 48, 64));
    bool all = true;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x)
            all = all && Near(surface.Image().Pixel(x, y), red);
    EXPECT_TRUE(all);

    // A 16-pixel-wide region at x = W − w + 1 does not fit.
    EXPECT_TRUE(surface.Paste(Jpeg(16, 16, Rgb{0, 0, 255}), 48 - 16 + 1, 0, 0).isEmpty());
    // The refused paste changed nothing, so the frame is still red.
    EXPECT_TRUE(Near(surface.Image().Pixel(47, 63), red));
}

TEST(ScreenSurface, NewImageIsCreatedInTheCurrentRotation)
{
    ScreenSurface surface;
    surface.Recreate(240, 320, 1);
    // Code 1 swaps the sides: a 240x320 screen gets a 320x240 image at 90 degrees.
    EXPECT_EQ(surface.Image().Size(), QSize(320, 240));
    EXPECT_EQ(surface.FrameAngle(), 90);
    surface.Recreate(240, 320, 2);
    EXPECT_EQ(surface.FrameAngle(), 270);
    surface.Recreate(240, 320, 0);
    EXPECT_EQ(surface.Image().Size(), QSize(240, 320));

    // A header that claims an absurd screen leaves no image, and regions are dropped.
    surface.Recreate(30000, 320, 0);
    EXPECT_TRUE(surface.Image().IsNull());
    // With no image, every paste returns an empty rectangle.
    EXPECT_TRUE(surface.Paste(Jpeg(8, 8, Rgb{}), 0, 0, 0).isEmpty());
    surface.Recreate(-240, 320, 0);
    EXPECT_TRUE(surface.Image().IsNull());
}

}  // namespace
