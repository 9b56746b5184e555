#pragma once
// In-memory pictures of the imaging kit.
//
// Image24 is the 24-bit RGB picture: snapshots, the camera picture, transferred pictures.
// Image32 is the 32-bit RGBA picture with straight (not premultiplied) alpha: skins and the
// program's PNG pictures. ScreenPixels is 24-bit colour in 32-bit pixels, the layout Qt paints
// fastest: the device screen image, which the stream decodes into and the view paints from.
//
// Memory layout (all types): rows are stored top row first, each row `Stride()` bytes apart,
// the stride a multiple of 32; Image24 pixels are the bytes R, G, B, Image32 pixels R, G, B, A,
// ScreenPixels pixels the words 0xFFRRGGBB in the machine's byte order. That layout is what
// QImage (Format_RGB888 / Format_RGBA8888 / Format_RGB32) and TurboJPEG use, so painting and
// decoding need no copies.
//
// Coordinates: (x, y) counts from the top-left corner unless a function says "BottomUp", in
// which case y counts rows from the bottom edge upward. The device link and the camera feed
// address rows bottom-up; everything else in the program is top-down.
//
// Turning: positive angles turn clockwise as seen on screen.
//
// Limits: width and height are each 1..kMaxImageSide; Create() and Allocate() refuse anything else, so
// decoders fail cleanly on absurd headers instead of allocating without bound.
//
// An image is a plain value (copyable, movable). Views (View(), row pointers) stay valid until
// the image is re-created, turned, resampled or destroyed.
//
// Thread use: an image is not locked; the view's render lock guards the shared screen image.
//
// Where things are:
//   screen stream       JpegRegionDecoder / JpegEncoder (platform/jpeg_stream.h)
//   files, resources    LoadImage / SaveImage, ImageTypeFromFileName (platform/image_codecs.h)
//   clipboard, camera   ToPackedDib / FromPackedDib, WriteDibPixels (platform/image_codecs.h)
//   skins, pictures     Image32: LoadImage(path, ImageType::Png, skin); skin.Turn(90);
//                       skin.DrawScaled(painter, rect, Smoothing::Smooth) blends by alpha
//   snapshots           paint on Image24::View() with a QPainter, then SaveImage

#include <QImage>
#include <QRgb>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>

class QPainter;

inline constexpr int kMaxImageSide = 16384;

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

enum class Smoothing { None, Smooth };

// Geometry and storage shared by both picture types; the channel count is fixed by the type.
class ImageBuffer {
public:
    bool IsNull() const { return width_ == 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    QSize Size() const { return {width_, height_}; }
    int BytesPerPixel() const { return channels_; }
    // Bytes from one row to the next; a multiple of 4.
    std::ptrdiff_t Stride() const { return stride_; }
    uint8_t* Bits() { return bits_; }
    const uint8_t* Bits() const { return bits_; }
    // Top-down row pointers.
    uint8_t* Row(int y) { return bits_ + y * stride_; }
    const uint8_t* Row(int y) const { return bits_ + y * stride_; }
    // Row y counted from the bottom edge upward.
    uint8_t* RowBottomUp(int y) { return Row(height_ - 1 - y); }
    const uint8_t* RowBottomUp(int y) const { return Row(height_ - 1 - y); }

    // Mirrors top and bottom.
    void Flip();
    // Mirrors left and right.
    void Mirror();

    // Gives the picture a new size for contents about to be overwritten whole (decoders, stream
    // buffers): the storage is reused when large enough, the contents are unspecified. False,
    // and a null picture, when a side is out of range or memory runs out.
    bool Allocate(int width, int height);

protected:
    explicit ImageBuffer(int channels) : channels_(channels) {}
    // Copies and moves only between pictures of the same type (the derived classes).
    ImageBuffer(const ImageBuffer& other);
    ImageBuffer& operator=(const ImageBuffer& other);
    ImageBuffer(ImageBuffer&& other) noexcept;
    ImageBuffer& operator=(ImageBuffer&& other) noexcept;
    ~ImageBuffer() = default;
    void Clear();
    // Allocates `result` and fills it with this picture turned / resampled; false when this
    // picture is null, the angle is not a multiple of 90 or the size is out of range.
    bool TurnedInto(ImageBuffer& result, int degrees) const;
    bool ResampledInto(ImageBuffer& result, int width, int height) const;
    // Turn and Turned of every picture type.
    template <class Picture>
    static bool TurnPicture(Picture& picture, int degrees);
    template <class Picture>
    static Picture TurnedPicture(const Picture& picture, int degrees);
    QImage ViewAs(QImage::Format format);
    QImage ViewAs(QImage::Format format) const;

private:
    void TurnInto(ImageBuffer& target, int degrees) const;
    void ResampleInto(ImageBuffer& target) const;

    int channels_;
    int width_ = 0;
    int height_ = 0;
    std::ptrdiff_t stride_ = 0;
    std::size_t capacity_ = 0;
    std::unique_ptr<uint8_t[]> storage_;
    uint8_t* bits_ = nullptr;  // the first row, inside storage_
};

class Image32;

class Image24 : public ImageBuffer {
public:
    Image24() : ImageBuffer(3) {}
    // A black picture; null when a side is out of range.
    Image24(int width, int height);
    Image24(int width, int height, Rgb fill);

    // Re-creates the picture at the given size, reusing the storage; contents are black.
    bool Create(int width, int height);
    void Reset() { Clear(); }

    Rgb Pixel(int x, int y) const
    {
        const uint8_t* p = Row(y) + 3 * x;
        return {p[0], p[1], p[2]};
    }
    void SetPixel(int x, int y, Rgb c)
    {
        uint8_t* p = Row(y) + 3 * x;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    Rgb PixelBottomUp(int x, int y) const { return Pixel(x, Height() - 1 - y); }
    void SetPixelBottomUp(int x, int y, Rgb c) { SetPixel(x, Height() - 1 - y, c); }
    void Fill(Rgb c);

    // degrees: 0, 90, 180 or 270 (any multiple of 90 is taken modulo 360; others leave the
    // picture as it is and return false).
    bool Turn(int degrees);
    Image24 Turned(int degrees) const;
    // Bicubic resampling to the given size with the edge pixels repeated beyond the border.
    // A null result when the size is out of range or the picture is null.
    Image24 Resampled(int width, int height) const;

    // Zero-copy QImage (Format_RGB888) over this picture's pixels: paint on it, or draw it.
    QImage View() { return ViewAs(QImage::Format_RGB888); }
    QImage View() const { return ViewAs(QImage::Format_RGB888); }
    // Draws the picture stretched onto `target` (plain copy, no alpha).
    void DrawScaled(QPainter& painter, const QRect& target, Smoothing smoothing) const;

    // Any QImage, converted (alpha dropped over white). Null for a null or oversized QImage.
    static Image24 FromQImage(const QImage& image);
    // Every pixel of colour `key` becomes fully transparent, all others opaque.
    Image32 ToImage32WithKey(Rgb key) const;
};

class Image32 : public ImageBuffer {
public:
    Image32() : ImageBuffer(4) {}
    // A fully transparent picture; null when a side is out of range.
    Image32(int width, int height);

    bool Create(int width, int height);
    void Reset() { Clear(); }

    Rgba Pixel(int x, int y) const
    {
        const uint8_t* p = Row(y) + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    }
    void SetPixel(int x, int y, Rgba c)
    {
        uint8_t* p = Row(y) + 4 * x;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    uint8_t Alpha(int x, int y) const { return Row(y)[4 * x + 3]; }
    void Fill(Rgba c);

    bool Turn(int degrees);
    Image32 Turned(int degrees) const;
    Image32 Resampled(int width, int height) const;

    // Zero-copy QImage (Format_RGBA8888, straight alpha).
    QImage View() { return ViewAs(QImage::Format_RGBA8888); }
    QImage View() const { return ViewAs(QImage::Format_RGBA8888); }
    // Draws the picture stretched onto `target`, blended by its alpha channel.
    void DrawScaled(QPainter& painter, const QRect& target, Smoothing smoothing) const;

    static Image32 FromQImage(const QImage& image);
    // Alpha composed over `background`.
    Image24 ToImage24(Rgb background = {255, 255, 255}) const;
};

// The device screen image: 24-bit colour in 32-bit pixels (QImage::Format_RGB32).
class ScreenPixels : public ImageBuffer {
public:
    ScreenPixels() : ImageBuffer(4) {}
    // A picture of one colour (black); null when a side is out of range.
    ScreenPixels(int width, int height, Rgb fill = {});

    // Re-creates the picture at the given size, reusing the storage; contents are black.
    bool Create(int width, int height);
    void Reset() { Clear(); }

    Rgb Pixel(int x, int y) const
    {
        const QRgb p = reinterpret_cast<const QRgb*>(Row(y))[x];
        return {static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)), static_cast<uint8_t>(qBlue(p))};
    }
    void SetPixel(int x, int y, Rgb c) { reinterpret_cast<QRgb*>(Row(y))[x] = qRgb(c.r, c.g, c.b); }
    void Fill(Rgb c);

    bool Turn(int degrees);
    ScreenPixels Turned(int degrees) const;

    // Zero-copy QImage (Format_RGB32).
    QImage View() { return ViewAs(QImage::Format_RGB32); }
    QImage View() const { return ViewAs(QImage::Format_RGB32); }
    void DrawScaled(QPainter& painter, const QRect& target, Smoothing smoothing) const;

    static ScreenPixels FromQImage(const QImage& image);
};

// Where a region of `regionSize` (as decoded, before any turn) lands in a screen image of
// `screenSize` that shows the device screen turned by `rotation` (0 upright, 1 a quarter turn
// clockwise, 2 a quarter turn counter-clockwise). (x, y) is the region's left column and bottom
// row in device coordinates, rows counted from the bottom edge upward, as the device sends
// them. With W × H the screen image and w × h the turned region, its left column X and bottom
// row Y (counted upward) in the screen image are:
//   rotation 0: X = x,          Y = y
//   rotation 1: X = y,          Y = H - x - h
//   rotation 2: X = W - y - w,  Y = x
// so the region covers exactly the pixels that Image24::Turned(90 or 270) of the whole device
// screen has there. The result is the destination rectangle in top-down screen coordinates, or
// an empty rectangle when the region does not fit completely (nothing may be placed then).
QRect RegionPlacement(QSize screenSize, QSize regionSize, int64_t x, int64_t y, int rotation);
