/*
 * Connects files and byte buffers to the per-format coders. A load reads the whole file into
 * memory. The format comes from the caller, or from the data's signature when the caller passes
 * Unknown. The bytes then go to that format's decoder or encoder. Every decode or load that fails
 * resets the picture before returning false. A save encodes into memory first and writes the file
 * only after encoding succeeds.
 */
#include "platform/image_codecs.h"

#include "platform/image_formats.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

// No picture file of ours comes near this; a larger file is refused before it is read.
constexpr qint64 kLargestFile = qint64{256} << 20;

// Views the array's own storage without copying, so the span is valid only while `data` lives
// unchanged; LoadOrReset keeps the array alive until the decode returns.
std::span<const uint8_t> Bytes(const QByteArray& data)
{
    return {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

// The size is checked before reading, and read() is also capped at the limit. An empty file or a
// failed read leaves `data` empty, which also counts as failure.
bool ReadFile(const QString& path, QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestFile)
        return false;
    data = file.read(kLargestFile);
    return !data.isEmpty();
}

// QSaveFile writes to a temporary file and replaces `path` only on commit(). The && chain skips
// commit() after a failed open or a short write, so the existing file is left untouched.
bool WriteFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

// An explicit type is not checked against the content: PNG bytes passed as Bmp go to DecodeBmp.
// Unknown data whose signature matches nothing stays Unknown and returns false.
bool Decode(std::span<const uint8_t> data, ImageType type, ImageBuffer& image)
{
    if (type == ImageType::Unknown)
        type = ImageTypeFromContent(data);
    switch (type) {
    case ImageType::Bmp:
        return DecodeBmp(data, image);
    case ImageType::Jpeg:
        return DecodeJpeg(data, image);
    case ImageType::Png:
        return DecodePng(data, image);
    case ImageType::Pcx:
        return DecodePcx(data, image);
    case ImageType::Unknown:
        break;
    }
    return false;
}

// A failed decode leaves a null picture, never a half-filled one.
template <typename Image>
bool DecodeOrReset(std::span<const uint8_t> data, ImageType type, Image& image)
{
    if (Decode(data, type, image))
        return true;
    image.Reset();
    return false;
}

// Read failures reset too: a missing file, one over the size limit or an empty one. The caller
// never keeps a previous picture under a false result.
template <typename Image>
bool LoadOrReset(const QString& path, ImageType type, Image& image)
{
    QByteArray data;
    if (ReadFile(path, data))
        return DecodeOrReset(Bytes(data), type, image);
    image.Reset();
    return false;
}

}  // namespace

ImageType ImageTypeFromFileName(const QString& path)
{
    // Only the last three characters count, with or without a dot: "photo.jpeg" gives "PEG" and so
    // Jpeg, "scan.tif" gives "TIF" and so Unknown.
    const QString ending = path.right(3).toUpper();
    if (ending == u"BMP")
        return ImageType::Bmp;
    if (ending == u"JPG" || ending == u"PEG")
        return ImageType::Jpeg;
    if (ending == u"PNG")
        return ImageType::Png;
    if (ending == u"PCX")
        return ImageType::Pcx;
    return ImageType::Unknown;
}

ImageType ImageTypeFromContent(std::span<const uint8_t> data)
{
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Each check first makes sure the data is long enough for its signature, so an empty or very
    // short span falls through to Unknown. The longest signature is tried first.
    if (data.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), data.begin())) {
        return ImageType::Png;
    }
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageType::Jpeg;
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M')
        return ImageType::Bmp;
    if (data.size() >= 3 && data[0] == 0x0A && data[1] <= 5 && data[2] <= 1)
        return ImageType::Pcx;
    return ImageType::Unknown;
}

bool DecodeImage(std::span<const uint8_t> data, ImageType type, Image24& image)
{
    return DecodeOrReset(data, type, image);
}

bool DecodeImage(std::span<const uint8_t> data, ImageType type, Image32& image)
{
    return DecodeOrReset(data, type, image);
}

// Unlike DecodeImage, there is no detection here: the bytes go to the JPEG decoder whatever they
// hold, with the same reset on failure.
bool DecodeJpegScaled(std::span<const uint8_t> data, QSize atLeast, Image24& image)
{
    if (DecodeJpegAtLeast(data, atLeast, image))
        return true;
    image.Reset();
    return false;
}

bool LoadImage(const QString& path, ImageType type, Image24& image)
{
    return LoadOrReset(path, type, image);
}

bool LoadImage(const QString& path, ImageType type, Image32& image)
{
    return LoadOrReset(path, type, image);
}

bool EncodeImage(const Image24& image, ImageType type, QByteArray& out, int jpegQuality)
{
    switch (type) {
    case ImageType::Bmp:
        return EncodeBmp(image, out);
    case ImageType::Jpeg:
        return EncodeJpeg(image, jpegQuality, out);
    case ImageType::Png:
        return EncodePng(image, out);
    case ImageType::Pcx:
        return EncodePcx(image, out);
    case ImageType::Unknown:
        break;
    }
    return false;
}

bool EncodeImage(const Image32& image, ImageType type, QByteArray& out, int jpegQuality)
{
    // Only PNG gets the 4-channel picture; every other type encodes a converted 24-bit copy, so
    // its alpha channel is not written.
    if (type == ImageType::Png)
        return EncodePng(image, out);
    return EncodeImage(image.ToImage24(), type, out, jpegQuality);
}

bool SaveImage(const Image24& image, const QString& path, ImageType type, int jpegQuality)
{
    QByteArray data;
    // The file is touched only after the whole encoding has succeeded in memory.
    return EncodeImage(image, type, data, jpegQuality) && WriteFile(path, data);
}

bool SaveImage(const Image32& image, const QString& path, ImageType type, int jpegQuality)
{
    QByteArray data;
    return EncodeImage(image, type, data, jpegQuality) && WriteFile(path, data);
}
