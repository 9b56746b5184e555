// CPU cost of the camera feed with a 480 × 800 device screen (the simulated device's home screen):
// one pass of the camera thread (render and publish), the thread itself running for real at five
// pictures a second, and orvanta-vcam (one frame, and the program running for three seconds).
// The "core_percent" counters are CPU time per second of feed as a share of one core.

#include "platform/camera_block.h"
#include "sim/device_screen.h"
#include "vcam/camera_stream.h"
#include "view/camera_feed.h"
#include "view/camera_picture.h"

#include <QDateTime>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

const QString kBlock = QStringLiteral("/orvanta_bench_camera_") + QString::number(getpid());

ScreenPixels HomeScreen()
{
    DeviceScreen screen(480, 800);
    ScreenContent content;
    content.now = QDateTime::currentDateTime();
    screen.Render(content);
    return ScreenPixels::FromQImage(screen.Picture().View());
}

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU time per iteration × five pictures a second, in percent of one core.
benchmark::Counter FeedShare()
{
    const double picturesPerSecond = 1000.0 / CameraFeed::kPictureIntervalMs;
    return benchmark::Counter(1.0 / (picturesPerSecond * 100.0),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The bench's own camera block; false, with the benchmark skipped, when it cannot be made.
bool CreateBlock(CameraBlock& block, benchmark::State& state)
{
    QString failure;
    if (block.Create(kBlock, failure)) {
        return true;
    }
    state.SkipWithError(qPrintable(failure));
    return false;
}

void BM_CameraPass(benchmark::State& state)
{
    const ScreenPixels screen = HomeScreen();
    QImage overlay(560, 900, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    const bool withDraw = state.range(1) != 0;
    CameraBlock block;
    if (!CreateBlock(block, state)) {
        return;
    }
    Image24 picture;
    for (auto _ : state) {
        RenderCameraPicture(picture,
                            {&screen, state.range(0) != 0, withDraw ? &overlay : nullptr, QRect(40, 50, 480, 800)});
        block.Publish(picture);
    }
    block.Remove();
    state.counters["core_percent"] = FeedShare();
}
BENCHMARK(BM_CameraPass)->ArgNames({"stretch", "draw"})->Args({1, 0})->Args({0, 0})->Args({1, 1});

// The thread as it runs in the program: three seconds of feed, its CPU time measured.
void BM_CameraThread(benchmark::State& state)
{
    const ScreenPixels screen = HomeScreen();
    std::mutex renderLock;
    qputenv("ORVANTA_CAMERA_BLOCK", kBlock.toLocal8Bit());
    for (auto _ : state) {
        CameraFeed feed(
            [&](Image24& picture, bool stretch, bool) {
                std::lock_guard lock(renderLock);
                RenderCameraPicture(picture, {&screen, stretch, nullptr, {}});
            },
            [&](const QString& text, bool) { state.SkipWithError(qPrintable(text)); });
        feed.SetOptions({true, false, false});
        const double before = CpuSeconds(RUSAGE_SELF);
        feed.Start();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        feed.Stop();
        const double cpu = CpuSeconds(RUSAGE_SELF) - before;
        state.SetIterationTime(cpu);
        state.counters["core_percent"] = cpu / 3.0 * 100.0;
        feed.Close();
    }
}
BENCHMARK(BM_CameraThread)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VcamFrame(benchmark::State& state)
{
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::vector<uint8_t> block(camera::kPixelBytes, 0x5A);
    std::vector<uint8_t> pixels(camera::kPixelBytes);
    std::vector<uint8_t> frame;
    for (auto _ : state) {
        std::memcpy(pixels.data(), block.data(), pixels.size());
        vcam::BlockToI420(pixels, frame);
        vcam::WriteAll(null, frame);
    }
    close(null);
    state.counters["core_percent"] = FeedShare();
}
BENCHMARK(BM_VcamFrame);

// orvanta-vcam itself for 15 frames (three seconds) against a published feed, output to /dev/null.
void BM_VcamProgram(benchmark::State& state)
{
    CameraBlock block;
    if (!CreateBlock(block, state)) {
        return;
    }
    Image24 picture;
    const ScreenPixels screen = HomeScreen();
    RenderCameraPicture(picture, {&screen, true, nullptr, {}});
    block.Publish(picture);
    const std::string program = ORVANTA_BIN_DIR "/orvanta-vcam";
    setenv("ORVANTA_CAMERA_BLOCK", kBlock.toLocal8Bit().constData(), 1);
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--frames"), const_cast<char*>("15"),
                        nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start orvanta-vcam");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.SetIterationTime(cpu);
        state.counters["core_percent"] = cpu / 3.0 * 100.0;
    }
    block.Remove();
}
BENCHMARK(BM_VcamProgram)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
