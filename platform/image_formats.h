#pragma once
// The per-format decoders and encoders behind image_codecs.h (not part of the kit's API).
// Decoders fill a picture of either type: 3 channels take the pixels composed over white,
// 4 channels keep the alpha channel.

#include "platform/image.h"
#include "platform/pixel_ops.h"

#include <QByteArray>

#include <cstdint>
#include <span>

bool DecodeBmp(std::span<const uint8_t> data, ImageBuffer& image);
bool DecodeDib(std::span<const uint8_t> dib, ImageBuffer& image);
bool EncodeBmp(const Image24& image, QByteArray& out);

bool DecodePcx(std::span<const uint8_t> data, ImageBuffer& image);
bool EncodePcx(const Image24& image, QByteArray& out);

bool DecodeJpeg(std::span<const uint8_t> data, ImageBuffer& image);
bool EncodeJpeg(const Image24& image, int quality, QByteArray& out);
bool DecodeJpegAtLeast(std::span<const uint8_t> data, QSize atLeast, ImageBuffer& image);

bool DecodePng(std::span<const uint8_t> data, ImageBuffer& image);
// How PNGs are compressed: the zlib level (0-9) and the set of row filters libpng may choose from
// (PNG_FILTER_* bits). The default is the best time for screen pictures (flat areas, text, a
// photographic skin) at a size close to libpng's own default; bench/snapshot_bench compares them.
struct PngCompression {
    int level;
    int filters;
};
extern const PngCompression kSnapshotPng;
bool EncodePng(const ImageBuffer& image, QByteArray& out, PngCompression compression = kSnapshotPng);

// Whether `bytes` of compressed data can plausibly hold a width × height picture, given the
// most pixels one byte of the format can describe. Keeps a few hostile bytes from asking for
// the largest picture allowed.
inline bool PlausibleSize(int64_t width, int64_t height, std::size_t bytes, int64_t pixelsPerByte)
{
    return width * height <= static_cast<int64_t>(bytes) * pixelsPerByte;
}

// Stores one decoded pixel into a 3- or 4-channel row.
inline void StorePixel(uint8_t* p, int channels, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (channels == 4) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
        return;
    }
    p[0] = ComposeOver(r, 255, a);
    p[1] = ComposeOver(g, 255, a);
    p[2] = ComposeOver(b, 255, a);
}
