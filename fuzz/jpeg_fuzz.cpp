// JPEG from memory, and the screen-stream path: the first bytes choose where a region lands.
#include "platform/image_codecs.h"
#include "platform/jpeg_stream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static JpegRegionDecoder decoder;
  static Image24 screen(480, 800);
  if (size < 4) return 0;
  const std::span<const uint8_t> jpeg(data + 4, size - 4);
  Image24 image;
  DecodeImage(jpeg, ImageType::Jpeg, image);
  decoder.decodeInto(jpeg, screen, data[0] * 4, data[1] * 4, data[2] % 3);
  return 0;
}
