#pragma once
// The camera block: a named POSIX shared-memory object through which the live device screen is
// handed to other programs as a 320 × 240 camera picture.
//
// Layout (230416 bytes, header words little-endian):
//   0  width 320      4  height 240      8  bytes per pixel 3
//   12 valid: 1 while a current picture is in the block, 0 when the feed is off or no device is
//      connected
//   16 240 rows of 960 bytes, bottom row first, each pixel blue, green, red
// The writer holds an exclusive flock on the block for as long as it has it mapped, so a writer
// that died (even by SIGKILL) leaves the lock free: a reader trusts valid only while the lock is
// held, and a new writer clears a stale valid before anything else. There is no event: a reader
// checks the header, reads valid, then copies the pixels.
//
// The block shows the user's device screen, so it is created with mode 0600, is never opened
// through a symbolic link, and a block of that name owned by another user is neither written nor
// read.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

class Image24;

namespace camera {
inline constexpr uint32_t kWidth = 320;
inline constexpr uint32_t kHeight = 240;
inline constexpr uint32_t kBytesPerPixel = 3;
inline constexpr std::size_t kWidthOffset = 0;
inline constexpr std::size_t kHeightOffset = 4;
inline constexpr std::size_t kBytesPerPixelOffset = 8;
inline constexpr std::size_t kValidOffset = 12;
inline constexpr std::size_t kPixelsOffset = 16;
inline constexpr std::size_t kPixelBytes = std::size_t{kWidth} * kHeight * kBytesPerPixel;
inline constexpr std::size_t kBlockBytes = kPixelsOffset + kPixelBytes;
static_assert(kPixelBytes == 230400 && kBlockBytes == 230416);
static_assert(kWidth * kBytesPerPixel % 4 == 0, "rows carry no padding");

// The block's name: "/Orvanta_VirtualCam", unless the environment variable
// ORVANTA_CAMERA_BLOCK names another one (tests use it so that runs never share a block).
QString BlockName();
}  // namespace camera

// The writing side, used by the program that publishes the feed.
class CameraBlock {
public:
    CameraBlock() = default;
    ~CameraBlock();  // unmaps; the name stays until Remove()
    CameraBlock(const CameraBlock&) = delete;
    CameraBlock& operator=(const CameraBlock&) = delete;

    // Creates (or takes over our own earlier) block of that name, takes the writer's lock and
    // maps it for writing. On failure nothing is mapped and `failure` gets the text for the user.
    bool Create(const QString& name, QString& failure);
    // Whether the last Create() failed because another program (or another user) holds the block.
    bool HeldElsewhere() const { return heldElsewhere_; }
    // Marks the picture of an existing block invalid when no writer holds it (one that crashed
    // left it valid). Nothing when there is no such block of ours.
    static void ClearStale(const QString& name);
    bool IsMapped() const { return data_ != nullptr; }
    QString Name() const { return name_; }

    // Writes the header and the picture (320 × 240) and then marks it valid.
    void Publish(const Image24& picture);
    // Sets valid to 0, leaving the pixels as they are. Nothing when not mapped.
    void ClearValid();
    // Unmaps, removes the name and gives up the lock; false when the unmapping failed.
    bool Remove();

private:
    uint8_t* data_ = nullptr;
    int fd_ = -1;  // open for the lock while mapped
    QString name_;
    bool heldElsewhere_ = false;
};

// The reading side: maps an existing block read-only and checks it before trusting it.
class CameraBlockReader {
public:
    CameraBlockReader() = default;
    ~CameraBlockReader();
    CameraBlockReader(const CameraBlockReader&) = delete;
    CameraBlockReader& operator=(const CameraBlockReader&) = delete;

    // False when there is no such block, it is not ours, too small or its header is not the one
    // described above.
    bool Open(const QString& name);
    void Close();
    bool IsOpen() const { return data_ != nullptr; }
    // Whether the block was removed (or replaced) since it was opened; then Open() it again.
    bool Removed() const;
    bool HeaderValid() const;
    // valid is 1 and a writer holds the block.
    bool PictureValid() const;
    // 230400 bytes, bottom row first, BGR.
    std::span<const uint8_t> Pixels() const;

private:
    const uint8_t* data_ = nullptr;
    int fd_ = -1;
};
