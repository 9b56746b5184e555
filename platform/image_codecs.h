#pragma once
// Picture files and byte formats of the imaging kit: BMP and PCX by our own code, JPEG through
// TurboJPEG, PNG through libpng; the packed device-independent bitmap of the clipboard and the
// bottom-up BGR rows of the camera block.
//
// Every decoder takes untrusted bytes: a truncated file, a lying header or an absurd size ends
// in a false result and a null image, never in a read out of bounds. Sides above
// kMaxImageSide are refused before any pixel memory is allocated.
//
// Paths: anything QFile opens, so ":/..." names pictures among the program's resources.
//
// Everything here may be called from any thread (the transfer worker, the camera thread);
// nothing is shared between calls.

#include "platform/image.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

enum class ImageType { Unknown, Bmp, Jpeg, Png, Pcx };

// The JPEG quality used when the caller has no setting of its own.
inline constexpr int kDefaultJpegQuality = 75;

// By the last three characters of the name, case-insensitively: "BMP", "JPG" or "PEG", "PNG",
// "PCX"; Unknown otherwise.
ImageType ImageTypeFromFileName(const QString& path);
// By the signature at the start of the data; Unknown when none matches.
ImageType ImageTypeFromContent(std::span<const uint8_t> data);

// Decodes `data` of the given type (Unknown: detected from the content). A picture with alpha
// decoded into an Image24 is composed over white.
bool DecodeImage(std::span<const uint8_t> data, ImageType type, Image24& image);
bool DecodeImage(std::span<const uint8_t> data, ImageType type, Image32& image);
// Reads a file or resource and decodes it as above (Unknown: detected from the content).
bool LoadImage(const QString& path, ImageType type, Image24& image);
bool LoadImage(const QString& path, ImageType type, Image32& image);

// JPEG only: the picture's width and height from its header, without decoding the pixels.
bool ReadJpegSize(std::span<const uint8_t> data, QSize& size);
// JPEG only: decodes at the smallest of the decoder's scaling factors (1/8, 1/4, 3/8, ...) that
// keeps both sides at least `atLeast`, or at full size when no smaller one does. Decoding a large
// photo at a fraction of its size is far cheaper than decoding it whole and shrinking it after.
bool DecodeJpegScaled(std::span<const uint8_t> data, QSize atLeast, Image24& image);

// Encodes to the given type (Unknown fails). `jpegQuality` (1..100, clamped) is used by JPEG
// only. PNG keeps the alpha channel of an Image32; BMP and PCX are written as 24-bit.
bool EncodeImage(const Image24& image, ImageType type, QByteArray& out,
                 int jpegQuality = kDefaultJpegQuality);
bool EncodeImage(const Image32& image, ImageType type, QByteArray& out,
                 int jpegQuality = kDefaultJpegQuality);
// Encodes and writes the file (replacing it); false when encoding or writing fails.
bool SaveImage(const Image24& image, const QString& path, ImageType type,
               int jpegQuality = kDefaultJpegQuality);
bool SaveImage(const Image32& image, const QString& path, ImageType type,
               int jpegQuality = kDefaultJpegQuality);

// Packed device-independent bitmap as the clipboard carries it: a 40-byte BITMAPINFOHEADER
// followed by 24-bit BGR rows, bottom row first, each row padded to a multiple of 4 bytes.
QByteArray ToPackedDib(const Image24& image);
// Reads a packed DIB (header, optional colour table or masks, rows): 1, 4, 8, 16, 24 and
// 32 bits per pixel, bottom-up or top-down, uncompressed or with bit-field masks.
bool FromPackedDib(std::span<const uint8_t> dib, Image24& image);

// The pixel part of a bottom-up 24-bit DIB without header (BGR, bottom row first, rows padded
// to 4 bytes), as the camera block holds it. DibPixelBytes gives the size for a picture;
// WriteDibPixels returns false and writes nothing when `out` is smaller.
std::size_t DibPixelBytes(const Image24& image);
bool WriteDibPixels(const Image24& image, std::span<uint8_t> out);
