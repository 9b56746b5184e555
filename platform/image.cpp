/*
 * Implements the storage and pixel work of the picture types: ImageBuffer owns one aligned block
 * whose rows each picture type fills with 3 or 4 bytes per pixel, and Allocate is the only place
 * that gives a picture a size, so copies, turns, resampling and the FromQImage conversions all
 * inherit its limits. Turns write into a second, freshly allocated picture that is then moved over
 * the original, so a failed turn leaves the original intact. Pixel copying for turns is a template
 * over source and destination pixel sizes, chosen at run time by CopyTurned, and resampling is
 * separable bicubic. RegionPlacement maps a decoded region from bottom-up device coordinates into
 * the turned, top-down screen image.
 */
#include "platform/image.h"

#include "platform/pixel_ops.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// Square tiles keep both the rows read and the rows written of a quarter turn in the cache.
constexpr int kTurnTile = 32;

// Copies one pixel. From 4-byte to 3-byte pixels a `wide` copy stores 4 bytes, one load and
// one store; the extra byte is overwritten by the next pixel of the row.
template <int SrcBpp, int DstBpp>
inline void CopyPixel(uint8_t* d, const uint8_t* s, bool wide)
{
    // Only the 4-to-3 pair has a wide form; every other pair, and any call with wide false, copies
    // exactly DstBpp bytes.
    if constexpr (SrcBpp == 4 && DstBpp == 3) {
        if (wide) {
            std::memcpy(d, s, 4);
            return;
        }
    }
    std::memcpy(d, s, DstBpp);
}

template <int SrcBpp, int DstBpp>
void CopyTurnedPixels(const uint8_t* src, std::ptrdiff_t srcStride, int width, int height, uint8_t* dst,
                      std::ptrdiff_t dstStride, int degrees)
{
    // Same pixel size and no turn: whole rows copy at once, width * DstBpp bytes each, leaving the
    // destination's row padding untouched.
    if (degrees == 0 && SrcBpp == DstBpp) {
        for (int y = 0; y < height; ++y) {
            std::memcpy(dst + y * dstStride, src + y * srcStride, static_cast<std::size_t>(width) * DstBpp);
        }
        return;
    }
    // Unturned 4-to-3 conversion and half turns go pixel by pixel; a half turn reads source rows
    // bottom to top and each row right to left. The last pixel of each destination row is copied
    // narrow, so no byte lands beyond the row's pixels.
    if (degrees == 0 || degrees == 180) {
        const bool reverse = degrees == 180;
        for (int y = 0; y < height; ++y) {
            const uint8_t* s = src + (reverse ? height - 1 - y : y) * srcStride;
            uint8_t* d = dst + y * dstStride;
            for (int x = 0; x < width; ++x, d += DstBpp) {
                CopyPixel<SrcBpp, DstBpp>(d, s + (reverse ? width - 1 - x : x) * SrcBpp, x + 1 < width);
            }
        }
        return;
    }
    // Quarter turns: the turned block is height wide and width high. Walk it in tiles, writing
    // destination rows left to right; destination row r is source column r (90°) or
    // width - 1 - r (270°).
    const int turnedWidth = height;
    const int turnedHeight = width;
    // Along one destination row the source pointer moves by whole source rows: upward for 90°,
    // downward for 270°.
    const std::ptrdiff_t step = degrees == 90 ? -srcStride : srcStride;
    for (int ty = 0; ty < turnedHeight; ty += kTurnTile) {
        const int yEnd = std::min(ty + kTurnTile, turnedHeight);
        for (int tx = 0; tx < turnedWidth; tx += kTurnTile) {
            const int xEnd = std::min(tx + kTurnTile, turnedWidth);
            // For 4-to-3 copies, a wide copy at a tile's right edge spills one byte into the first
            // pixel of the next tile, which that tile overwrites later; only the row's very last
            // pixel is kept out of the wide loop.
            const int wideEnd = std::min(xEnd, turnedWidth - 1);
            for (int y = ty; y < yEnd; ++y) {
                uint8_t* d = dst + y * dstStride + tx * DstBpp;
                // 90°: dst(x, y) = src(y, height - 1 - x); 270°: dst(x, y) = src(width - 1 - y, x).
                const uint8_t* s = degrees == 90 ? src + (height - 1 - tx) * srcStride + y * SrcBpp
                                                 : src + tx * srcStride + (width - 1 - y) * SrcBpp;
                int x = tx;
                for (; x < wideEnd; ++x, d += DstBpp, s += step)
                    CopyPixel<SrcBpp, DstBpp>(d, s, true);
                // Reached only in the rightmost tile, for the final pixel of the destination row.
                if (x < xEnd)
                    CopyPixel<SrcBpp, DstBpp>(d, s, false);
            }
        }
    }
}

// Keys' cubic convolution kernel with a = -0.5.
double CubicWeight(double t)
{
    // Weights at distances 0, 0.5, 1, 1.5 and 2 are 1, 0.5625, 0, -0.0625 and 0; the negative
    // outer lobe sharpens edges and can push results outside 0..255, which ClampToByte clips.
    t = std::fabs(t);
    if (t < 1.0)
        return (1.5 * t - 2.5) * t * t + 1.0;
    if (t < 2.0)
        return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
    return 0.0;
}

// For every target position along one axis, the four source positions (clamped to the edge)
// and their weights.
struct CubicTaps {
    // index[i] holds the four source positions for target position i and weight[i] their weights,
    // one entry per target position.
    std::vector<std::array<int, 4>> index;
    std::vector<std::array<float, 4>> weight;
};

CubicTaps MakeTaps(int sourceLength, int targetLength)
{
    CubicTaps taps;
    taps.index.resize(static_cast<std::size_t>(targetLength));
    taps.weight.resize(static_cast<std::size_t>(targetLength));
    // Target pixel centres are mapped onto source coordinates. The kernel is not widened when
    // shrinking, so each target position reads only the four source positions around its centre.
    const double scale = static_cast<double>(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        const double base = std::floor(centre);
        // Taps sit at base - 1 to base + 2. Example, 4 to 2: target 0 has centre 0.5, base 0,
        // distances 1.5, 0.5, -0.5, -1.5, weights -0.0625, 0.5625, 0.5625, -0.0625; position -1 is
        // clamped to 0 below.
        const auto first = static_cast<int>(base) - 1;
        double sum = 0.0;
        std::array<double, 4> w{};
        for (int k = 0; k < 4; ++k) {
            w[static_cast<std::size_t>(k)] = CubicWeight(centre - (base - 1.0 + k));
            sum += w[static_cast<std::size_t>(k)];
        }
        for (int k = 0; k < 4; ++k) {
            const auto slot = static_cast<std::size_t>(k);
            taps.index[static_cast<std::size_t>(i)][slot] = std::clamp(first + k, 0, sourceLength - 1);
            // Dividing by the sum makes the four weights add up to one, so an area of one colour
            // keeps that colour.
            taps.weight[static_cast<std::size_t>(i)][slot] = static_cast<float>(w[slot] / sum);
        }
    }
    return taps;
}

uint8_t ClampToByte(float v)
{
    // Rounds to nearest, halves away from zero, and clips overshoot: -3.2 becomes 0 and 260.4
    // becomes 255.
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

void CopyTurned(const uint8_t* src, std::ptrdiff_t srcStride, int srcBytesPerPixel, int width, int height,
                uint8_t* dst, std::ptrdiff_t dstStride, int dstBytesPerPixel, int degrees)
{
    // TurnInto passes the same channel count for both sides; 4-to-3 and 4-to-4 are chosen by size,
    // and any other combination runs as 3-to-3.
    if (srcBytesPerPixel == 4 && dstBytesPerPixel == 3) {
        CopyTurnedPixels<4, 3>(src, srcStride, width, height, dst, dstStride, degrees);
    } else if (srcBytesPerPixel == 4) {
        CopyTurnedPixels<4, 4>(src, srcStride, width, height, dst, dstStride, degrees);
    } else {
        CopyTurnedPixels<3, 3>(src, srcStride, width, height, dst, dstStride, degrees);
    }
}

// channels_ must be set before the assignment, because Allocate sizes the rows from it.
ImageBuffer::ImageBuffer(const ImageBuffer& other) : channels_(other.channels_)
{
    *this = other;
}

ImageBuffer& ImageBuffer::operator=(const ImageBuffer& other)
{
    if (this == &other)
        return *this;
    // A null source, or one whose size cannot be allocated, leaves this picture null; otherwise
    // both share width and channel count and so the stride, and one copy moves all rows with their
    // padding.
    if (other.IsNull() || !Allocate(other.width_, other.height_)) {
        Clear();
        return *this;
    }
    std::memcpy(bits_, other.bits_, static_cast<std::size_t>(stride_ * height_));
    return *this;
}

// channels_ is set here because the move assignment leaves it alone; moves happen only between
// pictures of the same type.
ImageBuffer::ImageBuffer(ImageBuffer&& other) noexcept : channels_(other.channels_)
{
    *this = std::move(other);
}

ImageBuffer& ImageBuffer::operator=(ImageBuffer&& other) noexcept
{
    if (this == &other)
        return *this;
    // The moved-from picture ends null with no storage, so its next Allocate obtains a fresh
    // block.
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    storage_ = std::move(other.storage_);
    bits_ = std::exchange(other.bits_, nullptr);
    return *this;
}

bool ImageBuffer::Allocate(int width, int height)
{
    // Out-of-range sides leave the picture null but keep its storage for later reuse.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        Clear();
        return false;
    }
    // TurboJPEG's SIMD colour conversion writes a row that starts on a 32-byte boundary with
    // streaming stores, past the cache; decoding a 240 x 320 screen that way takes a third longer,
    // and the next paint reads the rows again. So rows lie a multiple of 32 bytes apart and start
    // 4 bytes past such a boundary: a region decoded in place at a column other than 20 modulo
    // 32 goes through the cache.
    constexpr std::ptrdiff_t kBoundary = 32;
    constexpr std::ptrdiff_t kRowOffset = 4;
    // Example: 240 pixels of 3 bytes is 720 bytes, rounded up to a 736-byte stride; the extra 32
    // bytes of the block leave room to shift bits_ onto the wanted offset.
    const std::ptrdiff_t stride =
        (static_cast<std::ptrdiff_t>(width) * channels_ + kBoundary - 1) / kBoundary * kBoundary;
    const auto bytes = static_cast<std::size_t>(stride * height + kBoundary);
    // Storage only grows, a smaller size reuses the block. A failed allocation has already freed
    // the old block, so capacity_ drops to 0 and the picture becomes null.
    if (bytes > capacity_) {
        storage_.reset(new (std::nothrow) uint8_t[bytes]);
        capacity_ = storage_ ? bytes : 0;
        if (!storage_) {
            Clear();
            return false;
        }
    }
    const auto base =
        static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(storage_.get()) % kBoundary);
    // A block starting at 8 modulo 32 gets bits_ 28 bytes in, at 36, which is 4 modulo 32; at most
    // 31 bytes are skipped, within the 32 spare.
    bits_ = storage_.get() + (kBoundary + kRowOffset - base) % kBoundary;
    width_ = width;
    height_ = height;
    stride_ = stride;
    return true;
}

void ImageBuffer::Clear()
{
    // Keeps storage_ and capacity_ so the next Allocate can reuse the block.
    width_ = 0;
    height_ = 0;
    stride_ = 0;
    bits_ = nullptr;
}

void ImageBuffer::Flip()
{
    // Swaps whole strides, padding included; a picture of height 0 or 1 swaps nothing.
    std::vector<uint8_t> swap(static_cast<std::size_t>(stride_));
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
        std::memcpy(swap.data(), Row(top), swap.size());
        std::memcpy(Row(top), Row(bottom), swap.size());
        std::memcpy(Row(bottom), swap.data(), swap.size());
    }
}

void ImageBuffer::Mirror()
{
    const int bpp = channels_;
    for (int y = 0; y < height_; ++y) {
        uint8_t* left = Row(y);
        // Swaps pixels pairwise from both ends toward the middle; a one-pixel row or a null
        // picture swaps nothing.
        uint8_t* right = left + (width_ - 1) * bpp;
        for (; left < right; left += bpp, right -= bpp)
            std::swap_ranges(left, left + bpp, right);
    }
}

void ImageBuffer::TurnInto(ImageBuffer& target, int degrees) const
{
    // target must already have the turned size and the same channel count, as TurnedInto allocates
    // it.
    CopyTurned(Bits(), stride_, channels_, width_, height_, target.Bits(), target.Stride(), channels_,
               degrees);
}

void ImageBuffer::ResampleInto(ImageBuffer& target) const
{
    const int channels = channels_;
    const int targetWidth = target.Width();
    // Separable filtering: each source row is filtered across into floats, then every target row
    // combines four of those rows, rounding to bytes only once at the end.
    const CubicTaps across = MakeTaps(width_, targetWidth);
    const CubicTaps down = MakeTaps(height_, target.Height());
    // Rows filtered across, cached by source row: neighbouring target rows share most of them.
    const auto rowFloats = static_cast<std::size_t>(targetWidth) * static_cast<std::size_t>(channels);
    std::array<std::vector<float>, 4> filtered;
    // -1 marks a slot that holds no row yet.
    std::array<int, 4> filteredRow{-1, -1, -1, -1};
    for (auto& f : filtered)
        f.resize(rowFloats);
    auto filteredFor = [&](int sourceRow) -> const std::vector<float>& {
        // A slot remembers which source row it holds, so when enlarging, one filtered row serves
        // several target rows without being filtered again.
        const auto slot = static_cast<std::size_t>(sourceRow & 3);
        if (filteredRow[slot] != sourceRow) {
            const uint8_t* s = Row(sourceRow);
            float* out = filtered[slot].data();
            for (std::size_t x = 0; x < static_cast<std::size_t>(targetWidth); ++x) {
                const auto& idx = across.index[x];
                const auto& w = across.weight[x];
                for (int c = 0; c < channels; ++c) {
                    float v = 0.0F;
                    for (std::size_t k = 0; k < 4; ++k)
                        v += w[k] * s[idx[k] * channels + c];
                    *out++ = v;
                }
            }
            filteredRow[slot] = sourceRow;
        }
        return filtered[slot];
    };
    for (int y = 0; y < target.Height(); ++y) {
        const auto& idx = down.index[static_cast<std::size_t>(y)];
        const auto& w = down.weight[static_cast<std::size_t>(y)];
        // Clamped taps may repeat a row; rows 4 apart never meet in one set of taps.
        std::array<const float*, 4> rows{};
        for (std::size_t k = 0; k < 4; ++k)
            rows[k] = filteredFor(idx[k]).data();
        uint8_t* d = target.Row(y);
        // rowFloats counts channels too, so each byte written is one channel of one pixel.
        for (std::size_t i = 0; i < rowFloats; ++i) {
            d[i] = ClampToByte(w[0] * rows[0][i] + w[1] * rows[1][i] + w[2] * rows[2][i] + w[3] * rows[3][i]);
        }
    }
}

QImage ImageBuffer::ViewAs(QImage::Format format)
{
    // A null picture gives a null QImage rather than one over a null pointer.
    if (IsNull())
        return {};
    // Passing stride_ lets QImage step over the row padding.
    return QImage(Bits(), width_, height_, stride_, format);
}

QImage ImageBuffer::ViewAs(QImage::Format format) const
{
    if (IsNull())
        return {};
    // This overload hands QImage read-only pixels; Qt copies them before any change, so painting
    // on this view leaves the picture untouched.
    return QImage(Bits(), width_, height_, stride_, format);
}

namespace {

int NormalisedTurn(int degrees)
{
    // -1 marks an angle that is not a multiple of 90. Example: -90 gives 270, 450 gives 90.
    if (degrees % 90 != 0)
        return -1;
    return ((degrees % 360) + 360) % 360;
}

void DrawView(QPainter& painter, const QRect& target, const QImage& view, Smoothing smoothing)
{
    if (view.isNull() || target.isEmpty())
        return;
    // save and restore give the caller back its own render hints after this one draw.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smoothing == Smoothing::Smooth);
    painter.drawImage(target, view);
    painter.restore();
}

}  // namespace

bool ImageBuffer::TurnedInto(ImageBuffer& result, int degrees) const
{
    const int turn = NormalisedTurn(degrees);
    if (IsNull() || turn < 0)
        return false;
    const bool quarter = turn == 90 || turn == 270;
    // A quarter turn swaps the sides, so 320 x 240 becomes 240 x 320; result must be another
    // picture, since the copy reads this one while writing it.
    if (!result.Allocate(quarter ? height_ : width_, quarter ? width_ : height_))
        return false;
    TurnInto(result, turn);
    return true;
}

bool ImageBuffer::ResampledInto(ImageBuffer& result, int width, int height) const
{
    if (IsNull() || !result.Allocate(width, height))
        return false;
    ResampleInto(result);
    return true;
}

Image24::Image24(int width, int height) : Image24()
{
    // A failed Create leaves the picture null.
    Create(width, height);
}

Image24::Image24(int width, int height, Rgb fillColour) : Image24()
{
    if (Allocate(width, height))
        Fill(fillColour);
}

bool Image24::Create(int width, int height)
{
    if (!Allocate(width, height))
        return false;
    Fill({0, 0, 0});
    return true;
}

void Image24::Fill(Rgb c)
{
    for (int y = 0; y < Height(); ++y) {
        uint8_t* p = Row(y);
        // Grey, black and white fill each row with one memset, for example (128, 128, 128).
        if (c.r == c.g && c.g == c.b) {
            std::memset(p, c.r, static_cast<std::size_t>(Width()) * 3);
            continue;
        }
        for (int x = 0; x < Width(); ++x, p += 3) {
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
}

template <class Picture>
bool ImageBuffer::TurnPicture(Picture& picture, int degrees)
{
    // A null picture stays null; the result only reports whether the angle is valid, so turning it
    // by 45 still fails.
    if (picture.IsNull())
        return NormalisedTurn(degrees) >= 0;
    Picture result;
    // On failure the picture is untouched; on success the turned buffer is moved in and the old
    // storage freed.
    if (!picture.TurnedInto(result, degrees))
        return false;
    picture = std::move(result);
    return true;
}

template <class Picture>
Picture ImageBuffer::TurnedPicture(const Picture& picture, int degrees)
{
    Picture result;
    // On failure a copy of the unturned picture is returned, not a null one.
    if (!picture.TurnedInto(result, degrees))
        return picture;
    return result;
}

bool Image24::Turn(int degrees)
{
    return TurnPicture(*this, degrees);
}

Image24 Image24::Turned(int degrees) const
{
    return TurnedPicture(*this, degrees);
}

Image24 Image24::Resampled(int width, int height) const
{
    Image24 result;
    // A failed resample leaves result null, and that is what is returned.
    ResampledInto(result, width, height);
    return result;
}

void Image24::DrawScaled(QPainter& painter, const QRect& target, Smoothing smoothing) const
{
    DrawView(painter, target, View(), smoothing);
}

Image24 Image24::FromQImage(const QImage& image)
{
    // Pictures with alpha are composed over white through Image32.
    if (image.hasAlphaChannel())
        return Image32::FromQImage(image).ToImage24();
    Image24 result;
    // A null image, or one with a side over kMaxImageSide, gives a null picture.
    if (image.isNull() || !result.Allocate(image.width(), image.height()))
        return result;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < result.Height(); ++y) {
        // Row by row because QImage pads its rows differently; only width * 3 bytes of each row
        // are pixels.
        std::memcpy(result.Row(y), rgb.constScanLine(y), static_cast<std::size_t>(result.Width()) * 3);
    }
    return result;
}

Image32 Image24::ToImage32WithKey(Rgb key) const
{
    Image32 result;
    if (!result.Allocate(Width(), Height()))
        return result;
    for (int y = 0; y < Height(); ++y) {
        const uint8_t* s = Row(y);
        uint8_t* d = result.Row(y);
        for (int x = 0; x < Width(); ++x, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // Only an exact match of all three channels becomes transparent; near colours stay
            // opaque.
            d[3] = (s[0] == key.r && s[1] == key.g && s[2] == key.b) ? 0 : 255;
        }
    }
    return result;
}

Image32::Image32(int width, int height) : Image32()
{
    Create(width, height);
}

bool Image32::Create(int width, int height)
{
    if (!Allocate(width, height))
        return false;
    // Black with alpha 0, unlike the opaque alpha of a default Rgba.
    Fill({0, 0, 0, 0});
    return true;
}

void Image32::Fill(Rgba c)
{
    for (int y = 0; y < Height(); ++y) {
        uint8_t* p = Row(y);
        for (int x = 0; x < Width(); ++x, p += 4) {
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
}

bool Image32::Turn(int degrees)
{
    return TurnPicture(*this, degrees);
}

Image32 Image32::Turned(int degrees) const
{
    return TurnedPicture(*this, degrees);
}

Image32 Image32::Resampled(int width, int height) const
{
    Image32 result;
    ResampledInto(result, width, height);
    return result;
}

void Image32::DrawScaled(QPainter& painter, const QRect& target, Smoothing smoothing) const
{
    DrawView(painter, target, View(), smoothing);
}

Image32 Image32::FromQImage(const QImage& image)
{
    Image32 result;
    if (image.isNull() || !result.Allocate(image.width(), image.height()))
        return result;
    // RGBA8888 keeps straight alpha, the same bytes Image32 stores.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < result.Height(); ++y) {
        std::memcpy(result.Row(y), rgba.constScanLine(y), static_cast<std::size_t>(result.Width()) * 4);
    }
    return result;
}

Image24 Image32::ToImage24(Rgb background) const
{
    Image24 result;
    if (!result.Allocate(Width(), Height()))
        return result;
    for (int y = 0; y < Height(); ++y) {
        const uint8_t* s = Row(y);
        uint8_t* d = result.Row(y);
        for (int x = 0; x < Width(); ++x, s += 4, d += 3) {
            // ComposeOver mixes each channel with the background by the pixel's own alpha s[3].
            d[0] = ComposeOver(s[0], background.r, s[3]);
            d[1] = ComposeOver(s[1], background.g, s[3]);
            d[2] = ComposeOver(s[2], background.b, s[3]);
        }
    }
    return result;
}

ScreenPixels::ScreenPixels(int width, int height, Rgb fillColour) : ScreenPixels()
{
    if (Allocate(width, height))
        Fill(fillColour);
}

bool ScreenPixels::Create(int width, int height)
{
    if (!Allocate(width, height))
        return false;
    Fill({0, 0, 0});
    return true;
}

void ScreenPixels::Fill(Rgb c)
{
    // A null picture has no first row to fill and copy from.
    if (IsNull())
        return;
    // One row pixel by pixel, the others as copies of it: in the sanitizer builds every pixel
    // store is checked on its own, a row copy once.
    auto* first = reinterpret_cast<QRgb*>(Row(0));
    // qRgb sets alpha to 0xFF, the form every ScreenPixels pixel keeps.
    std::fill(first, first + Width(), qRgb(c.r, c.g, c.b));
    const auto rowBytes = static_cast<std::size_t>(Width()) * sizeof(QRgb);
    for (int y = 1; y < Height(); ++y)
        std::memcpy(Row(y), first, rowBytes);
}

bool ScreenPixels::Turn(int degrees)
{
    return TurnPicture(*this, degrees);
}

ScreenPixels ScreenPixels::Turned(int degrees) const
{
    return TurnedPicture(*this, degrees);
}

void ScreenPixels::DrawScaled(QPainter& painter, const QRect& target, Smoothing smoothing) const
{
    DrawView(painter, target, View(), smoothing);
}

ScreenPixels ScreenPixels::FromQImage(const QImage& image)
{
    ScreenPixels result;
    if (image.isNull() || !result.Allocate(image.width(), image.height()))
        return result;
    // Alpha is dropped over white, as for the other picture types.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, image);
    for (int y = 0; y < result.Height(); ++y) {
        // Copies width * 4 bytes per row, skipping the QImage's own row padding.
        std::memcpy(result.Row(y), opaque.constScanLine(y), static_cast<std::size_t>(result.Width()) * 4);
    }
    return result;
}

QRect RegionPlacement(QSize screenSize, QSize regionSize, int64_t x, int64_t y, int rotation)
{
    const int64_t screenWidth = screenSize.width();
    const int64_t screenHeight = screenSize.height();
    // Rotation 1 and 2 swap the region's sides; any other value is placed as rotation 0.
    const bool quarter = rotation == 1 || rotation == 2;
    const int64_t width = quarter ? regionSize.height() : regionSize.width();
    const int64_t height = quarter ? regionSize.width() : regionSize.height();
    // A region with no area places nothing.
    if (width <= 0 || height <= 0)
        return {};
    // Left column and bottom row of the turned region in the (bottom-up) screen image.
    int64_t left = x;
    int64_t bottom = y;
    if (rotation == 1) {
        left = y;
        bottom = screenHeight - x - height;
    } else if (rotation == 2) {
        left = screenWidth - y - width;
        bottom = x;
    }
    // Example: a 320 x 240 screen image with rotation 1 and a 16 x 8 region at x 0, y 0: turned 8
    // x 16, left 0, bottom 240 - 0 - 16 = 224, which fits, giving QRect(0, 0, 8, 16). 64-bit sums
    // keep large device coordinates from wrapping before this check.
    if (left < 0 || bottom < 0 || left + width > screenWidth || bottom + height > screenHeight)
        return {};
    // Turns the bottom row counted upward into the top row counted downward.
    return QRect(static_cast<int>(left), static_cast<int>(screenHeight - bottom - height),
                 static_cast<int>(width), static_cast<int>(height));
}
