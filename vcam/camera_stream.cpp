/*
 * Turns the camera block's 320 × 240 bottom-up BGR pictures into planar I420 frames and delivers
 * them. BlockToI420 averages each 2 × 2 pixel block into one U and one V sample, BlackI420 stands
 * in when there is no usable picture, and both resize the caller's frame to kFrameBytes. Frames go
 * either through WriteAll into a YUV4MPEG2 stream that starts with Y4mHeader, or through
 * V4l2Output, whose Open must succeed, setting the device format, before Write is called.
 */
#include "vcam/camera_stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vcam {

namespace {

// 76800 luma bytes; each chroma plane is a quarter of that, 19200, so one frame is 115200 bytes.
constexpr std::size_t kLumaBytes = std::size_t{kWidth} * kHeight;
constexpr std::size_t kChromaBytes = kLumaBytes / 4;

// BT.601, limited range, in 8-bit fixed point.
uint8_t Luma(int r, int g, int b)
{
    // The +128 rounds the shift: white (255, 255, 255) gives (56100 + 128) >> 8 = 219, plus 16 is
    // 235, and black gives 16.
    return static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

uint8_t ChromaU(int r, int g, int b)
{
    // The weights sum to zero, so any grey yields ((0 + 128) >> 8) + 128 = 128, neutral chroma;
    // ChromaV below behaves the same.
    return static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
}

uint8_t ChromaV(int r, int g, int b)
{
    return static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

// strerror reads errno when this is called, so callers use it straight after the failing call,
// before anything else can change errno.
std::string ErrnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

}  // namespace

std::string Y4mHeader()
{
    // With the constants this gives "YUV4MPEG2 W320 H240 F5:1 Ip A1:1 C420jpeg": progressive
    // frames, square pixels and 4:2:0 chroma.
    return "YUV4MPEG2 W" + std::to_string(kWidth) + " H" + std::to_string(kHeight) + " F" +
           std::to_string(kFramesPerSecond) + ":1 Ip A1:1 C420jpeg\n";
}

void BlockToI420(std::span<const uint8_t> pixels, std::vector<uint8_t>& frame)
{
    frame.resize(kFrameBytes);
    // A block shorter than one full 320 × 240 × 3 picture yields a black frame rather than reading
    // past its end.
    if (pixels.size() < kLumaBytes * 3) {
        BlackI420(frame);
        return;
    }
    uint8_t* yPlane = frame.data();
    uint8_t* uPlane = yPlane + kLumaBytes;
    uint8_t* vPlane = uPlane + kChromaBytes;
    constexpr std::size_t rowBytes = std::size_t{kWidth} * 3;
    // Output rows top-down, two at a time so that each chroma sample averages a 2 × 2 block.
    for (int y = 0; y < kHeight; y += 2) {
        // Source rows run bottom-up, so output row 0 starts at source row 239, and `lower`, one
        // source row earlier in memory, becomes output row 1 (source row 238).
        const uint8_t* upper = pixels.data() + static_cast<std::size_t>(kHeight - 1 - y) * rowBytes;
        const uint8_t* lower = upper - rowBytes;
        uint8_t* yUpper = yPlane + static_cast<std::size_t>(y) * kWidth;
        uint8_t* yLower = yUpper + kWidth;
        uint8_t* u = uPlane + static_cast<std::size_t>(y / 2) * (kWidth / 2);
        uint8_t* v = vPlane + static_cast<std::size_t>(y / 2) * (kWidth / 2);
        for (int x = 0; x < kWidth; x += 2) {
            int r = 0;
            int g = 0;
            int b = 0;
            // Each pixel is stored B, G, R; the four sums feed one chroma pair, and (sum + 2) / 4
            // rounds the average, so a sum of 10 gives 3 rather than 2.
            for (const uint8_t* p : {upper + 3 * x, upper + 3 * x + 3, lower + 3 * x, lower + 3 * x + 3}) {
                b += p[0];
                g += p[1];
                r += p[2];
            }
            yUpper[x] = Luma(upper[3 * x + 2], upper[3 * x + 1], upper[3 * x]);
            yUpper[x + 1] = Luma(upper[3 * x + 5], upper[3 * x + 4], upper[3 * x + 3]);
            yLower[x] = Luma(lower[3 * x + 2], lower[3 * x + 1], lower[3 * x]);
            yLower[x + 1] = Luma(lower[3 * x + 5], lower[3 * x + 4], lower[3 * x + 3]);
            u[x / 2] = ChromaU((r + 2) / 4, (g + 2) / 4, (b + 2) / 4);
            v[x / 2] = ChromaV((r + 2) / 4, (g + 2) / 4, (b + 2) / 4);
        }
    }
}

void BlackI420(std::vector<uint8_t>& frame)
{
    frame.resize(kFrameBytes);
    // 16 and 128 are limited-range black with neutral chroma; both chroma planes follow the luma
    // plane, hence one fill of 2 × kChromaBytes.
    std::memset(frame.data(), 16, kLumaBytes);
    std::memset(frame.data() + kLumaBytes, 128, 2 * kChromaBytes);
}

bool WriteAll(int fd, std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        // write may take fewer bytes than asked; the loop advances past what it took, retries
        // after a signal interruption, and stops at the first other error with errno left set.
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

V4l2Output::~V4l2Output()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool V4l2Output::Open(const std::string& path, std::string& error)
{
    fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        error = ErrnoText(path);
        return false;
    }
    v4l2_capability caps{};
    if (ioctl(fd_, VIDIOC_QUERYCAP, &caps) != 0) {
        error = ErrnoText(path + " is not a video device");
        return false;
    }
    // Drivers that report per-device capabilities are judged by those, otherwise by the whole
    // driver's; the device must accept both video output and plain write().
    const uint32_t offered = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
    if ((offered & V4L2_CAP_VIDEO_OUTPUT) == 0 || (offered & V4L2_CAP_READWRITE) == 0) {
        error = path + " takes no video written to it (a v4l2loopback device does)";
        return false;
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    format.fmt.pix.width = kWidth;
    format.fmt.pix.height = kHeight;
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUV420;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    format.fmt.pix.bytesperline = kWidth;
    format.fmt.pix.sizeimage = static_cast<uint32_t>(kFrameBytes);
    format.fmt.pix.colorspace = V4L2_COLORSPACE_SMPTE170M;
    // VIDIOC_S_FMT may adjust the requested format instead of failing, so the returned fields are
    // compared below; a device already streaming another size or format answers with its own.
    if (ioctl(fd_, VIDIOC_S_FMT, &format) != 0) {
        error = ErrnoText(path + ": the 320 x 240 YUV 4:2:0 format was refused");
        return false;
    }
    if (format.fmt.pix.width != kWidth || format.fmt.pix.height != kHeight ||
        format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUV420) {
        error = path + " is already in use with another picture format";
        return false;
    }
    return true;
}

bool V4l2Output::Write(std::span<const uint8_t> frame, std::string& error)
{
    // The frame is expected to be one whole kFrameBytes buffer as set in Open; WriteAll keeps
    // writing until all of it is taken.
    if (!WriteAll(fd_, frame)) {
        error = ErrnoText("writing to the video device");
        return false;
    }
    return true;
}

}  // namespace vcam
