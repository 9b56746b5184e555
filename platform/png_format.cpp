// PNG through libpng's simplified interface, which handles every colour type, bit depth,
// palette and transparency chunk and reports errors without unwinding through our frames.

#include "platform/image_formats.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

// Deflate expands one byte to at most 1032, and a 1-bit picture packs 8 pixels in a byte.
constexpr int64_t kPixelsPerByte = 1032 * 8;

}  // namespace

// Screen pictures (flat areas, text, a drawn skin) compress nearly as well with the "up" filter
// alone as with libpng's per-row choice among all five, which tries every filter on every row:
// at zlib's default level 6 the file is under a tenth larger and written in well under half the
// time (bench/snapshot_bench).
const PngCompression kSnapshotPng{6, PNG_FILTER_UP};

bool DecodePng(std::span<const uint8_t> data, ImageBuffer& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (data.empty() || png_image_begin_read_from_memory(&png, data.data(), data.size()) == 0) {
        return false;
    }
    const bool withAlpha = image.BytesPerPixel() == 4;
    if (png.width < 1 || png.height < 1 || png.width > kMaxImageSide || png.height > kMaxImageSide ||
        !PlausibleSize(png.width, png.height, data.size(), kPixelsPerByte) ||
        !image.Allocate(static_cast<int>(png.width), static_cast<int>(png.height))) {
        png_image_free(&png);
        return false;
    }
    png.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Without an alpha channel of our own, transparent parts are composed over white.
    const png_color white{255, 255, 255};
    const bool read = png_image_finish_read(&png, withAlpha ? nullptr : &white, image.Bits(),
                                            static_cast<png_int_32>(image.Stride()), nullptr) != 0;
    png_image_free(&png);
    return read;
}

namespace {

struct PngWriter {
    QByteArray* out;
};

void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    auto* writer = static_cast<PngWriter*>(png_get_io_ptr(png));
    writer->out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

void FlushNothing(png_structp)
{
}

}  // namespace

bool EncodePng(const ImageBuffer& image, QByteArray& out, PngCompression compression)
{
    out.clear();
    if (image.IsNull())
        return false;
    // Errors longjmp back here; nothing of ours with a destructor lives between this frame and
    // libpng's, and `out` is only appended to.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    PngWriter writer{&out};
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &writer, AppendPng, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()), 8,
                 image.BytesPerPixel() == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, compression.level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, compression.filters);
    png_write_info(png, info);
    for (int y = 0; y < image.Height(); ++y) {
        png_write_row(png, image.Row(y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
