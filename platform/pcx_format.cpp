// ZSoft PCX: a 128-byte header, run-length coded scan lines (each line holds its colour planes
// one after another), and for 8-bit paletted pictures a 256-colour palette at the end of the
// file behind the marker byte 12.

#include "platform/image_formats.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteSize = 768;
constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kPaletteMarker = 12;
// A byte with both top bits set is a count, and its low six bits give the run length. A run
// therefore holds at most 63 bytes.
constexpr uint8_t kRunFlag = 0xC0;
constexpr int kLongestRun = 63;

uint16_t ReadU16(std::span<const uint8_t> d, std::size_t at)
{
    // PCX header fields are little-endian: bytes 0x80 0x02 read as 640.
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

void PutU16(uint8_t* at, int v)
{
    at[0] = static_cast<uint8_t>(v & 0xFF);
    at[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// Appends one plane line: runs of equal bytes, and single bytes that could be taken for a run
// count, become count-value pairs.
void AppendRunLength(QByteArray& out, const uint8_t* line, int length)
{
    for (int i = 0; i < length;) {
        const uint8_t value = line[i];
        int run = 1;
        while (i + run < length && run < kLongestRun && line[i + run] == value)
            ++run;
        // A lone byte of 0xC0 or above would be read as a count, so it is written as count 1 plus
        // the value. For example, a single 0xC5 becomes C1 C5, while a single 0x41 stays 41.
        if (run > 1 || value >= kRunFlag)
            out.append(static_cast<char>(kRunFlag | run));
        out.append(static_cast<char>(value));
        i += run;
    }
}

}  // namespace

bool DecodePcx(std::span<const uint8_t> data, ImageBuffer& image)
{
    // Byte 2 is the encoding: 0 stores bytes as they are and 1 is run-length coding. Any other
    // value is refused.
    if (data.size() < kHeaderSize || data[0] != kManufacturer || data[2] > 1)
        return false;
    const bool runLength = data[2] == 1;
    const int bitsPerPixel = data[3];
    const int xMin = ReadU16(data, 4);
    const int yMin = ReadU16(data, 6);
    const int xMax = ReadU16(data, 8);
    const int yMax = ReadU16(data, 10);
    const int planes = data[65];
    const std::size_t bytesPerLine = ReadU16(data, 66);
    // The bounds are inclusive: xMin 0 and xMax 639 give a width of 640. Reversed bounds give a
    // width below 1, which is refused below.
    const int width = xMax - xMin + 1;
    const int height = yMax - yMin + 1;
    const bool paletted = bitsPerPixel == 8 && planes == 1;
    const bool trueColour = bitsPerPixel == 8 && (planes == 3 || planes == 4);
    if (!paletted && !trueColour)
        return false;
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        return false;
    // Each plane line must hold the whole width. Extra padding bytes are decoded but never shown.
    if (bytesPerLine < static_cast<std::size_t>(width))
        return false;

    std::span<const uint8_t> body = data.subspan(kHeaderSize);
    const uint8_t* palette = nullptr;
    if (paletted) {
        // The palette is the last 768 bytes, behind the marker byte. Both are cut off the body so
        // the pixel decoder never reads them.
        if (body.size() < kPaletteSize + 1 || body[body.size() - kPaletteSize - 1] != kPaletteMarker) {
            return false;
        }
        palette = body.data() + body.size() - kPaletteSize;
        body = body.first(body.size() - kPaletteSize - 1);
    }
    // Every coded byte yields at most 63 pixels bytes; refuse before allocating what the data
    // cannot fill.
    const std::size_t lineBytes = bytesPerLine * static_cast<std::size_t>(planes);
    const std::size_t totalBytes = lineBytes * static_cast<std::size_t>(height);
    // With run-length coding, each pair of coded bytes yields at most 63 bytes and an odd last
    // byte yields one. For example, 1001 body bytes can fill at most 500 × 63 + 1 = 31501 bytes.
    const std::size_t mostDecodable =
        runLength ? body.size() / 2 * kLongestRun + body.size() % 2 : body.size();
    if (totalBytes > mostDecodable)
        return false;
    if (!image.Allocate(width, height))
        return false;

    const int channels = image.BytesPerPixel();
    // One scan line with all planes one after another, each bytesPerLine long.
    std::vector<uint8_t> line(lineBytes);
    std::size_t in = 0;
    // A run may go on from one line into the next; the leftover carries over.
    int pendingCount = 0;
    uint8_t pendingValue = 0;
    for (int y = 0; y < height; ++y) {
        for (std::size_t out = 0; out < lineBytes;) {
            if (pendingCount == 0) {
                // Data that ends before the picture is filled fails the decode, though the rows
                // already stored stay in image.
                if (in >= body.size())
                    return false;
                const uint8_t code = body[in++];
                if (runLength && code >= kRunFlag) {
                    if (in >= body.size())
                        return false;
                    // Code 0xC0 sets a count of zero, so the next pass reads another code and the
                    // run adds nothing.
                    pendingCount = code & ~kRunFlag;
                    pendingValue = body[in++];
                } else {
                    pendingCount = 1;
                    pendingValue = code;
                }
                // The next pass either reads a new code or copies the pending run.
                continue;
            }
            const std::size_t take =
                std::min<std::size_t>(static_cast<std::size_t>(pendingCount), lineBytes - out);
            std::memset(line.data() + out, pendingValue, take);
            out += take;
            pendingCount -= static_cast<int>(take);
        }
        uint8_t* d = image.Row(y);
        for (int x = 0; x < width; ++x, d += channels) {
            if (paletted) {
                // The index is one byte, so 3 × 255 + 2 = 767 stays inside the 768-byte palette.
                const uint8_t* c = palette + 3 * line[static_cast<std::size_t>(x)];
                StorePixel(d, channels, c[0], c[1], c[2], 255);
            } else {
                const auto at = static_cast<std::size_t>(x);
                // The planes are red, green, blue and, with four planes, alpha. Pixel x of plane p
                // sits at x + p × bytesPerLine.
                const uint8_t alpha = planes == 4 ? line[at + 3 * bytesPerLine] : 255;
                StorePixel(d, channels, line[at], line[at + bytesPerLine], line[at + 2 * bytesPerLine],
                           alpha);
            }
        }
    }
    return true;
}

bool EncodePcx(const Image24& image, QByteArray& out)
{
    // The header stores the size in 16-bit fields.
    if (image.IsNull() || image.Width() > 65535 || image.Height() > 65535)
        return false;
    const int width = image.Width();
    // This rounds the line length up to an even count: a width of 5 gives 6 and a width of 6 stays
    // 6. The pad byte is the zero the plane buffer starts with, because the loop below never
    // writes it.
    const int bytesPerLine = (width + 1) & ~1;  // even, as the format asks
    uint8_t header[kHeaderSize] = {};
    header[0] = kManufacturer;
    header[1] = 5;  // version 3.0 with 24-bit support
    header[2] = 1;  // run-length coding
    header[3] = 8;
    // xMin and yMin stay zero from the header's initialisation, so the inclusive maxima are the
    // size minus one.
    PutU16(header + 8, width - 1);
    PutU16(header + 10, image.Height() - 1);
    // These are the horizontal and vertical resolution fields.
    PutU16(header + 12, 96);
    PutU16(header + 14, 96);
    // Three planes, with no palette at the end of the file, which is the true-colour case
    // DecodePcx accepts.
    header[65] = 3;
    PutU16(header + 66, bytesPerLine);
    PutU16(header + 68, 1);  // colour palette info
    out.clear();
    out.append(reinterpret_cast<const char*>(header), kHeaderSize);
    std::vector<uint8_t> plane(static_cast<std::size_t>(bytesPerLine), 0);
    for (int y = 0; y < image.Height(); ++y) {
        const uint8_t* s = image.Row(y);
        for (int c = 0; c < 3; ++c) {
            for (int x = 0; x < width; ++x)
                plane[static_cast<std::size_t>(x)] = s[3 * x + c];
            // Each row writes its red, green and blue plane lines in that order. Runs never cross
            // from one plane line into the next.
            AppendRunLength(out, plane.data(), bytesPerLine);
        }
    }
    return true;
}
