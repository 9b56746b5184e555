// PNG from memory, read with and without an alpha channel.
#include "platform/image_codecs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::span<const uint8_t> png(data, size);
    Image32 withAlpha;
    DecodeImage(png, ImageType::Png, withAlpha);
    Image24 flat;
    DecodeImage(png, ImageType::Png, flat);
    return 0;
}
