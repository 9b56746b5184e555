// Screen recording: the encoder's CPU time per frame (all its threads) at 240 × 320 and 480 × 800
// in both formats, the UI thread's share per frame (the copy of the view's sources), and the share
// of one core that recording takes at 10 and 30 frames a second of the simulated device's screen
// changing as in its `stream` (eight distinct screens in turn, 480 × 800).

#include "app/settings.h"
#include "platform/video_file.h"
#include "sim/device_screen.h"
#include "support/temp_app_folder.h"
#include "view/orvanta_view.h"
#include "view/screen_recorder.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

const QSize kSizes[] = {{240, 320}, {480, 800}};

// Eight screens of the simulated device, each a second later with another note, as the view holds them.
std::vector<ScreenPixels> StreamScreens(QSize size)
{
    DeviceScreen screen(size.width(), size.height());
    ScreenContent content;
    std::vector<ScreenPixels> screens;
    for (int i = 0; i < 8; ++i) {
        content.note = QStringLiteral("Stream frame %1").arg(i + 1);
        content.now = QDateTime::currentDateTime().addSecs(i);
        screen.Render(content);
        screens.push_back(ScreenPixels::FromQImage(screen.Picture().View()));
    }
    return screens;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_EncodeFrame(benchmark::State& state)
{
    const QSize size = kSizes[state.range(0)];
    const auto format = static_cast<VideoFormat>(state.range(1));
    const std::vector<ScreenPixels> screens = StreamScreens(size);
    QTemporaryDir dir;
    VideoFile file;
    VideoSettings settings;
    settings.format = format;
    settings.size = size;
    const QString path = dir.filePath(QStringLiteral("bench") + VideoFile::Extension(format));
    file.Open(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644), settings);
    int64_t ms = 0;
    size_t i = 0;
    for (auto _ : state) {
        file.Write(screens[i++ % screens.size()], ms += 33);
    }
    file.Finish();
    state.SetLabel(QStringLiteral("%1x%2 %3")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(VideoFile::EncoderName(format))
                       .toStdString());
}
BENCHMARK(BM_EncodeFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// What the UI thread does for each frame: the view's sources copied into a recycled frame.
void BM_UiThreadShare(benchmark::State& state)
{
    const QSize size = kSizes[state.range(0)];
    TempAppFolder folder(true);
    ResetSettings();
    COrvantaView view;
    view.LoadSkin();
    view.SetConnected(true);
    view.SetScreenImage(StreamScreens(size).front().View().copy());
    SnapshotFrame frame;
    for (auto _ : state) {
        view.CopySnapshotFrame(frame);
        benchmark::DoNotOptimize(frame.screen.Bits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
}
BENCHMARK(BM_UiThreadShare)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// Five seconds of recording at the given frame rate: the process's CPU time over the wall time.
void BM_RecordingCoreShare(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const QSize size = kSizes[1];
    const std::vector<ScreenPixels> screens = StreamScreens(size);
    QTemporaryDir dir;
    for (auto _ : state) {
        ScreenRecorder recorder({});
        VideoSettings settings;
        settings.size = size;
        settings.frameRateCap = rate;
        recorder.Start(dir.path() + u'/', settings);
        const double cpu = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        constexpr int kSeconds = 5;
        for (int i = 0; i < kSeconds * rate; ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(i * 1000 / rate));
            SnapshotFrame frame = recorder.TakeFrame();
            frame.screen = screens[static_cast<size_t>(i) % screens.size()];
            recorder.Offer(std::move(frame));
        }
        recorder.Stop();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["core_share_percent"] = 100.0 * (CpuSeconds() - cpu) / wall;
        state.counters["dropped"] = static_cast<double>(recorder.CurrentStatus().dropped);
    }
    state.SetLabel(QStringLiteral("480x800 %1 frames/s").arg(rate).toStdString());
}
BENCHMARK(BM_RecordingCoreShare)->Arg(10)->Arg(30)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
