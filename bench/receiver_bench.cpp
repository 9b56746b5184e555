// Frames per second through the receiver (message bytes in, screen image updated) against plain
// tjDecompress2 of the same JPEG data, for whole 480 × 800 screens at quality 85 and for 64 × 64
// regions. The pictures are the simulated device's home screen.

#include "app/settings.h"
#include "link/receiver.h"
#include "link/screen_surface.h"
#include "sim/agent_messages.h"
#include "sim/device_screen.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 800;

// Counts ScreenAreaChanged calls as frames; the other callbacks do nothing.
class CountingClient : public ReceiverClient {
public:
    int64_t frames = 0;
    void ConnectionStarted() override {}
    void ScreenImageReplaced() override {}
    void ScreenAreaChanged(const QRect&) override { ++frames; }
    void ReplyStored(LinkReply, uint32_t) override {}
    void SmsArrived(const QString&, const QString&, const uint32_t (&)[2]) override {}
    void DisconnectWanted() override {}
    void ShowLinkMessage(const QString&, bool) override {}
};

struct Sample {
    std::vector<uint8_t> jpeg;
    QByteArray message;
};

// A region of the home screen, encoded once, as JPEG and as a whole ScreenFrame message.
Sample MakeSample(const QRect& area)
{
    DeviceScreen screen(kWidth, kHeight);
    ScreenContent content;
    content.now = QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30));
    content.keys = QStringLiteral("HELLO WORLD");
    content.clipboard = QStringLiteral("A line of clipboard text from the PC");
    content.note = QStringLiteral("SMS to +41795550100");
    screen.Render(content);
    const auto jpeg = screen.Encode(area, 85);
    Sample sample;
    sample.jpeg.assign(jpeg.begin(), jpeg.end());
    wire::ScreenFrameHeader header{};
    header.x = static_cast<uint32_t>(area.left());
    // The header counts y from the bottom edge: the 64 × 64 region, whose bottom row is 383, gets
    // y 800 − 1 − 383 = 416, and the whole screen gets 0.
    header.y = static_cast<uint32_t>(kHeight - 1 - area.bottom());
    // Width and height are those of the whole screen, not of the encoded area.
    header.width = kWidth;
    header.height = kHeight;
    sample.message = agent::ScreenFrameMessage(header, sample.jpeg);
    return sample;
}

QRect Area(int64_t kind)
{
    // Argument 0 is the whole 480 × 800 screen; any other value is the 64 × 64 region at (128,
    // 320).
    return kind == 0 ? QRect(0, 0, kWidth, kHeight) : QRect(128, 320, 64, 64);
}

void ThroughReceiver(benchmark::State& state)
{
    const Sample sample = MakeSample(Area(state.range(0)));
    ResetSettings();
    CountingClient client;
    ScreenSurface surface;
    DataReceiver receiver(client, surface);
    wire::DeviceInfo info{};
    info.width = kWidth;
    info.height = kHeight;
    // The DeviceInfo bytes are fed once, before any frame, carrying the 480 × 800 size.
    receiver.Feed(reinterpret_cast<const char*>(&info), sizeof(info));
    for (auto _ : state)
        receiver.Feed(sample.message.constData(), static_cast<std::size_t>(sample.message.size()));
    // Each message should raise exactly one ScreenAreaChanged; a different count marks the run as
    // failed rather than reporting a rate.
    if (client.frames != static_cast<int64_t>(state.iterations()))
        state.SkipWithError("frames went missing");
    // One item per frame, so items_per_second is frames per second.
    state.SetItemsProcessed(state.iterations());
    state.counters["jpeg_bytes"] = static_cast<double>(sample.jpeg.size());
}

void RawDecompress(benchmark::State& state)
{
    const Sample sample = MakeSample(Area(state.range(0)));
    tjhandle handle = tjInitDecompress();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    // Reads the JPEG's own size once, outside the timing: 480 × 800, or 64 × 64 for the region.
    tjDecompressHeader3(handle, sample.jpeg.data(), sample.jpeg.size(), &width, &height, &subsampling,
                        &colourspace);
    // The buffer is a whole screen with a 480 × 3 pitch, so a region decodes into its top-left
    // corner.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (auto _ : state) {
        tjDecompress2(handle, sample.jpeg.data(), sample.jpeg.size(), pixels.data(), width, kWidth * 3,
                      height, TJPF_RGB, 0);
        benchmark::ClobberMemory();
    }
    tjDestroy(handle);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Both benchmarks run with argument 0 for the whole screen and 1 for the region, shown as
// region64:0 and region64:1.
BENCHMARK(ThroughReceiver)->Arg(0)->Arg(1)->ArgName("region64");
BENCHMARK(RawDecompress)->Arg(0)->Arg(1)->ArgName("region64");

int main(int argc, char* argv[])
{
    // Set before QGuiApplication is constructed, since the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the sample screens are drawn with text
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
