// JPEG from memory, and the screen-stream path; the data's length chooses where the region
// lands and in which rotation, so the data itself stays a plain JPEG.
#include "platform/image_codecs.h"
#include "platform/jpeg_stream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static JpegRegionDecoder decoder;
    static ScreenPixels portrait(480, 800);
    static ScreenPixels landscape(800, 480);
    const std::span<const uint8_t> jpeg(data, size);
    Image24 image;
    DecodeImage(jpeg, ImageType::Jpeg, image);
    const int rotation = static_cast<int>(size % 3);
    decoder.DecodeInto(jpeg, rotation == 0 ? portrait : landscape, static_cast<int64_t>(size / 3 % 480),
                       static_cast<int64_t>(size / 7 % 800), rotation);
    return 0;
}
