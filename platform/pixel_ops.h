#pragma once
// Pixel loops shared by the picture types and the stream decoder (not part of the kit's API).

#include <cstddef>
#include <cstdint>

// Copies a width × height block of pixels, turned clockwise by `degrees` (0, 90, 180 or 270),
// so that the turned block's top-left corner lands at `dst`. Pixels are 3 or 4 bytes; from 4 to
// 3 bytes the fourth byte is dropped (a stream decoded as RGBX copies faster than as RGB).
void CopyTurned(const uint8_t* src, std::ptrdiff_t srcStride, int srcBytesPerPixel, int width, int height,
                uint8_t* dst, std::ptrdiff_t dstStride, int dstBytesPerPixel, int degrees);

// One channel of `value` with straight alpha laid over `background`.
inline uint8_t ComposeOver(uint8_t value, uint8_t background, uint8_t alpha)
{
    return static_cast<uint8_t>((value * alpha + background * (255 - alpha) + 127) / 255);
}
