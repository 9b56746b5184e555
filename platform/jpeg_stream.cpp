// Every use of TurboJPEG: JPEG files and memory, and both ends of the screen stream.

#include "platform/jpeg_stream.h"

#include "platform/image_formats.h"
#include "platform/pixel_ops.h"

#include <QtGlobal>
#include <turbojpeg.h>

#include <algorithm>

namespace {

// Hostile progressive files can ask for thousands of scans; stop those early.
constexpr int kDecodeFlags = TJFLAG_LIMITSCANS;
// Huffman-coded pictures need at least two bits per 8 × 8 block and channel; arithmetic coding
// can go below that, but not by this much in any picture worth showing.
constexpr int64_t kPixelsPerByte = 4096;

// ScreenPixels' layout, 0xFFRRGGBB words; the alpha formats promise the 0xFF byte.
constexpr int kScreenPixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRA : TJPF_ARGB;

struct Header {
    int width = 0;
    int height = 0;
};

bool ReadHeader(tjhandle handle, std::span<const uint8_t> jpeg, Header& header)
{
    if (handle == nullptr || jpeg.empty())
        return false;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &header.width, &header.height, &subsampling,
                            &colourspace) != 0) {
        return false;
    }
    return header.width >= 1 && header.height >= 1 && header.width <= kMaxImageSide &&
           header.height <= kMaxImageSide;
}

// The frame size from the first start-of-frame marker, found by walking the marker segments.
// False where that walk needs the decoder's leniency (stray bytes between segments); the
// caller then asks the decoder. Should the two ever disagree, tjDecompress2 still writes no
// more than the size given to it.
bool ScanFrameSize(std::span<const uint8_t> jpeg, Header& header)
{
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return false;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        if (jpeg[at] != 0xFF)
            return false;
        const uint8_t marker = jpeg[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // segments without a length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return false;  // end of image or scan before any frame
        const std::size_t length = static_cast<std::size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]);
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (length < 8 || at + 9 > jpeg.size())
                return false;
            header.height = jpeg[at + 5] << 8 | jpeg[at + 6];
            header.width = jpeg[at + 7] << 8 | jpeg[at + 8];
            return header.width >= 1 && header.height >= 1 && header.width <= kMaxImageSide &&
                   header.height <= kMaxImageSide;
        }
        if (length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

// Decodes at natural size into rows `pitch` bytes apart. A warning (such as data that ends
// early) still leaves a whole picture and counts as success.
bool Decompress(tjhandle handle, std::span<const uint8_t> jpeg, const Header& header, uint8_t* target,
                std::ptrdiff_t pitch, int pixelFormat)
{
    if (tjDecompress2(handle, jpeg.data(), jpeg.size(), target, header.width, static_cast<int>(pitch),
                      header.height, pixelFormat, kDecodeFlags) == 0) {
        return true;
    }
    return tjGetErrorCode(handle) == TJERR_WARNING;
}

}  // namespace

bool DecodeJpeg(std::span<const uint8_t> data, ImageBuffer& image)
{
    tjhandle handle = tjInitDecompress();
    Header header;
    const bool decoded = ReadHeader(handle, data, header) &&
                         PlausibleSize(header.width, header.height, data.size(), kPixelsPerByte) &&
                         image.Allocate(header.width, header.height) &&
                         Decompress(handle, data, header, image.Bits(), image.Stride(),
                                    image.BytesPerPixel() == 4 ? TJPF_RGBA : TJPF_RGB);
    if (handle != nullptr)
        tjDestroy(handle);
    return decoded;
}

bool ReadJpegSize(std::span<const uint8_t> data, QSize& size)
{
    Header header;
    if (!ScanFrameSize(data, header)) {
        tjhandle handle = tjInitDecompress();
        const bool read = ReadHeader(handle, data, header);
        if (handle != nullptr)
            tjDestroy(handle);
        if (!read)
            return false;
    }
    size = QSize(header.width, header.height);
    return true;
}

bool DecodeJpegAtLeast(std::span<const uint8_t> data, QSize atLeast, ImageBuffer& image)
{
    tjhandle handle = tjInitDecompress();
    Header header;
    bool decoded = ReadHeader(handle, data, header) &&
                   PlausibleSize(header.width, header.height, data.size(), kPixelsPerByte);
    if (decoded) {
        int count = 0;
        const tjscalingfactor* factors = tjGetScalingFactors(&count);
        Header scaled = header;
        for (int i = 0; factors != nullptr && i < count; ++i) {
            const int w = TJSCALED(header.width, factors[i]);
            const int h = TJSCALED(header.height, factors[i]);
            if (w >= atLeast.width() && h >= atLeast.height() && int64_t(w) * h < int64_t(scaled.width) * scaled.height)
                scaled = {w, h};
        }
        // Given the scaled size, the decoder picks exactly that factor.
        decoded = image.Allocate(scaled.width, scaled.height) &&
                  Decompress(handle, data, scaled, image.Bits(), image.Stride(),
                             image.BytesPerPixel() == 4 ? TJPF_RGBA : TJPF_RGB);
    }
    if (handle != nullptr)
        tjDestroy(handle);
    return decoded;
}

bool EncodeJpeg(const Image24& image, int quality, QByteArray& out)
{
    JpegEncoder encoder;
    if (!encoder.Encode(image, {}, quality))
        return false;
    const auto data = encoder.Data();
    out = QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    return true;
}

JpegRegionDecoder::JpegRegionDecoder() : handle_(tjInitDecompress())
{
}

JpegRegionDecoder::~JpegRegionDecoder()
{
    if (handle_ != nullptr)
        tjDestroy(handle_);
}

QRect JpegRegionDecoder::DecodeInto(std::span<const uint8_t> jpeg, ScreenPixels& screen, int64_t x, int64_t y,
                                    int rotation)
{
    Header header;
    if (screen.IsNull() || handle_ == nullptr)
        return {};
    if (!ScanFrameSize(jpeg, header) && !ReadHeader(handle_, jpeg, header))
        return {};
    if (rotation != 1 && rotation != 2)
        rotation = 0;
    const QRect target = RegionPlacement(screen.Size(), {header.width, header.height}, x, y, rotation);
    if (target.isEmpty())
        return {};
    uint8_t* destination = screen.Row(target.top()) + 4 * target.left();
    if (rotation == 0) {
        return Decompress(handle_, jpeg, header, destination, screen.Stride(), kScreenPixelFormat) ? target
                                                                                                  : QRect();
    }
    if (!scratch_.Allocate(header.width, header.height) ||
        !Decompress(handle_, jpeg, header, scratch_.Bits(), scratch_.Stride(), kScreenPixelFormat)) {
        return {};
    }
    CopyTurned(scratch_.Bits(), scratch_.Stride(), 4, header.width, header.height, destination, screen.Stride(), 4,
               rotation == 1 ? 90 : 270);
    return target;
}

JpegEncoder::JpegEncoder() : handle_(tjInitCompress())
{
}

JpegEncoder::~JpegEncoder()
{
    if (buffer_ != nullptr)
        tjFree(buffer_);
    if (handle_ != nullptr)
        tjDestroy(handle_);
}

bool JpegEncoder::Encode(const Image24& image, const QRect& area, int quality)
{
    size_ = 0;
    const QRect region = area.isNull() ? QRect(QPoint(0, 0), image.Size()) : area;
    if (handle_ == nullptr || image.IsNull() || region.isEmpty() ||
        !QRect(QPoint(0, 0), image.Size()).contains(region)) {
        return false;
    }
    const unsigned long needed = tjBufSize(region.width(), region.height(), TJSAMP_420);
    if (needed == static_cast<unsigned long>(-1))
        return false;
    if (needed > capacity_) {
        if (buffer_ != nullptr)
            tjFree(buffer_);
        buffer_ = tjAlloc(static_cast<int>(needed));
        capacity_ = buffer_ != nullptr ? needed : 0;
        if (buffer_ == nullptr)
            return false;
    }
    unsigned long size = capacity_;
    const uint8_t* source = image.Row(region.top()) + 3 * region.left();
    if (tjCompress2(handle_, source, region.width(), static_cast<int>(image.Stride()), region.height(),
                    TJPF_RGB, &buffer_, &size, TJSAMP_420, std::clamp(quality, 1, 100),
                    TJFLAG_NOREALLOC) != 0) {
        return false;
    }
    size_ = size;
    return true;
}
