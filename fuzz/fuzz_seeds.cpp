// Writes small valid pictures of every format and variant into <folder>/<format>/ as starting
// points for the fuzz targets.
#include "platform/image_codecs.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <turbojpeg.h>

#include <cstdio>

namespace {

// Each pixel's channels come from its position. The first is x*255/width and the second is
// y*255/height, so both stay below 255. The third alternates 200 and 30 in a checkerboard (parity
// of x^y). The fourth is (x+y)*7 cut to 8 bits. Example: width 7, x 3 gives 765/7 = 109, and x+y =
// 40 gives 280, stored as 24.
Image32 Pattern(int width, int height)
{
    Image32 image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.SetPixel(x, y,
                           {static_cast<uint8_t>(x * 255 / width), static_cast<uint8_t>(y * 255 / height),
                            static_cast<uint8_t>((x ^ y) & 1 ? 200 : 30), static_cast<uint8_t>((x + y) * 7)});
        }
    }
    return image;
}

bool Write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // True only when the file opened and every byte went out; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Variants our own encoder does not write: progressive, grey, 4:4:4.
bool WriteJpegVariant(const QString& path, const Image24& image, int subsampling, int flags)
{
    // The buffer starts null with size 0, so TurboJPEG allocates the output itself. The && stops
    // before Write when compression does not return 0, and the buffer is freed on both paths.
    tjhandle handle = tjInitCompress();
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok =
        tjCompress2(handle, image.Bits(), image.Width(), static_cast<int>(image.Stride()), image.Height(),
                    TJPF_RGB, &buffer, &size, subsampling, 80, flags) == 0 &&
        Write(path, QByteArray(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size)));
    tjFree(buffer);
    tjDestroy(handle);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit codes: 2 for wrong usage, 1 when any seed could not be written, 0 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    const struct {
        const char* folder;
        ImageType type;
    } formats[] = {
        {"bmp", ImageType::Bmp}, {"png", ImageType::Png}, {"pcx", ImageType::Pcx}, {"jpeg", ImageType::Jpeg}};
    for (const auto& format : formats) {
        const QString folder = root + "/" + format.folder;
        // The step comes before `&& ok`, so an earlier failure never skips later folders or files;
        // ok only stays false.
        ok = QDir().mkpath(folder) && ok;
        int n = 0;
        // The sizes include 1 × 1 and sizes that are not multiples of 16. Each format's seeds are
        // named seed0 to seed3 in this order.
        for (const QSize size : {QSize(1, 1), QSize(7, 3), QSize(16, 16), QSize(33, 21)}) {
            const Image32 picture = Pattern(size.width(), size.height());
            QByteArray data;
            ok = EncodeImage(picture, format.type, data, 60) &&
                 Write(folder + QString("/seed%1").arg(n++), data) && ok;
        }
    }
    // The JPEG variants below take three bytes per pixel (TJPF_RGB), hence the Image24 conversion.
    const Image24 photo = Pattern(40, 24).ToImage24();
    // These hand-written seeds go into the folders the loop above created, so they must come after
    // it.
    ok = WriteJpegVariant(root + "/jpeg/progressive", photo, TJSAMP_420, TJFLAG_PROGRESSIVE) && ok;
    ok = WriteJpegVariant(root + "/jpeg/grey", photo, TJSAMP_GRAY, 0) && ok;
    ok = WriteJpegVariant(root + "/jpeg/full-chroma", photo, TJSAMP_444, 0) && ok;
    // An 8-bit paletted PCX: header, one run per line, palette.
    QByteArray pcx(128, '\0');
    pcx[0] = 10;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[8] = 3;   // 4 wide
    pcx[10] = 1;  // 2 high
    pcx[65] = 1;
    pcx[66] = 4;
    pcx.append("\xC4\x01\x02\x03\x04\x05", 6);
    pcx.append('\x0C');
    pcx.append(QByteArray(768, '\x40'));
    ok = Write(root + "/pcx/paletted", pcx) && ok;
    // A 1 × 1 BMP whose DIB carries bit-field masks (32-bit with alpha).
    const uint8_t bitfields[] = {
        'B', 'M', 74,   0,   0, 0,    0, 0, 0,    0, 70, 0, 0, 0,            // file header, pixels at 70
        40,  0,   0,    0,   1, 0,    0, 0, 1,    0, 0,  0, 1, 0, 32, 0,     // info header: 1 × 1, 32 bits
        6,   0,   0,    0,   4, 0,    0, 0, 0,    0, 0,  0, 0, 0, 0,  0,     // BI_ALPHABITFIELDS
        0,   0,   0,    0,   0, 0,    0, 0,                                  //
        0,   0,   0xFF, 0,   0, 0xFF, 0, 0, 0xFF, 0, 0,  0, 0, 0, 0,  0xFF,  // masks R, G, B, A
        3,   2,   1,    0x80};                                               // the pixel
    // sizeof gives the whole table's byte count, so the pixel bytes at the end are included.
    const QByteArray bmp(reinterpret_cast<const char*>(bitfields), sizeof bitfields);
    ok = Write(root + "/bmp/bitfields", bmp) && ok;
    return ok ? 0 : 1;
}
