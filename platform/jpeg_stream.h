#pragma once
// The two ends of the screen stream: the PC's receiver decodes each JPEG region straight into
// the screen image, and the simulated device encodes regions of its screen.
//
// Both keep a TurboJPEG instance and their scratch buffers for their whole life, so a steady
// stream of frames allocates nothing. Keep one object per connection (or per thread); an
// object must not be used by two threads at once.

#include "platform/image.h"

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <span>

class JpegRegionDecoder {
public:
    JpegRegionDecoder();
    ~JpegRegionDecoder();
    JpegRegionDecoder(const JpegRegionDecoder&) = delete;
    JpegRegionDecoder& operator=(const JpegRegionDecoder&) = delete;

    // Decodes one JPEG region and places it into `screen`.
    //
    // `screen` shows the device screen turned by `rotation`: 0 upright, 1 a quarter turn
    // clockwise, 2 a quarter turn counter-clockwise (any other value counts as 0). (x, y) is the
    // region's left column and bottom row in device coordinates with rows counted from the
    // bottom edge upward, exactly as the frame header carries them; RegionPlacement (image.h)
    // gives the rule.
    //
    // Rotation 0 decodes directly into the screen rows through the screen's stride, in the
    // screen's own pixel layout; rotations 1 and 2 decode into a reused scratch picture and copy
    // it turned into place. The region's size
    // is taken from its frame header without building the decoder's tables twice.
    //
    // Returns the rectangle written, in top-down screen coordinates, or an empty rectangle when
    // nothing was placed: data that is not a JPEG, a region that does not fit completely, a
    // null screen. The header and the fit are checked before any pixel is written; data that
    // breaks off inside the compressed body of an unturned region may leave its rectangle partly
    // updated (the next frame of the stream repaints it).
    QRect DecodeInto(std::span<const uint8_t> jpeg, ScreenPixels& screen, int64_t x, int64_t y, int rotation);

private:
    void* handle_;
    // Turned regions are decoded here first, then copied turned into place.
    ScreenPixels scratch_;
};

class JpegEncoder {
public:
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Encodes `area` (top-down coordinates; a null rectangle means the whole picture) of
    // `image` at `quality` (1..100, clamped) with 4:2:0 chroma. False when the area is empty or
    // does not lie inside the picture. The result stays in Data() until the next call.
    // A region sent with its bottom-left corner at (x, y), rows counted bottom-up, is the area
    // QRect(x, image.Height() - y - h, w, h).
    bool Encode(const Image24& image, const QRect& area, int quality);
    std::span<const uint8_t> Data() const { return {buffer_, size_}; }

private:
    void* handle_;
    unsigned char* buffer_ = nullptr;
    unsigned long capacity_ = 0;
    std::size_t size_ = 0;
};
