// End to end: the simulated device streams whole 480 × 800 screens at quality 85 over loopback, as
// fast as the PC reads them; the PC's data socket and receiver paste them into the view's screen
// image, and the view paints (offscreen). Reports the frames per second, the median time from the
// moment the receiver holds a frame's last byte to the end of the paint that shows it, and the CPU
// time the PC's process spends per frame. Frames that arrive while the view has not painted yet
// are shown together by its next paint; the number of paints is reported as well.
//
//   e2e_bench [FRAMES]      (default 2400; the first 100 warm up and are not counted)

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
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 800;
constexpr int kWarmUpFrames = 100;
const QString kPassword = QStringLiteral("bench");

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

// The view's screen image, noting when each frame is handed over: the receiver pastes a frame as
// soon as its last byte has been fed in.
class TimedSurface : public ScreenSink {
public:
    explicit TimedSurface(ScreenSurface& surface) : surface_(surface) {}
    std::vector<Clock::time_point> unpainted;
    int pasted = 0;

    void Recreate(int width, int height, int rotation) override
    {
        surface_.Recreate(width, height, rotation);
    }
    QRect Paste(std::span<const uint8_t> jpeg, uint32_t x, uint32_t y, int rotation) override
    {
        unpainted.push_back(Clock::now());
        ++pasted;
        return surface_.Paste(jpeg, x, y, rotation);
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
        view_.update();
    }
    void ScreenAreaChanged() override { view_.InvalidateScreenArea(); }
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

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    BenchApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(kWarmUpFrames + 1, QString::fromLocal8Bit(argv[1]).toInt()) : 2400;

    TempAppFolder folder;
    ResetSettings();
    // The white stand-in skin of the device's own size at 100 %: the screen is painted 1:1.
    AppSettings.HideSkin = true;
    AppSettings.LastPpcWidth = kWidth;
    AppSettings.LastPpcHeight = kHeight;
    AppSettings.Zoom = 1.0f;
    AppSettings.TransJpqQuality = 85;

    COrvantaView view;
    view.resize(kWidth + 2 * kStandardMarginX, kHeight + 2 * kStandardMarginY);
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
    WaitUntil([] { return false; }, 300);  // the first frames settle
    surface.unpainted.clear();

    std::vector<double> latencies;
    latencies.reserve(static_cast<std::size_t>(frames));
    int counted = 0;
    int painted = 0;
    int paints = 0;
    Clock::time_point firstPaste;
    Clock::time_point lastPaint;
    double cpuStart = 0;
    const int before = surface.pasted;
    app.painted = [&] {
        const Clock::time_point now = Clock::now();
        if (painted >= kWarmUpFrames && !surface.unpainted.empty()) {
            ++paints;
        }
        for (const Clock::time_point pastedAt : surface.unpainted) {
            const int index = painted++;
            if (index == kWarmUpFrames) {
                firstPaste = pastedAt;
                cpuStart = CpuMilliseconds();
            }
            if (index >= kWarmUpFrames) {
                latencies.push_back(Milliseconds(now - pastedAt));
                ++counted;
                lastPaint = now;
            }
        }
        surface.unpainted.clear();
    };
    device.Control(QStringLiteral("stream %1").arg(frames));
    if (!WaitUntil([&] { return painted >= frames; }, 600000)) {
        return Fail("the stream broke off");
    }
    const double cpu = CpuMilliseconds() - cpuStart;
    if (surface.pasted - before < frames) {
        return Fail("frames went missing");
    }

    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&latencies](double p) {
        return latencies[static_cast<std::size_t>(p * static_cast<double>(latencies.size() - 1))];
    };
    const double seconds = Milliseconds(lastPaint - firstPaste) / 1000.0;
    std::printf("e2e_bench: %d whole %dx%d frames at quality 85 (the first %d not counted)\n", frames, kWidth,
                kHeight, kWarmUpFrames);
    std::printf("frames per second:                 %.1f\n", counted / seconds);
    std::printf("last byte to end of paint, median: %.2f ms (10th %.2f, 90th %.2f, 99th %.2f)\n",
                percentile(0.5), percentile(0.1), percentile(0.9), percentile(0.99));
    std::printf("PC CPU time per frame:             %.2f ms (user + system)\n", cpu / counted);
    std::printf("paints per second:                 %.1f (%.2f frames per paint)\n", paints / seconds,
                static_cast<double>(counted) / std::max(1, paints));
    client.finished = true;
    SendDisconnect(true);
    device.WaitForExit(2000);
    SetRequestTarget(nullptr);
    return 0;
}
