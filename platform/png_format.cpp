// PNG through libpng's simplified interface, which handles every colour type, bit depth,
// palette and transparency chunk and reports errors without unwinding through our frames.

#include "platform/image_formats.h"

#include <png.h>

#include <cstring>

namespace {

// Deflate expands one byte to at most 1032, and a 1-bit picture packs 8 pixels in a byte.
constexpr int64_t kPixelsPerByte = 1032 * 8;

}  // namespace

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

bool EncodePng(const ImageBuffer& image, QByteArray& out)
{
    if (image.IsNull())
        return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width());
    png.height = static_cast<png_uint_32>(image.Height());
    png.format = image.BytesPerPixel() == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const auto stride = static_cast<png_int_32>(image.Stride());
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&png, nullptr, &size, 0, image.Bits(), stride, nullptr) == 0) {
        return false;
    }
    out.resize(static_cast<qsizetype>(size));
    const bool written =
        png_image_write_to_memory(&png, out.data(), &size, 0, image.Bits(), stride, nullptr) != 0;
    out.resize(written ? static_cast<qsizetype>(size) : 0);
    return written;
}
