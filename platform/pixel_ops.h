#pragma once
// Pixel loops shared by the picture types and the stream decoder (not part of the kit's API).

#include <cstddef>
#include <cstdint>

// Copies a width × height block of `bytesPerPixel`-byte pixels, turned clockwise by `degrees`
// (0, 90, 180 or 270), so that the turned block's top-left corner lands at `dst`.
void CopyTurned(const uint8_t* src, std::ptrdiff_t srcStride, int width, int height,
                int bytesPerPixel, uint8_t* dst, std::ptrdiff_t dstStride, int degrees);

// One channel of `value` with straight alpha laid over `background`.
inline uint8_t ComposeOver(uint8_t value, uint8_t background, uint8_t alpha) {
  return static_cast<uint8_t>((value * alpha + background * (255 - alpha) + 127) / 255);
}
