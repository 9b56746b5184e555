// Windows bitmaps: the BMP file (a 14-byte file header in front of a packed DIB) and the packed
// device-independent bitmap itself (info header, masks, colour table, pixel rows).

#include "platform/image_codecs.h"
#include "platform/image_formats.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// Fourteen bytes: "BM", the file's total size, four reserved bytes and the offset of the pixels
// from the file's start, as EncodeBmp writes them.
constexpr std::size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// The 12-byte core header holds a 16-bit unsigned width and height and 3-byte colour-table
// entries; every longer header accepted here starts with the 40-byte layout.
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;
// 96 pixels per inch, the resolution snapshots are printed at.
constexpr int32_t kPixelsPerMetre = 3780;

// Little-endian; the caller must have checked that at + 1 lies inside d.
uint16_t ReadU16(std::span<const uint8_t> d, std::size_t at)
{
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

uint32_t ReadU32(std::span<const uint8_t> d, std::size_t at)
{
    return static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
           (static_cast<uint32_t>(d[at + 2]) << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

void AppendU16(QByteArray& out, uint32_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

void AppendU32(QByteArray& out, uint32_t v)
{
    AppendU16(out, v & 0xFFFF);
    AppendU16(out, v >> 16);
}

// Rows are padded to a multiple of 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
// bytes, 9 of pixels and 3 of padding, and width 10 at 1 bit gives 4.
std::size_t RowBytes(int width, int bitCount)
{
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32) * 4;
}

// One channel described by a bit mask, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint64_t maximum = 0;

    // shift is the position of the mask's lowest set bit and maximum the largest value its bits
    // can hold: 0x7C00 gives shift 10 and maximum 31. maximum is 64-bit so that a full 32-bit
    // mask, giving 2^32 − 1, does not overflow.
    explicit Channel(uint32_t m) : mask(m)
    {
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        maximum = (uint64_t{1} << std::popcount(m >> shift)) - 1;
    }
    // Scales with rounding to 0..255: with maximum 31, a value of 16 gives (16·255 + 15) / 31 =
    // 132 and 31 gives 255. A zero mask returns absent, and the clamp keeps a mask with gaps in it
    // from going past 255.
    uint8_t from(uint32_t pixel, uint8_t absent) const
    {
        if (mask == 0)
            return absent;
        const uint64_t value = std::min<uint64_t>((pixel & mask) >> shift, maximum);
        return static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);
    }
};

// Filled by ReadDibLayout and used by DecodeDibPixels; masks stay zero for palette and 24-bit
// pixels, and a mask left zero yields that channel's default.
struct DibLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    uint32_t masks[4] = {0, 0, 0, 0};                   // red, green, blue, alpha
    std::array<std::array<uint8_t, 3>, 256> palette{};  // r, g, b
    std::size_t paletteSize = 0;
    std::size_t tableEnd = 0;  // offset of the first byte after header, masks and colour table
};

// Reads the info header at the start of `dib`; false for anything not supported or not
// contained in the data.
bool ReadDibLayout(std::span<const uint8_t> dib, DibLayout& layout)
{
    // The first four bytes give the header size, which picks the layout read below.
    if (dib.size() < 4)
        return false;
    const uint32_t headerSize = ReadU32(dib, 0);
    // Sizes other than 12 must be at least 40, so every field read below, up to offset 36, lies
    // inside the checked header.
    if ((headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) || headerSize > dib.size()) {
        return false;
    }
    int64_t width = 0;
    int64_t height = 0;
    uint32_t compression = kBiRgb;
    uint32_t coloursUsed = 0;
    std::size_t paletteEntryBytes = 4;
    if (headerSize == kCoreHeaderSize) {
        width = ReadU16(dib, 4);
        height = ReadU16(dib, 6);
        layout.bitCount = ReadU16(dib, 10);
        paletteEntryBytes = 3;
    } else {
        // Sign-extended into 64 bits, so a negative height marks top-down rows and negating even
        // the most negative 32-bit value cannot overflow.
        width = static_cast<int32_t>(ReadU32(dib, 4));
        height = static_cast<int32_t>(ReadU32(dib, 8));
        layout.bitCount = ReadU16(dib, 14);
        compression = ReadU32(dib, 16);
        coloursUsed = ReadU32(dib, 32);
    }
    layout.topDown = height < 0;
    if (height < 0)
        height = -height;
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        return false;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);

    std::size_t offset = headerSize;
    const int bits = layout.bitCount;
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
        if (bits != 16 && bits != 32)
            return false;
        const std::size_t maskCount = compression == kBiAlphaBitfields ? 4 : 3;
        // Version 3 and later headers hold the masks themselves; the plain info header is followed
        // by them.
        const std::size_t maskAt =
            headerSize >= kInfoHeaderSize + 4 * maskCount ? kInfoHeaderSize : headerSize;
        if (maskAt + 4 * maskCount > dib.size())
            return false;
        for (std::size_t i = 0; i < maskCount; ++i)
            layout.masks[i] = ReadU32(dib, maskAt + 4 * i);
        // A header of 56 bytes or more also carries an alpha mask at offset 52, which is used even
        // with compression 3.
        if (headerSize >= kInfoHeaderSize + 16)
            layout.masks[3] = ReadU32(dib, kInfoHeaderSize + 12);
        if (maskAt == headerSize)
            offset += 4 * maskCount;
    } else if (compression != kBiRgb) {
        return false;
    } else if (bits == 16) {
        layout.masks[0] = 0x7C00;
        layout.masks[1] = 0x03E0;
        layout.masks[2] = 0x001F;
    } else if (bits == 32) {
        layout.masks[0] = 0x00FF0000;
        layout.masks[1] = 0x0000FF00;
        layout.masks[2] = 0x000000FF;
    } else if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
        return false;
    }

    if (bits <= 8) {
        const std::size_t full = std::size_t{1} << bits;
        // Zero or an oversized count means the full table: an 8-bit bitmap with coloursUsed 16
        // reads 16 entries, 64 bytes, and one with 0 reads 256.
        layout.paletteSize = coloursUsed == 0 || coloursUsed > full ? full : coloursUsed;
        if (offset + layout.paletteSize * paletteEntryBytes > dib.size())
            return false;
        for (std::size_t i = 0; i < layout.paletteSize; ++i) {
            const uint8_t* e = dib.data() + offset + i * paletteEntryBytes;
            // Entries are stored blue, green, red.
            layout.palette[i] = {e[2], e[1], e[0]};
        }
        offset += layout.paletteSize * paletteEntryBytes;
    } else if (headerSize != kCoreHeaderSize && coloursUsed != 0 && coloursUsed <= 256) {
        // A colour table may precede the pixels of a true-colour bitmap; it is only skipped.
        offset += coloursUsed * 4;
    }
    // A skipped true-colour table is not checked against the data here; DecodeDib compares
    // tableEnd with the size.
    layout.tableEnd = offset;
    return true;
}

bool DecodeDibPixels(const DibLayout& layout, std::span<const uint8_t> pixels, ImageBuffer& image)
{
    const std::size_t rowBytes = RowBytes(layout.width, layout.bitCount);
    // All height rows, padding included, must be present after the table or the pixel offset.
    if (rowBytes * static_cast<std::size_t>(layout.height) > pixels.size())
        return false;
    if (!image.Allocate(layout.width, layout.height))
        return false;
    const int channels = image.BytesPerPixel();
    const Channel red(layout.masks[0]);
    const Channel green(layout.masks[1]);
    const Channel blue(layout.masks[2]);
    const Channel alpha(layout.masks[3]);
    const int bits = layout.bitCount;
    for (int y = 0; y < layout.height; ++y) {
        const uint8_t* s = pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        // Row y of the data goes to image row y for a top-down bitmap and to RowBottomUp(y)
        // otherwise.
        uint8_t* d = layout.topDown ? image.Row(y) : image.RowBottomUp(y);
        for (int x = 0; x < layout.width; ++x, d += channels) {
            if (bits <= 8) {
                const int perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 2 and x = 3 share
                // byte 1, with shifts 4 and 0.
                const int shift = 8 - bits * (x % perByte + 1);
                const auto index = static_cast<std::size_t>((s[x / perByte] >> shift) & ((1 << bits) - 1));
                // An index past the table falls back to entry 0.
                const auto& c = index < layout.paletteSize ? layout.palette[index] : layout.palette[0];
                StorePixel(d, channels, c[0], c[1], c[2], 255);
            } else if (bits == 24) {
                const uint8_t* p = s + 3 * x;
                StorePixel(d, channels, p[2], p[1], p[0], 255);
            } else {
                // 16- and 32-bit pixels go through the masks; a missing colour mask gives 0 and a
                // missing alpha mask 255.
                const uint8_t* p = s + (bits / 8) * x;
                const uint32_t value =
                    bits == 16 ? static_cast<uint32_t>(p[0] | (p[1] << 8)) : ReadU32({p, 4}, 0);
                StorePixel(d, channels, red.from(value, 0), green.from(value, 0), blue.from(value, 0),
                           alpha.from(value, 255));
            }
        }
    }
    return true;
}

// 40 bytes: a positive height (rows bottom-up), one plane, 24 bits, no compression, the pixel
// size, 96 dpi both ways, and zero for colours used and important.
void AppendInfoHeader(QByteArray& out, const Image24& image)
{
    AppendU32(out, kInfoHeaderSize);
    AppendU32(out, static_cast<uint32_t>(image.Width()));
    AppendU32(out, static_cast<uint32_t>(image.Height()));  // positive: rows bottom-up
    AppendU16(out, 1);
    AppendU16(out, 24);
    AppendU32(out, kBiRgb);
    AppendU32(out, static_cast<uint32_t>(DibPixelBytes(image)));
    AppendU32(out, kPixelsPerMetre);
    AppendU32(out, kPixelsPerMetre);
    AppendU32(out, 0);
    AppendU32(out, 0);
}

// Grows out by the pixel size and lets WriteDibPixels fill that tail in place.
void AppendDibPixels(QByteArray& out, const Image24& image)
{
    const auto at = static_cast<std::size_t>(out.size());
    out.resize(static_cast<qsizetype>(at + DibPixelBytes(image)));
    WriteDibPixels(image, {reinterpret_cast<uint8_t*>(out.data()) + at, DibPixelBytes(image)});
}

}  // namespace

bool DecodeDib(std::span<const uint8_t> dib, ImageBuffer& image)
{
    DibLayout layout;
    if (!ReadDibLayout(dib, layout) || layout.tableEnd > dib.size())
        return false;
    // In a packed DIB the pixels follow the header and tables directly.
    return DecodeDibPixels(layout, dib.subspan(layout.tableEnd), image);
}

bool DecodeBmp(std::span<const uint8_t> data, ImageBuffer& image)
{
    if (data.size() < kFileHeaderSize || data[0] != 'B' || data[1] != 'M')
        return false;
    // The pixel offset counts from the file's start, so the pixels are taken from data rather than
    // from the DIB.
    const uint32_t pixelOffset = ReadU32(data, 10);
    const std::span<const uint8_t> dib = data.subspan(kFileHeaderSize);
    DibLayout layout;
    if (!ReadDibLayout(dib, layout))
        return false;
    // Whether enough rows follow this offset is left to the row-size check in DecodeDibPixels.
    if (pixelOffset > data.size())
        return false;
    return DecodeDibPixels(layout, data.subspan(pixelOffset), image);
}

bool EncodeBmp(const Image24& image, QByteArray& out)
{
    if (image.IsNull())
        return false;
    // Pixels start at 14 + 40 = 54; the size field holds 54 plus the padded pixel bytes, and the
    // reserved word is 0.
    const auto pixelOffset = static_cast<uint32_t>(kFileHeaderSize + kInfoHeaderSize);
    out.clear();
    out.reserve(static_cast<qsizetype>(pixelOffset + DibPixelBytes(image)));
    out.append("BM");
    AppendU32(out, static_cast<uint32_t>(pixelOffset + DibPixelBytes(image)));
    AppendU32(out, 0);
    AppendU32(out, pixelOffset);
    AppendInfoHeader(out, image);
    AppendDibPixels(out, image);
    return true;
}

QByteArray ToPackedDib(const Image24& image)
{
    QByteArray out;
    if (image.IsNull())
        return out;
    out.reserve(static_cast<qsizetype>(kInfoHeaderSize + DibPixelBytes(image)));
    AppendInfoHeader(out, image);
    AppendDibPixels(out, image);
    return out;
}

bool FromPackedDib(std::span<const uint8_t> dib, Image24& image)
{
    return DecodeDib(dib, image);
}

std::size_t DibPixelBytes(const Image24& image)
{
    return RowBytes(image.Width(), 24) * static_cast<std::size_t>(image.Height());
}

bool WriteDibPixels(const Image24& image, std::span<uint8_t> out)
{
    // out must hold every padded row; a null image or a short span writes nothing.
    if (image.IsNull() || out.size() < DibPixelBytes(image))
        return false;
    const std::size_t rowBytes = RowBytes(image.Width(), 24);
    for (int y = 0; y < image.Height(); ++y) {
        // Output row y is the image's y-th row from the bottom, and each pixel's three bytes are
        // reversed because DIB rows hold blue first.
        const uint8_t* s = image.RowBottomUp(y);
        uint8_t* d = out.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < image.Width(); ++x, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
        // d now points just past the row's pixels; the padding is zeroed, 3 bytes for width 3 and
        // none for the camera's 320.
        std::memset(d, 0, rowBytes - static_cast<std::size_t>(image.Width()) * 3);
    }
    return true;
}
