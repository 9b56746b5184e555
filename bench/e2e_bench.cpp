// End to end: the simulated device sends a 480 × 800 screen at quality 85 over loopback; the PC's
// data socket and receiver paste the regions into the view's screen image, and the view paints
// (offscreen). One run measures a matrix: zoom 100 %, 200 %, 300 % × skin hidden or shown ×
// rotation 0 or 1, for whole frames and for 64 × 64 regions. Each row is measured twice:
// - one region at a time, the next sent once the view has painted the last: the time from the
//   moment the receiver holds a region's last byte to the end of the paint that shows it (median
//   and 90th percentile), the cost of one region;
// - streamed as fast as the PC reads: regions per second, PC CPU time per region, paints per
//   region (regions that arrive while the view has not painted yet are shown by one paint).
// The same JPEGs (whole frames and 64 × 64 regions) are also decoded alone by TurboJPEG into a
// plain 24-bit buffer, the raw decode that every row's CPU time per region is compared with.
//
//   e2e_bench [WHOLE_FRAMES] [REGIONS]      (streamed per row, defaults 300 and 2000; a tenth
//                                            warms up; a fifth of them one at a time)

#include "app/settings.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "link/screen_surface.h"
#include "link/sockets.h"
#include "support/devsim_process.h"
#include "support/temp_app_folder.h"
#include "view/orvanta_view.h"
#include "view/view_geometry.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>
#include <QWindow>

#include <sys/resource.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 800;
constexpr int kRegionSide = 64;
const QString kPassword = QStringLiteral("bench");
const QString kSkin = QStringLiteral("Bench");

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double CpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Tells, after the fact, when the view finished a paint.
class BenchApplication : public QApplication {
public:
    using QApplication::QApplication;
    QWidget* view = nullptr;
    std::function<void()> painted;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool paint = receiver == view && event->type() == QEvent::Paint;
        const bool result = QApplication::notify(receiver, event);
        if (paint && painted) {
            painted();
        }
        return result;
    }
};

// The view's screen image, noting when each region is handed over (the receiver pastes a region as
// soon as its last byte has been fed in) and keeping the first JPEGs of each kind for the decode loop.
class TimedSurface : public ScreenSink {
public:
    explicit TimedSurface(ScreenSurface& surface) : surface_(surface) {}
    std::vector<Clock::time_point> unpainted;
    std::vector<std::vector<uint8_t>> wholeFrames;
    std::vector<std::vector<uint8_t>> regions;
    int pasted = 0;

    void Recreate(int width, int height, int rotation) override
    {
        surface_.Recreate(width, height, rotation);
    }
    QRect Paste(std::span<const uint8_t> jpeg, uint32_t x, uint32_t y, int rotation) override
    {
        unpainted.push_back(Clock::now());
        ++pasted;
        const QRect placed = surface_.Paste(jpeg, x, y, rotation);
        auto& kept = placed.width() * placed.height() == kWidth * kHeight ? wholeFrames : regions;
        if (kept.size() < 8) {
            kept.emplace_back(jpeg.begin(), jpeg.end());
        }
        return placed;
    }

private:
    ScreenSurface& surface_;
};

// The frame's side of the receiver, reduced to what reaches the view.
class ViewClient : public ReceiverClient {
public:
    explicit ViewClient(COrvantaView& view) : view_(view) {}
    bool finished = false;  // the agent is told to exit: its closing is no failure
    void ConnectionStarted() override
    {
        ScreenImageReplaced();
        view_.SetConnected(true);
    }
    void ScreenImageReplaced() override
    {
        const wire::DeviceInfo& d = DeviceState.device;
        view_.SetDeviceScreen(d.width, d.height, d.orientation);
        view_.InvalidateScreenArea();
    }
    void ScreenAreaChanged(const QRect& changed) override { view_.InvalidateScreenArea(changed); }
    void ReplyStored(LinkReply, uint32_t) override {}
    void SmsArrived(const QString&, const QString&, const uint32_t (&)[2]) override {}
    void DisconnectWanted() override
    {
        if (!finished) {
            std::fputs("e2e_bench: the device link failed\n", stderr);
        }
    }
    void ShowLinkMessage(const QString& text, bool) override
    {
        std::fprintf(stderr, "e2e_bench: %s\n", qPrintable(text));
    }

private:
    COrvantaView& view_;
};

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "e2e_bench: %s\n", what);
    return 1;
}

// A handset of our own around a 480 × 800 screen: 560 × 960, the screen at (40, 80).
void WriteBenchSkin(const TempAppFolder& folder)
{
    QImage skin(560, 960, QImage::Format_ARGB32);
    skin.fill(Qt::transparent);
    QPainter p(&skin);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(48, 52, 60));
    p.setPen(QPen(QColor(120, 126, 136), 3));
    p.drawRoundedRect(QRectF(2, 2, 556, 956), 48, 48);
    p.fillRect(QRect(40, 80, kWidth, kHeight), Qt::black);
    p.end();
    QDir().mkpath(folder.File(QStringLiteral("DevSkin/") + kSkin));
    skin.save(folder.File(QStringLiteral("DevSkin/%1/Skin.png").arg(kSkin)));
    folder.Write(QStringLiteral("DevSkin/%1/config.ini").arg(kSkin),
                 Utf16(QStringLiteral("[Setting]\r\nScreen=40,80,520,880\r\nDeviceWidth=560\r\nDeviceHeight=960\r\n")));
}

struct Row {
    float zoom;
    bool skin;
    int rotation;
    bool whole;
};

struct Result {
    double median = 0;  // one at a time
    double p90 = 0;
    double perSecond = 0;  // streamed
    double cpu = 0;
    double paintsPerRegion = 0;
};

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    BenchApplication app(argc, argv);
    const int wholeFrames = argc > 1 ? std::max(20, QString::fromLocal8Bit(argv[1]).toInt()) : 300;
    const int regions = argc > 2 ? std::max(20, QString::fromLocal8Bit(argv[2]).toInt()) : 2000;

    TempAppFolder folder;
    WriteBenchSkin(folder);
    ResetSettings();
    AppSettings.Device = kSkin;
    AppSettings.HideSkin = true;
    AppSettings.LastPpcWidth = kWidth;
    AppSettings.LastPpcHeight = kHeight;
    AppSettings.Zoom = 1.0f;
    AppSettings.TransJpqQuality = 85;

    COrvantaView view;
    view.resize(FrameSizeForSkin({}));
    view.show();
    app.view = &view;
    if (!WaitUntil([&view] { return view.windowHandle() && view.windowHandle()->isExposed(); }, 5000)) {
        return Fail("the view is not shown");
    }

    const QHostAddress pc = TestLoopbackAddress(1);
    const QHostAddress deviceAddress = TestLoopbackAddress(2);
    TimedSurface surface(view.Surface());
    ViewClient client(view);
    CListenSocket listen(client, surface);
    if (!listen.Listen(pc)) {
        return Fail("port 1603 is taken");
    }
    SetRequestTarget(&listen);
    DevSimProcess device({QStringLiteral("--listen"), deviceAddress.toString() + QStringLiteral(":1604"),
                          QStringLiteral("--width"), QString::number(kWidth), QStringLiteral("--height"),
                          QString::number(kHeight)},
                         kPassword);
    if (device.WaitFor(QStringLiteral("listening")).isEmpty()) {
        return Fail("the simulated device does not start");
    }
    listen.ExpectDataConnection(deviceAddress);
    CMeetSocket meet;
    if (!meet.Connect(deviceAddress, kPassword, wire::kMeetPort, pc) ||
        !WaitUntil([] { return DeviceState.connected.load(); }, 5000) ||
        device.WaitFor(QStringLiteral("request %1").arg(wire::request::TransSetting)).isEmpty() ||
        !WaitUntil([&surface] { return surface.pasted > 0; }, 5000)) {
        return Fail("no connection with the simulated device");
    }
    // The regular screen stops; only the streams below reach the PC.
    device.Control(QStringLiteral("silence on"));
    device.WaitFor(QStringLiteral("ok silence"));
    WaitUntil([] { return false; }, 300);

    std::vector<double> latencies;
    int warmUp = 0;
    int painted = 0;
    int paints = 0;
    Clock::time_point firstPaste;
    Clock::time_point lastPaint;
    double cpuStart = 0;
    app.painted = [&] {
        const Clock::time_point now = Clock::now();
        if (painted >= warmUp && !surface.unpainted.empty()) {
            ++paints;
        }
        for (const Clock::time_point pastedAt : surface.unpainted) {
            const int index = painted++;
            if (index == warmUp) {
                firstPaste = pastedAt;
                cpuStart = CpuMilliseconds();
            }
            if (index >= warmUp) {
                latencies.push_back(Milliseconds(now - pastedAt));
                lastPaint = now;
            }
        }
        surface.unpainted.clear();
    };

    const auto percentile = [&latencies](double p) {
        return latencies[static_cast<std::size_t>(p * static_cast<double>(latencies.size() - 1))];
    };
    const auto measure = [&](const Row& row, Result& result) {
        AppSettings.Zoom = row.zoom;
        AppSettings.HideSkin = !row.skin;
        AppSettings.Rotation = row.rotation;
        view.SetZoom(row.zoom);
        view.resize(FrameSizeForSkin({}));
        view.LoadSkin();
        WaitUntil([] { return false; }, 200);
        const QString side = row.whole ? QString() : QStringLiteral(" %1").arg(kRegionSide);
        const int count = row.whole ? wholeFrames : regions;

        // One at a time.
        const int single = std::max(10, count / 5);
        warmUp = single / 10;
        painted = 0;
        latencies.clear();
        surface.unpainted.clear();
        for (int i = 0; i < single; ++i) {
            device.Control(QStringLiteral("stream 1") + side);
            if (!WaitUntil([&] { return painted > i; }, 10000)) {
                return false;
            }
        }
        std::sort(latencies.begin(), latencies.end());
        result.median = percentile(0.5);
        result.p90 = percentile(0.9);

        // Streamed.
        warmUp = count / 10;
        painted = 0;
        paints = 0;
        latencies.clear();
        surface.unpainted.clear();
        const int before = surface.pasted;
        device.Control(QStringLiteral("stream %1").arg(count) + side);
        if (!WaitUntil([&] { return painted >= count; }, 600000)) {
            return false;
        }
        const double cpu = CpuMilliseconds() - cpuStart;
        if (surface.pasted - before < count || latencies.empty()) {
            return false;
        }
        const double counted = static_cast<double>(latencies.size());
        result.perSecond = counted / std::max(1e-9, Milliseconds(lastPaint - firstPaste) / 1000.0);
        result.cpu = cpu / counted;
        result.paintsPerRegion = paints / counted;
        return true;
    };

    // The first row also collects the whole-frame JPEGs for the decode loop.
    std::vector<Row> rows;
    for (const bool whole : {true, false}) {
        for (const float zoom : {1.0f, 2.0f, 3.0f}) {
            for (const bool skin : {false, true}) {
                for (const int rotation : {0, 1}) {
                    rows.push_back({zoom, skin, rotation, whole});
                }
            }
        }
    }
    // Raw decode of the same JPEGs by TurboJPEG alone into a buffer of their size: CPU milliseconds
    // per JPEG. Measured right after the first row of each kind, so that both meet the same load.
    const auto rawDecode = [](const std::vector<std::vector<uint8_t>>& jpegs) {
        tjhandle handle = tjInitDecompress();
        std::vector<uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
        constexpr int kDecodes = 400;
        const double start = CpuMilliseconds();
        for (int i = 0; i < kDecodes; ++i) {
            const std::vector<uint8_t>& jpeg = jpegs[static_cast<std::size_t>(i) % jpegs.size()];
            int width = 0;
            int height = 0;
            int subsampling = 0;
            int colourspace = 0;
            tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace);
            tjDecompress2(handle, jpeg.data(), jpeg.size(), pixels.data(), width, width * 3, height, TJPF_RGB, 0);
        }
        const double perJpeg = (CpuMilliseconds() - start) / kDecodes;
        tjDestroy(handle);
        return perJpeg;
    };
    double rawWhole = 0;
    double rawRegion = 0;
    std::vector<Result> results(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!measure(rows[i], results[i])) {
            return Fail("the stream broke off");
        }
        if (rawWhole == 0 && rows[i].whole) {
            if (surface.wholeFrames.empty()) {
                return Fail("no whole frames were kept");
            }
            rawWhole = rawDecode(surface.wholeFrames);
        }
        if (rawRegion == 0 && !rows[i].whole) {
            if (surface.regions.empty()) {
                return Fail("no regions were kept");
            }
            rawRegion = rawDecode(surface.regions);
        }
    }

    std::printf("e2e_bench: %dx%d at quality 85; %d whole frames or %d regions of %dx%d per row (a tenth warms up)\n",
                kWidth, kHeight, wholeFrames, regions, kRegionSide, kRegionSide);
    std::printf("raw TurboJPEG decode of the same JPEGs (CPU): %.3f ms per whole frame (%.1f frames/s), "
                "%.3f ms per 64x64 region\n\n",
                rawWhole, 1000.0 / rawWhole, rawRegion);
    std::printf("| regions | zoom | skin | rotation | one at a time: last byte to painted, median | 90th | "
                "streamed: per second | CPU per region | CPU per frame / raw decode | paints per region |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const Result& m = results[i];
        std::printf("| %s | %d %% | %s | %d | %.2f ms | %.2f ms | %.1f | %.3f ms | %.2f | %.2f |\n",
                    r.whole ? "whole 480x800" : "64x64", static_cast<int>(r.zoom * 100 + 0.5f),
                    r.skin ? "shown" : "hidden", r.rotation, m.median, m.p90, m.perSecond, m.cpu,
                    m.cpu / (r.whole ? rawWhole : rawRegion), m.paintsPerRegion);
    }
    // Both figures in CPU time, which other load on the machine moves far less than wall time.
    std::printf("\nwhole frames at 100 %% (skin hidden, rotation 0), raw decode / streamed, CPU per frame: %.0f %% "
                "(%.0f %% by wall-clock frames per second)\n",
                100.0 * rawWhole / results[0].cpu, 100.0 * results[0].perSecond * rawWhole / 1000.0);
    client.finished = true;
    SendDisconnect(true);
    device.WaitForExit(2000);
    SetRequestTarget(nullptr);
    return 0;
}
