#include "platform/image_codecs.h"

#include "support/temp_app_folder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::span<const uint8_t> Span(const QByteArray& data)
{
    return {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

void PutU16(Bytes& b, std::size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(Bytes& b, std::size_t at, uint32_t v)
{
    PutU16(b, at, v & 0xFFFF);
    PutU16(b, at + 2, v >> 16);
}

// A 5 × 3 picture (odd width, so BMP rows need padding) with a different colour per pixel.
Image24 Sample()
{
    Image24 image(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            image.SetPixel(x, y,
                           {static_cast<uint8_t>(40 * x), static_cast<uint8_t>(80 * y),
                            static_cast<uint8_t>(7 + x + y)});
        }
    }
    return image;
}

int LargestDifference(const Image24& a, const Image24& b)
{
    int largest = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const Rgb p = a.Pixel(x, y);
            const Rgb q = b.Pixel(x, y);
            largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    }
    return largest;
}

// Builds a BMP file: the file header, a 40-byte info header, `tableBytes` of masks or colour
// table and the pixel rows.
Bytes Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t tableBytes,
          const Bytes& tableAndPixels)
{
    Bytes b(54 + tableAndPixels.size(), 0);
    std::copy(tableAndPixels.begin(), tableAndPixels.end(), b.begin() + 54);
    b[0] = 'B';
    b[1] = 'M';
    PutU32(b, 2, static_cast<uint32_t>(54 + tableAndPixels.size()));
    PutU32(b, 10, 54 + tableBytes);
    PutU32(b, 14, 40);
    PutU32(b, 18, static_cast<uint32_t>(width));
    PutU32(b, 22, static_cast<uint32_t>(height));
    PutU16(b, 26, 1);
    PutU16(b, 28, bits);
    PutU32(b, 30, compression);
    return b;
}

TEST(ImageCodecs, RoundTripsEveryFormat)
{
    const Image24 sample = Sample();
    struct Case {
        ImageType type;
        int tolerance;
    };
    for (const Case c : {Case{ImageType::Bmp, 0}, Case{ImageType::Png, 0}, Case{ImageType::Pcx, 0},
                         Case{ImageType::Jpeg, 40}}) {
        QByteArray encoded;
        ASSERT_TRUE(EncodeImage(sample, c.type, encoded, 100)) << static_cast<int>(c.type);
        EXPECT_EQ(ImageTypeFromContent(Span(encoded)), c.type);
        Image24 decoded;
        ASSERT_TRUE(DecodeImage(Span(encoded), ImageType::Unknown, decoded)) << static_cast<int>(c.type);
        ASSERT_EQ(decoded.Size(), sample.Size());
        EXPECT_LE(LargestDifference(decoded, sample), c.tolerance) << static_cast<int>(c.type);
    }
}

TEST(ImageCodecs, JpegOfAFlatPictureIsCloseAndQualityMatters)
{
    Image24 flat(64, 48, {30, 140, 220});
    QByteArray high;
    QByteArray low;
    ASSERT_TRUE(EncodeImage(flat, ImageType::Jpeg, high, 95));
    ASSERT_TRUE(EncodeImage(Sample().Resampled(64, 48), ImageType::Jpeg, low, 5));
    Image24 decoded;
    ASSERT_TRUE(DecodeImage(Span(high), ImageType::Jpeg, decoded));
    EXPECT_LE(LargestDifference(decoded, flat), 3);
    QByteArray detailedHigh;
    ASSERT_TRUE(EncodeImage(Sample().Resampled(64, 48), ImageType::Jpeg, detailedHigh, 95));
    EXPECT_LT(low.size(), detailedHigh.size());
}

TEST(ImageCodecs, PngKeepsTheAlphaChannel)
{
    Image32 picture(3, 2);
    picture.SetPixel(0, 0, {10, 20, 30, 255});
    picture.SetPixel(1, 0, {40, 50, 60, 128});
    QByteArray encoded;
    ASSERT_TRUE(EncodeImage(picture, ImageType::Png, encoded));
    Image32 decoded;
    ASSERT_TRUE(DecodeImage(Span(encoded), ImageType::Png, decoded));
    EXPECT_EQ(decoded.Pixel(0, 0), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(decoded.Pixel(1, 0), (Rgba{40, 50, 60, 128}));
    EXPECT_EQ(decoded.Alpha(2, 1), 0);
    // Read as 24-bit, transparency is composed over white.
    Image24 flat;
    ASSERT_TRUE(DecodeImage(Span(encoded), ImageType::Png, flat));
    EXPECT_EQ(flat.Pixel(2, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(flat.Pixel(0, 0), (Rgb{10, 20, 30}));
}

TEST(ImageCodecs, ReadsHandWrittenBitmaps)
{
    // 8-bit paletted, bottom-up, 3 × 2: a palette of two colours, rows padded to 4 bytes.
    Bytes paletted = Bmp(3, 2, 8, 0, 8,
                         {/* palette (blue, green, red, 0): red, green */ 0, 0, 255, 0, 0, 255, 0, 0,
                          /* bottom row */ 1, 0, 1, 0, /* top row */ 0, 0, 1, 0});
    PutU32(paletted, 46, 2);  // colours used
    // 24-bit, top-down (negative height), 2 × 2: BGR triples, rows padded to 8 bytes.
    const Bytes topDown =
        Bmp(2, -2, 24, 0, 0, {0, 0, 255, 0, 255, 0, 0, 0, /* second row */ 255, 0, 0, 9, 9, 9, 0, 0});
    // 24-bit, bottom-up, 1 × 2.
    const Bytes bottomUp = Bmp(1, 2, 24, 0, 0, {255, 0, 0, 0, /* top row */ 0, 0, 255, 0});
    // 32-bit with bit-field masks after the header and an alpha mask (BI_ALPHABITFIELDS).
    const Bytes withAlpha = Bmp(1, 1, 32, 6, 16,
                                {0,
                                 0,
                                 0xFF,
                                 0,
                                 0,
                                 0xFF,
                                 0,
                                 0,
                                 0xFF,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0xFF,
                                 /* pixel BGRA */ 3,
                                 2,
                                 1,
                                 128});
    struct Case {
        const Bytes* file;
        std::vector<Rgba> topDownPixels;
    };
    const std::vector<Case> cases = {
        {&paletted,
         {{255, 0, 0, 255},
          {255, 0, 0, 255},
          {0, 255, 0, 255},
          {0, 255, 0, 255},
          {255, 0, 0, 255},
          {0, 255, 0, 255}}},
        {&topDown, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 255}}},
        {&bottomUp, {{255, 0, 0, 255}, {0, 0, 255, 255}}},
        {&withAlpha, {{1, 2, 3, 128}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Image32 image;
        ASSERT_TRUE(DecodeImage(*cases[i].file, ImageType::Bmp, image)) << "case " << i;
        std::vector<Rgba> pixels;
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x)
                pixels.push_back(image.Pixel(x, y));
        }
        EXPECT_EQ(pixels, cases[i].topDownPixels) << "case " << i;
    }
}

TEST(ImageCodecs, ReadsHandWrittenPcxFiles)
{
    auto header = [](int width, int height, int planes, int bytesPerLine) {
        Bytes b(128, 0);
        b[0] = 10;
        b[1] = 5;
        b[2] = 1;
        b[3] = 8;
        PutU16(b, 8, static_cast<uint32_t>(width - 1));
        PutU16(b, 10, static_cast<uint32_t>(height - 1));
        b[65] = static_cast<uint8_t>(planes);
        PutU16(b, 66, static_cast<uint32_t>(bytesPerLine));
        return b;
    };
    // 8-bit paletted 3 × 2 (lines of 4 bytes): row 0 = index 1 three times and a pad byte as one
    // run; row 1 = indexes 2, 0xC5 (written as a run of one), 0, pad.
    Bytes paletted = header(3, 2, 1, 4);
    paletted.insert(paletted.end(), {0xC4, 1, 2, 0xC1, 0xC5, 0, 0});
    paletted.push_back(12);
    Bytes palette(768, 0);
    palette[3] = 255;             // 1: red
    palette[7] = 255;             // 2: green
    palette[3 * 0xC5 + 2] = 255;  // 0xC5: blue
    paletted.insert(paletted.end(), palette.begin(), palette.end());
    // 24-bit 2 × 1 in three planes (red, green, blue), one run crossing nothing.
    Bytes planar = header(2, 1, 3, 2);
    planar.insert(planar.end(), {0xC2, 200, /* green */ 1, 2, /* blue */ 0xC2, 0xD0});

    Image24 image;
    ASSERT_TRUE(DecodeImage(paletted, ImageType::Pcx, image));
    ASSERT_EQ(image.Size(), QSize(3, 2));
    EXPECT_EQ(image.Pixel(2, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(image.Pixel(0, 1), (Rgb{0, 255, 0}));
    EXPECT_EQ(image.Pixel(1, 1), (Rgb{0, 0, 255}));
    EXPECT_EQ(image.Pixel(2, 1), (Rgb{0, 0, 0}));
    ASSERT_TRUE(DecodeImage(planar, ImageType::Unknown, image));
    EXPECT_EQ(image.Pixel(0, 0), (Rgb{200, 1, 0xD0}));
    EXPECT_EQ(image.Pixel(1, 0), (Rgb{200, 2, 0xD0}));
}

TEST(ImageCodecs, PcxRunsStayWithinTheirPlaneLine)
{
    // A 3-pixel-wide picture has 4-byte plane lines; the encoder's runs must not swallow the
    // pad byte of one plane into the next, and bytes of 0xC0 and more need a count.
    Image24 image(3, 2, {0xC8, 0xC8, 0xC8});
    QByteArray encoded;
    ASSERT_TRUE(EncodeImage(image, ImageType::Pcx, encoded));
    EXPECT_EQ(static_cast<uint8_t>(encoded[66]), 4);  // bytes per line: even
    Image24 decoded;
    ASSERT_TRUE(DecodeImage(Span(encoded), ImageType::Pcx, decoded));
    EXPECT_EQ(LargestDifference(decoded, image), 0);
}

TEST(ImageCodecs, HostileInputFailsCleanly)
{
    QByteArray bmp;
    QByteArray pcx;
    QByteArray png;
    QByteArray jpeg;
    ASSERT_TRUE(EncodeImage(Sample(), ImageType::Bmp, bmp));
    ASSERT_TRUE(EncodeImage(Sample(), ImageType::Pcx, pcx));
    ASSERT_TRUE(EncodeImage(Sample(), ImageType::Png, png));
    ASSERT_TRUE(EncodeImage(Sample().Resampled(40, 40), ImageType::Jpeg, jpeg));
    // Every truncation of every format: a clean answer, never a read past the data (the
    // sanitizer build checks the latter). What must fail: BMP and PCX missing any pixel, PNG
    // missing more than its 12-byte end chunk; a JPEG cut short decodes with its end padded.
    struct Truncated {
        const QByteArray* file;
        qsizetype mustFailBelow;
    };
    for (const Truncated t : {Truncated{&bmp, bmp.size()}, Truncated{&pcx, pcx.size()},
                              Truncated{&png, png.size() - 12}, Truncated{&jpeg, 0}}) {
        for (qsizetype n = 0; n < t.file->size(); ++n) {
            Image24 image(1, 1);
            const bool decoded = DecodeImage(Span(t.file->first(n)), ImageType::Unknown, image);
            EXPECT_EQ(decoded, !image.IsNull());
            if (n < t.mustFailBelow) {
                EXPECT_FALSE(decoded) << "prefix " << n << " of " << t.file->size();
            }
        }
    }
    // Lying headers: sizes beyond the limit, sizes larger than the data.
    const qsizetype startOfFrame = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(startOfFrame, 0);
    auto patched = [](QByteArray data, qsizetype at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            data[at++] = static_cast<char>(b);
        return data;
    };
    const std::vector<QByteArray> lies = {
        patched(bmp, 18, {0x01, 0x50, 0, 0}),        // 20481 wide
        patched(bmp, 22, {0, 0, 0, 0x80}),           // height -2^31
        patched(bmp, 18, {0xFF, 0x3F, 0, 0}),        // 16383 wide: rows larger than the file
        patched(bmp, 28, {7, 0}),                    // 7 bits per pixel
        patched(bmp, 30, {1, 0, 0, 0}),              // run-length compression
        patched(bmp, 14, {0xFF, 0xFF, 0xFF, 0x7F}),  // info header larger than the file
        patched(pcx, 8, {0xFF, 0xFF}),               // 65536 wide
        patched(pcx, 66, {1, 0}),                    // lines shorter than the width
        patched(pcx, 10, {0x00, 0x30}),              // 12289 rows from a few bytes
        patched(pcx, 65, {2}),                       // two planes
        patched(png, 16, {0, 0, 0x50, 0}),           // 20480 wide (the CRC no longer fits either)
        patched(jpeg, startOfFrame + 5, {0x3E, 0x80, 0x3E, 0x80}),  // 16000 × 16000 from 1 kB
        patched(jpeg, startOfFrame + 7, {0x50, 0x00}),              // 20480 wide
    };
    for (std::size_t i = 0; i < lies.size(); ++i) {
        Image24 image;
        EXPECT_FALSE(DecodeImage(Span(lies[i]), ImageType::Unknown, image)) << "lie " << i;
        EXPECT_TRUE(image.IsNull());
    }
    Image24 image;
    EXPECT_FALSE(DecodeImage({}, ImageType::Unknown, image));
    EXPECT_FALSE(DecodeImage(Span(QByteArray("GIF89a")), ImageType::Unknown, image));
}

TEST(ImageCodecs, PackedDibIsBottomUpBgrWithPaddedRows)
{
    Image24 image(1, 2);
    image.SetPixel(0, 0, {1, 2, 3});  // top
    image.SetPixel(0, 1, {4, 5, 6});  // bottom
    const QByteArray dib = ToPackedDib(image);
    ASSERT_EQ(dib.size(), 40 + 2 * 4);
    const Bytes expectedHeader = {40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0};
    EXPECT_EQ(Bytes(dib.begin(), dib.begin() + 24), expectedHeader);
    EXPECT_EQ(Bytes(dib.begin() + 40, dib.end()), (Bytes{6, 5, 4, 0, 3, 2, 1, 0}));
    Image24 back;
    ASSERT_TRUE(FromPackedDib(Span(dib), back));
    EXPECT_EQ(LargestDifference(back, image), 0);

    // The camera block: 320 × 240 pixels have no row padding.
    Image24 camera(320, 240, {9, 8, 7});
    camera.SetPixel(0, 239, {1, 2, 3});
    ASSERT_EQ(DibPixelBytes(camera), 230400u);
    Bytes block(230400);
    ASSERT_TRUE(WriteDibPixels(camera, block));
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 6), (Bytes{3, 2, 1, 7, 8, 9}));
    Bytes small(230399);
    EXPECT_FALSE(WriteDibPixels(camera, small));
}

TEST(ImageCodecs, TypeFromTheEndOfTheName)
{
    struct Case {
        const char* name;
        ImageType type;
    };
    for (const Case c :
         {Case{"a.bmp", ImageType::Bmp}, Case{"B.JPG", ImageType::Jpeg}, Case{"c.jpeg", ImageType::Jpeg},
          Case{"my.holiday.png", ImageType::Png}, Case{"d.Pcx", ImageType::Pcx},
          Case{"e.gif", ImageType::Unknown}, Case{"bmp", ImageType::Bmp}, Case{"", ImageType::Unknown}}) {
        EXPECT_EQ(ImageTypeFromFileName(QString::fromUtf8(c.name)), c.type) << c.name;
    }
}

TEST(ImageCodecs, SavesAndLoadsFilesAndResources)
{
    TempAppFolder folder;
    const Image24 sample = Sample();
    for (const char* name : {"shot.bmp", "shot.png", "shot.pcx", "shot.jpg"}) {
        const QString path = folder.File(QString::fromUtf8(name));
        const ImageType type = ImageTypeFromFileName(path);
        ASSERT_TRUE(SaveImage(sample, path, type, 90)) << name;
        Image24 loaded;
        ASSERT_TRUE(LoadImage(path, type, loaded)) << name;
        EXPECT_EQ(loaded.Size(), sample.Size());
    }
    Image32 missing;
    EXPECT_FALSE(LoadImage(folder.File("none.png"), ImageType::Png, missing));
    EXPECT_FALSE(SaveImage(sample, folder.File("no/such/folder/x.bmp"), ImageType::Bmp));
    EXPECT_FALSE(SaveImage(sample, folder.File("x.gif"), ImageType::Unknown));
}

}  // namespace
