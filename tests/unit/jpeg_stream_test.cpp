#include "platform/jpeg_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A 240 × 320 device screen of flat 16 × 16 tiles, each its own colour, so JPEG keeps the
// colours nearly exactly and every tile shows where it went.
Image24 DeviceScreen()
{
    Image24 screen(240, 320);
    for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 240; ++x) {
            const int tx = x / 16;
            const int ty = y / 16;
            screen.SetPixel(x, y,
                            {static_cast<uint8_t>(tx * 16), static_cast<uint8_t>(ty * 12),
                             static_cast<uint8_t>((tx + ty) % 2 * 200)});
        }
    }
    return screen;
}

bool Close(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
}

// The region of the device screen whose bottom-left corner is (x, y), rows counted bottom-up.
std::vector<uint8_t> EncodeRegion(const Image24& device, int x, int y, int width, int height)
{
    JpegEncoder encoder;
    const QRect area(x, device.Height() - y - height, width, height);
    EXPECT_TRUE(encoder.Encode(device, area, 100));
    return {encoder.Data().begin(), encoder.Data().end()};
}

// In every rotation, a region lands where the same pixels lie in the turned device screen,
// and nothing outside its rectangle changes.
TEST(JpegRegionDecoder, PastesRegionsWhereTheTurnedScreenHasThem)
{
    const Image24 device = DeviceScreen();
    struct Case {
        int rotation;
        int degrees;
    };
    JpegRegionDecoder decoder;
    for (const Case c : {Case{0, 0}, Case{1, 90}, Case{2, 270}}) {
        const Image24 expected = device.Turned(c.degrees);
        for (const QRect region :
             {QRect(0, 0, 240, 320), QRect(32, 48, 64, 48), QRect(176, 272, 64, 48), QRect(0, 272, 16, 48)}) {
            ScreenPixels screen(expected.Width(), expected.Height(), {1, 2, 3});
            const auto jpeg = EncodeRegion(device, region.x(), region.y(), region.width(), region.height());
            const QRect placed = decoder.DecodeInto(jpeg, screen, region.x(), region.y(), c.rotation);
            ASSERT_EQ(placed.size(), c.degrees == 0 ? region.size() : region.size().transposed())
                << c.rotation;
            for (int y = 0; y < screen.Height(); ++y) {
                for (int x = 0; x < screen.Width(); ++x) {
                    if (!placed.contains(x, y)) {
                        ASSERT_EQ(screen.Pixel(x, y), (Rgb{1, 2, 3}))
                            << "rotation " << c.rotation << " at " << x << "," << y;
                        continue;
                    }
                    // Qt paints the screen as 0xFFRRGGBB words: the fourth byte must be opaque.
                    ASSERT_EQ(qAlpha(reinterpret_cast<const QRgb*>(screen.Row(y))[x]), 255) << x << "," << y;
                    // Colour is smoothed across tile borders; compare the tiles' inner pixels.
                    if (x % 16 < 4 || x % 16 > 11 || y % 16 < 4 || y % 16 > 11)
                        continue;
                    ASSERT_TRUE(Close(screen.Pixel(x, y), expected.Pixel(x, y)))
                        << "rotation " << c.rotation << " region " << region.x() << "," << region.y()
                        << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(JpegRegionDecoder, PlacesNothingThatDoesNotFitOrDoesNotDecode)
{
    const Image24 device = DeviceScreen();
    const auto jpeg = EncodeRegion(device, 0, 0, 64, 48);
    JpegRegionDecoder decoder;
    struct Case {
        int64_t x;
        int64_t y;
        int rotation;
    };
    // One column or row beyond the edge in each rotation.
    for (const Case c : {Case{240 - 64 + 1, 0, 0}, Case{0, 320 - 48 + 1, 0}, Case{240 - 64 + 1, 0, 1},
                         Case{0, 320 - 48 + 1, 2}, Case{-1, 0, 0}, Case{0, int64_t{1} << 32, 0}}) {
        ScreenPixels screen = c.rotation == 0 ? ScreenPixels(240, 320, {1, 2, 3}) : ScreenPixels(320, 240, {1, 2, 3});
        const ScreenPixels before = screen;
        EXPECT_TRUE(decoder.DecodeInto(jpeg, screen, c.x, c.y, c.rotation).isEmpty());
        EXPECT_EQ(std::memcmp(screen.Bits(), before.Bits(),
                              static_cast<std::size_t>(screen.Stride() * screen.Height())),
                  0);
    }
    ScreenPixels screen(240, 320, {1, 2, 3});
    std::vector<uint8_t> broken = jpeg;
    broken.resize(20);
    EXPECT_TRUE(decoder.DecodeInto(broken, screen, 0, 0, 0).isEmpty());
    EXPECT_TRUE(decoder.DecodeInto({}, screen, 0, 0, 0).isEmpty());
    ScreenPixels none;
    EXPECT_TRUE(decoder.DecodeInto(jpeg, none, 0, 0, 0).isEmpty());
    EXPECT_EQ(screen.Pixel(0, 319), (Rgb{1, 2, 3}));
    // The decoder goes on working after failures.
    EXPECT_FALSE(decoder.DecodeInto(jpeg, screen, 0, 0, 0).isEmpty());
}

TEST(JpegEncoder, RefusesAreasOutsideThePicture)
{
    const Image24 picture(16, 16);
    JpegEncoder encoder;
    EXPECT_FALSE(encoder.Encode(picture, QRect(8, 8, 9, 8), 85));
    EXPECT_TRUE(encoder.Data().empty());
    EXPECT_FALSE(encoder.Encode(Image24(), {}, 85));
    ASSERT_TRUE(encoder.Encode(picture, {}, 85));
    EXPECT_EQ(encoder.Data()[0], 0xFF);
    EXPECT_EQ(encoder.Data()[1], 0xD8);
}

}  // namespace
