// orvanta-vcam: hands Orvanta's camera feed to ordinary Linux video programs.
//
//   orvanta-vcam | ffplay -f yuv4mpegpipe -
//   orvanta-vcam | ffmpeg -f yuv4mpegpipe -i - -f v4l2 /dev/video10
//   orvanta-vcam --device /dev/video10
//
// It reads the camera block five times a second. While the feed is off, no device is connected
// or Orvanta is not running, it sends black pictures, so that a call never shows an old screen.

#include "platform/camera_block.h"
#include "vcam/camera_stream.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void Usage(std::FILE* to)
{
    std::fputs("usage: orvanta-vcam [--device /dev/videoN] [--frames COUNT]\n"
               "\n"
               "Reads Orvanta's camera feed (320 x 240, five pictures a second) and writes it\n"
               "  without --device: as a YUV4MPEG2 stream to standard output, for ffmpeg or ffplay;\n"
               "  with --device:    straight to a v4l2loopback video device, which browsers and\n"
               "                    video-call programs then offer as a camera.\n"
               "Black pictures are sent while the feed is off or no device is connected.\n"
               "--frames stops after COUNT pictures (0, the default: run until ended).\n",
               to);
}

}  // namespace

int main(int argc, char* argv[])
{
    std::string device;
    long frames = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        if (arg == "--device" && i + 1 < argc) {
            device = argv[++i];
        } else if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || frames < 0) {
                Usage(stderr);
                return 2;
            }
        } else {
            Usage(stderr);
            return 2;
        }
    }

    // A reader that goes away (ffplay closed) ends the stream quietly.
    std::signal(SIGPIPE, SIG_IGN);
    vcam::V4l2Output output;
    std::string error;
    if (!device.empty()) {
        if (!output.Open(device, error)) {
            std::fprintf(stderr, "orvanta-vcam: %s\n", error.c_str());
            return 1;
        }
    } else {
        if (isatty(STDOUT_FILENO)) {
            std::fputs("orvanta-vcam: standard output is a terminal; pipe it into ffmpeg or ffplay, or use "
                       "--device\n",
                       stderr);
            return 2;
        }
        const std::string header = vcam::Y4mHeader();
        if (!vcam::WriteAll(STDOUT_FILENO, {reinterpret_cast<const uint8_t*>(header.data()), header.size()})) {
            return 0;
        }
    }

    const QString name = camera::BlockName();
    CameraBlockReader block;
    std::vector<uint8_t> pixels(camera::kPixelBytes);
    std::vector<uint8_t> frame;
    bool toldWaiting = false;
    const auto interval = std::chrono::milliseconds(1000 / vcam::kFramesPerSecond);
    auto next = std::chrono::steady_clock::now();
    for (long sent = 0; frames == 0 || sent < frames; ++sent) {
        if (!block.IsOpen() || block.Removed()) {
            block.Open(name);
        }
        bool picture = false;
        if (block.IsOpen() && block.HeaderValid() && block.PictureValid()) {
            // A snapshot first: Orvanta may be writing the next picture meanwhile.
            const auto source = block.Pixels();
            std::memcpy(pixels.data(), source.data(), source.size());
            picture = true;
        } else if (!block.IsOpen() && !toldWaiting) {
            std::fputs("orvanta-vcam: waiting for Orvanta's camera feed\n", stderr);
            toldWaiting = true;
        }
        if (picture) {
            vcam::BlockToI420(pixels, frame);
        } else {
            vcam::BlackI420(frame);
        }
        if (!device.empty()) {
            if (!output.Write(frame, error)) {
                std::fprintf(stderr, "orvanta-vcam: %s\n", error.c_str());
                return 1;
            }
        } else if (!vcam::WriteAll(STDOUT_FILENO, {reinterpret_cast<const uint8_t*>(vcam::kY4mFrameMarker),
                                                   std::strlen(vcam::kY4mFrameMarker)}) ||
                   !vcam::WriteAll(STDOUT_FILENO, frame)) {
            return 0;
        }
        next += interval;
        std::this_thread::sleep_until(next);
    }
    return 0;
}
