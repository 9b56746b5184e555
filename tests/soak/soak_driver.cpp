// orvanta-soak MINUTES: the real main window, offscreen in this process, connected to the simulated
// device and kept busy for MINUTES: a screen stream of random changes at 30 frames/s, taps and
// keys, arriving SMS, task list refreshes, the camera feed switched on and off, pictures sent over
// the bridge, and once a minute a fault of the link followed by a reconnect. Every 10 s it samples
// this process's memory, descriptors and threads; at the end it prints the table and a verdict
// (exit code 0 when every goal holds).
//
// One process for window and driver: the program's own commands are driven directly, and
// /proc/self is what is measured. The driver keeps nothing that grows (device lines and recorded
// boxes are dropped as it goes), so what grows is the program's.

#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "platform/message_box.h"
#include "platform/stall_watch.h"
#include "support/frame_session.h"
#include "tools/dlg_task.h"
#include "tools/pop_dlg_sms.h"
#include "tools/transfer.h"
#include "view/orvanta_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("soak");
constexpr int kSampleMs = 10000;
constexpr int kFaultMs = 60000;
// The goals.
constexpr double kStallLimitMs = 1000;
constexpr long kRssGrowthLimitKb = 2048;
constexpr int kSettledMs = 5 * 60000;
// The receiver's time-out for a message that stops half way (seconds), short to keep faults quick.
constexpr int kConnTimeoutSeconds = 3;
constexpr qint64 kSettleLimitMs = 50000;

long StatusKb(const QByteArray& status, const char* field)
{
    const qsizetype at = status.indexOf(field);
    if (at < 0)
        return -1;
    const qsizetype from = at + qstrlen(field);
    return status.mid(from, status.indexOf('\n', from) - from).simplified().split(' ').front().toLong();
}

struct Sample {
    double minutes = 0;
    long rssKb = 0;
    int descriptors = 0;
    int threads = 0;
    QString load;
};

Sample Measure(double minutes)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QByteArray text = status.readAll();
    QFile loadFile(QStringLiteral("/proc/loadavg"));
    loadFile.open(QIODevice::ReadOnly);
    Sample s;
    s.minutes = minutes;
    s.rssKb = StatusKb(text, "VmRSS:");
    s.threads = static_cast<int>(StatusKb(text, "Threads:"));
    // The listing's own descriptor is counted in every sample alike.
    s.descriptors = static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    s.load = QString::fromLatin1(loadFile.readAll()).section(u' ', 0, 2);
    return s;
}

// A worker's reporter with nobody watching: never cancelled, keeps existing files.
class QuietProgress : public ProgressReporter {
public:
    void SetStatusText(const QString&) override {}
    void SetPreview(const QImage&) override {}
    void SetProgress(int) override {}
    bool IsCancelled() override { return false; }
};

struct FaultResult {
    double minutes = 0;
    QString name;
    bool dropped = false;      // the program ended the broken connection
    double dropSeconds = 0;    // from the fault to the end of the connection
    bool reconnected = false;
    // From the reconnect until descriptors and threads were back at the settled start's counts
    // (idle pool threads of a connection expire after 30 s); negative: not within kSettleLimitMs,
    // and the deltas say by how much.
    double settleSeconds = -1;
    int descriptorsDelta = 0;
    int threadsDelta = 0;
};

class Soak {
public:
    Soak(QHostAddress pc, QHostAddress device) : pc_(pc), deviceAddress_(device) {}

    int Run(int minutes);

private:
    bool Connect();
    bool WaitForDrop(double& seconds);
    void Fault(double minutes);
    // Whether the counts are back at the start since the last reconnect (checked once a second).
    void CheckSettled(qint64 now);
    void Activity(qint64 now);
    void SendPicture();
    void CloseSmsPopups();
    void Print(const std::vector<Sample>& samples, int verdictFailures, const QStringList& failures) const;

    QHostAddress pc_;
    QHostAddress deviceAddress_;
    TempAppFolder folder_{true};
    QTemporaryDir deviceRoot_;
    std::unique_ptr<DevSimProcess> device_;
    std::unique_ptr<CMainFrame> frame_;
    MessageRecorder boxes_;
    std::map<QString, int> boxCounts_;
    QString picture_;
    std::thread transfer_;
    std::atomic<bool> transferDone_{true};
    int picturesSent_ = 0;
    int taps_ = 0, keys_ = 0, sms_ = 0, taskRefreshes_ = 0, cameraToggles_ = 0;
    std::vector<FaultResult> faults_;
    int faultIndex_ = 0;
    // The counts of the settled program, once the first of every activity has run.
    Sample baseline_;
    bool haveBaseline_ = false;
    std::atomic<int> picturesArrived_{0};
    std::mutex stallMutex_;
    std::vector<Stall> stalls_;
    QElapsedTimer clock_;
    // Activities by when they are next due; the camera feed is switched a quarter minute away
    // from the faults, so that each fault meets a settled state of it.
    std::map<int, qint64> due_{{5, 15000}};
    // The fault whose counts are being watched after its reconnect; -1: none.
    int settling_ = -1;
    qint64 settleFrom_ = 0;
    qint64 nextSettleCheck_ = 0;
};

bool Soak::Connect()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (ConnectFrame(*frame_, *device_, deviceAddress_, kPassword))
            return true;
        QTest::qWait(1000);
    }
    return false;
}

bool Soak::WaitForDrop(double& seconds)
{
    QElapsedTimer t;
    t.start();
    const bool dropped =
        QTest::qWaitFor([] { return !DeviceState.connected.load(); }, (kConnTimeoutSeconds + 10) * 1000);
    seconds = static_cast<double>(t.elapsed()) / 1000.0;
    return dropped;
}

void Soak::Fault(double minutes)
{
    static const char* const kFaults[] = {"stall past the time-out", "close in the middle of a message",
                                          "close right after DeviceInfo", "burst of unknown types",
                                          "KeepAlive storm"};
    FaultResult r;
    r.minutes = minutes;
    const int which = faultIndex_++ % 5;
    r.name = QString::fromLatin1(kFaults[which]);
    device_->ForgetLines();
    switch (which) {
    case 0:
        device_->Control(QStringLiteral("cut stall"));
        r.dropped = WaitForDrop(r.dropSeconds);
        break;
    case 1:
        device_->Control(QStringLiteral("cut close"));
        r.dropped = WaitForDrop(r.dropSeconds);
        break;
    case 2:
        // The running connection ends; the next one ends again right after its DeviceInfo.
        device_->Control(QStringLiteral("close-after-info on"));
        device_->Control(QStringLiteral("data-close"));
        r.dropped = WaitForDrop(r.dropSeconds);
        frame_->TcpConnect(deviceAddress_.toString(), kPassword);
        r.dropped = r.dropped && !device_->WaitFor(QStringLiteral("data connected"), 8000).isEmpty() &&
                    QTest::qWaitFor([] { return !DeviceState.connected.load(); }, 8000);
        device_->Control(QStringLiteral("close-after-info off"));
        break;
    case 3:
        device_->Control(QStringLiteral("unknown-burst 200"));
        r.dropped = WaitForDrop(r.dropSeconds);
        break;
    default:
        // The program keeps a link that only says it is alive; the storm passes and the device
        // then leaves it as a device that is switched off would.
        device_->Control(QStringLiteral("keepalive 20000"));
        QTest::qWait(2000);
        r.dropped = DeviceState.connected.load();  // still up after the storm
        device_->Control(QStringLiteral("data-close"));
        r.dropped = WaitForDrop(r.dropSeconds) && r.dropped;
        break;
    }
    QTest::qWait(1000);
    r.reconnected = Connect();
    if (r.reconnected)
        device_->Control(QStringLiteral("scribble 33"));
    faults_.push_back(r);
    settling_ = static_cast<int>(faults_.size()) - 1;
    settleFrom_ = clock_.elapsed();
    device_->ForgetLines();
}

void Soak::SendPicture()
{
    if (!transferDone_.load() || !DeviceState.connected.load())
        return;
    if (transfer_.joinable())
        transfer_.join();
    transferDone_ = false;
    ++picturesSent_;
    transfer_ = std::thread([this, setup = CurrentTransferSetup(false), files = QStringList{picture_}] {
        QuietProgress progress;
        TransferOutcome outcome;
        SendPicturesWorker(files, progress, setup, outcome);
        picturesArrived_ += static_cast<int>(outcome.done.size());
        transferDone_ = true;
    });
}

void Soak::CloseSmsPopups()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<CPopDlgSms*>(w) && w->isVisible())
            w->close();
    }
}

void Soak::Activity(qint64 now)
{
    QRandomGenerator& random = *QRandomGenerator::global();
    auto due = [this, now](int what, int everyMs) {
        if (now < due_[what])
            return false;
        due_[what] = now + everyMs;
        return true;
    };
    if (!DeviceState.connected.load())
        return;
    COrvantaView* view = frame_->View();
    if (due(0, 400)) {
        const QPoint at(random.bounded(std::max(1, view->width())), random.bounded(std::max(1, view->height())));
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        ++taps_;
    }
    if (due(1, 600)) {
        QTest::keyClick(view, static_cast<Qt::Key>(Qt::Key_A + random.bounded(26)));
        ++keys_;
    }
    if (due(2, 15000)) {
        device_->Control(QStringLiteral("sms-arrive +15550100 Soak message %1").arg(++sms_));
    }
    if (due(3, 11000))
        CloseSmsPopups();
    if (due(4, 20000)) {
        CDlgTask* tasks = frame_->TaskWindow();
        if (tasks && tasks->isVisible()) {
            if (tasks->RefreshButton()->isEnabled())
                tasks->RefreshButton()->click();
        } else {
            frame_->Commands().Execute(cmd::kTaskList);
        }
        ++taskRefreshes_;
    }
    if (due(5, 30000)) {
        frame_->Commands().Execute(cmd::kCameraEnable);
        ++cameraToggles_;
    }
    if (due(6, 45000))
        SendPicture();
}

void Soak::CheckSettled(qint64 now)
{
    if (settling_ < 0 || now < nextSettleCheck_)
        return;
    nextSettleCheck_ = now + 1000;
    const Sample current = Measure(0);
    FaultResult& f = faults_[static_cast<std::size_t>(settling_)];
    if (transferDone_.load()) {
        f.descriptorsDelta = current.descriptors - baseline_.descriptors;
        f.threadsDelta = current.threads - baseline_.threads;
        if (f.descriptorsDelta == 0 && f.threadsDelta == 0)
            f.settleSeconds = static_cast<double>(now - settleFrom_) / 1000.0;
    }
    if (f.settleSeconds >= 0 || now - settleFrom_ > kSettleLimitMs)
        settling_ = -1;
}

int Soak::Run(int minutes)
{
    PrepareFrameTests(pc_);
    UseTestCameraBlock();
    StallWatch watch(std::chrono::milliseconds(static_cast<int>(kStallLimitMs)), [this](const Stall& stall) {
        std::lock_guard lock(stallMutex_);
        stalls_.push_back(stall);
    });
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    picture_ = folder_.File(QStringLiteral("Soak.png"));
    picture.save(picture_);

    device_ = StartBridgedDevice(deviceAddress_, kPassword, deviceRoot_.path());
    if (!device_)
        return 2;
    frame_ = ShowFreshFrame([] { AppSettings.ConnTimeout = kConnTimeoutSeconds; });
    if (!Connect()) {
        std::fputs("soak: the first connection failed\n", stderr);
        return 2;
    }
    device_->Control(QStringLiteral("scribble 33"));

    std::vector<Sample> samples;
    clock_.start();
    const qint64 total = qint64{minutes} * 60000;
    qint64 nextSample = 0;
    qint64 nextFault = kFaultMs;
    while (clock_.elapsed() < total) {
        QTest::qWait(15);
        const qint64 now = clock_.elapsed();
        Activity(now);
        if (now >= nextSample) {
            nextSample += kSampleMs;
            samples.push_back(Measure(static_cast<double>(now) / 60000.0));
            if (!haveBaseline_ && now >= 50000) {
                baseline_ = samples.back();
                haveBaseline_ = true;
            }
            device_->ForgetLines();
            for (const QString& text : boxes_.Texts())
                ++boxCounts_[text.left(60)];
            boxes_.Clear();
        }
        CheckSettled(now);
        if (now >= nextFault) {
            nextFault += kFaultMs;
            Fault(static_cast<double>(now) / 60000.0);
        }
    }
    // The last fault's reconnect is watched to its end too.
    while (settling_ >= 0) {
        QTest::qWait(100);
        CheckSettled(clock_.elapsed());
    }
    samples.push_back(Measure(static_cast<double>(clock_.elapsed()) / 60000.0));
    if (transfer_.joinable())
        transfer_.join();

    QStringList failures;
    {
        std::lock_guard lock(stallMutex_);
        for (const Stall& s : stalls_)
            failures << QStringLiteral("stall of %1 ms: %2").arg(s.milliseconds, 0, 'f', 0).arg(s.cause);
    }
    long settledRss = -1;
    long peakAfter = 0;
    for (const Sample& s : samples) {
        if (s.minutes * 60000 >= static_cast<double>(std::min<qint64>(kSettledMs, total / 2)) && settledRss < 0)
            settledRss = s.rssKb;
        if (settledRss >= 0)
            peakAfter = std::max(peakAfter, s.rssKb);
    }
    if (settledRss >= 0 && peakAfter - settledRss > kRssGrowthLimitKb)
        failures << QStringLiteral("RSS grew by %1 kB after the first minutes").arg(peakAfter - settledRss);
    for (const FaultResult& f : faults_) {
        if (!f.dropped || !f.reconnected || f.settleSeconds < 0)
            failures << QStringLiteral("fault at %1 min (%2) did not end clean").arg(f.minutes, 0, 'f', 1).arg(f.name);
    }
    Print(samples, static_cast<int>(failures.size()), failures);
    frame_->DeviceLink().DisconnectCommand();
    frame_.reset();
    return failures.isEmpty() ? 0 : 1;
}

void Soak::Print(const std::vector<Sample>& samples, int verdictFailures, const QStringList& failures) const
{
    auto out = [](const QString& line) {
        std::fputs((line + u'\n').toUtf8().constData(), stdout);
    };
    out(QStringLiteral("%1 %2 %3 %4  %5").arg(QStringLiteral("min"), 6).arg(QStringLiteral("RSS kB"), 9)
            .arg(QStringLiteral("fds"), 5).arg(QStringLiteral("thr"), 4).arg(QStringLiteral("load 1/5/15")));
    for (const Sample& s : samples) {
        out(QStringLiteral("%1 %2 %3 %4  %5")
                .arg(s.minutes, 6, 'f', 2).arg(s.rssKb, 9).arg(s.descriptors, 5).arg(s.threads, 4).arg(s.load));
    }
    out(QStringLiteral("start counts (at %1 min): %2 descriptors, %3 threads")
            .arg(baseline_.minutes, 0, 'f', 2).arg(baseline_.descriptors).arg(baseline_.threads));
    out(QStringLiteral("faults:"));
    for (const FaultResult& f : faults_) {
        out(QStringLiteral("%1 min  %2  dropped=%3 in %4 s  reconnected=%5  %6")
                .arg(f.minutes, 6, 'f', 2).arg(f.name, -33).arg(f.dropped ? "yes" : "NO")
                .arg(f.dropSeconds, 0, 'f', 1).arg(f.reconnected ? "yes" : "NO")
                .arg(f.settleSeconds >= 0 ? QStringLiteral("fds/threads back at start after %1 s").arg(f.settleSeconds, 0, 'f', 0)
                                          : QStringLiteral("NOT back: fds %1, threads %2").arg(f.descriptorsDelta).arg(f.threadsDelta)));
    }
    out(QStringLiteral("activity: %1 taps, %2 keys, %3 SMS, %4 task lists, %5 camera toggles, %6 pictures sent, %7 arrived")
            .arg(taps_).arg(keys_).arg(sms_).arg(taskRefreshes_).arg(cameraToggles_).arg(picturesSent_)
            .arg(picturesArrived_.load()));
    for (const auto& [text, count] : boxCounts_)
        out(QStringLiteral("box x%1: %2").arg(count).arg(text));
    for (const QString& f : failures)
        out(QStringLiteral("FAIL ") + f);
    out(verdictFailures == 0 ? QStringLiteral("verdict: PASS") : QStringLiteral("verdict: FAIL"));
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    if (minutes <= 0) {
        std::fputs("usage: orvanta-soak MINUTES\n", stderr);
        return 2;
    }
    Soak soak(TestLoopbackAddress(1), TestLoopbackAddress(2));
    return soak.Run(minutes);
}
