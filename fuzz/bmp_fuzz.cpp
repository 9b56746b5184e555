// BMP files and the clipboard's packed bitmaps.
#include "platform/image_codecs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    Image32 file;
    DecodeImage(bytes, ImageType::Bmp, file);
    // The same bytes behind the 14-byte file header read as a packed bitmap.
    Image24 packed;
    if (size > 14)
        FromPackedDib(bytes.subspan(14), packed);
    return 0;
}
