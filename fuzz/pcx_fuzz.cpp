// PCX from memory, into both picture types.
#include "platform/image_codecs.h"

#include <cstddef>
#include <cstdint>

// The same bytes go through both decodes, so every input reaches both picture types; the results
// are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::span<const uint8_t> pcx(data, size);
    Image24 flat;
    DecodeImage(pcx, ImageType::Pcx, flat);
    Image32 withAlpha;
    DecodeImage(pcx, ImageType::Pcx, withAlpha);
    return 0;
}
