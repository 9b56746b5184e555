#pragma once
// The camera block as a video stream for Linux video programs: pictures converted to planar
// YUV 4:2:0 (limited range, BT.601), written either as a YUV4MPEG2 stream or to a V4L2 output
// device such as a loopback camera.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vcam {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 240;
inline constexpr int kFramesPerSecond = 5;
// Y plane, then the quarter-size U and V planes.
inline constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 3 / 2;

// The stream header of a YUV4MPEG2 stream of these frames.
std::string Y4mHeader();
inline constexpr char kY4mFrameMarker[] = "FRAME\n";

// Converts the block's pixels (240 rows bottom-up, BGR) to one frame; `frame` gets kFrameBytes.
void BlockToI420(std::span<const uint8_t> pixels, std::vector<uint8_t>& frame);
// A black frame.
void BlackI420(std::vector<uint8_t>& frame);

// A V4L2 output device that takes frames through write(). Open() sets the format; the error text
// says what went wrong.
class V4l2Output {
public:
    V4l2Output() = default;
    ~V4l2Output();
    V4l2Output(const V4l2Output&) = delete;
    V4l2Output& operator=(const V4l2Output&) = delete;

    bool Open(const std::string& path, std::string& error);
    bool Write(std::span<const uint8_t> frame, std::string& error);

private:
    int fd_ = -1;
};

// Writes all bytes; false on an error (errno tells which).
bool WriteAll(int fd, std::span<const uint8_t> bytes);

}  // namespace vcam
