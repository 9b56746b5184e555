// Picture transfer and CAB installation: the progress shares, fitting pictures to the screen,
// device names, sorting a drop, and both workers against the simulated device's bridge in this
// process (pictures arrive as JPEG files of the right size, a cancel during the second of three
// files copies no further file, failures name the file and the reason).

#include "link/bridge_client.h"
#include "platform/image_codecs.h"
#include "sim/device_bridge.h"
#include "support/temp_app_folder.h"
#include "tools/device_browser.h"
#include "tools/transfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

namespace {

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "tools_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Records what the worker reports; cancels once a status text contains `cancelAt`.
class ScriptedReporter : public ProgressReporter {
public:
    explicit ScriptedReporter(QString cancelAt = {}) : cancelAt_(std::move(cancelAt)) {}
    void SetStatusText(const QString& text) override
    {
        std::lock_guard lock(mutex_);
        statuses.push_back(text);
        if (!cancelAt_.isEmpty() && text.contains(cancelAt_)) {
            cancelled_ = true;
        }
    }
    void SetPreview(const QImage& picture) override
    {
        std::lock_guard lock(mutex_);
        previews.push_back(picture.size());
    }
    void SetProgress(int percent) override
    {
        std::lock_guard lock(mutex_);
        positions.push_back(percent);
    }
    bool IsCancelled() override { return cancelled_; }
    ReplaceChoice AskReplace(const QString& question) override
    {
        std::lock_guard lock(mutex_);
        questions << question;
        if (answers.empty()) {
            return ReplaceChoice::Skip;
        }
        const ReplaceChoice answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<ReplaceChoice> answers;
    QStringList questions;
    QStringList statuses;
    std::vector<QSize> previews;
    std::vector<int> positions;

private:
    std::mutex mutex_;
    QString cancelAt_;
    std::atomic<bool> cancelled_{false};
};

const QString kPictures = QStringLiteral("\\My Documents\\My Pictures");

class TransferWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        bridge_ = std::make_unique<DeviceBridge>(dir_.path() + "/device", kPictures, BridgeIdentity{});
        ASSERT_TRUE(bridge_->Listen(QHostAddress::LocalHost, 0));
        QObject::connect(bridge_.get(), &DeviceBridge::report, [this](const QString& line) { reports_ << line; });
        setup_.deviceScreen = QSize(240, 320);
        setup_.pictureFolder = kPictures;
        setup_.cabPreview = dir_.path() + "/cab.bmp";
        setup_.texts.fileStatus = "file %1";
        setup_.texts.unreadable = "unreadable";
        setup_.texts.copyFailed = "copy failed %1";
        setup_.texts.startFailed = "start failed %1";
        setup_.texts.missingSource = "not copied";
        setup_.texts.installed = "installed";
        setup_.texts.refused = "refused %1";
        const quint16 port = bridge_->Port();
        setup_.remoteApi = [port] { return std::make_unique<BridgeClient>(QHostAddress::LocalHost, port, 5000); };
    }

    // Runs a worker on a thread of its own while this thread serves the bridge.
    template <typename Worker>
    TransferOutcome Run(Worker worker, const QStringList& files, ProgressReporter& reporter)
    {
        return Run(worker, files, reporter, setup_);
    }
    template <typename Worker, typename Setup>
    TransferOutcome Run(Worker worker, const QStringList& files, ProgressReporter& reporter, const Setup& setup)
    {
        TransferOutcome outcome;
        std::atomic<bool> done{false};
        std::thread thread([&] {
            worker(files, reporter, setup, outcome);
            done = true;
        });
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        thread.join();
        QCoreApplication::processEvents();
        return outcome;
    }

    QString Pc(const QString& name) const { return dir_.path() + "/" + name; }
    QString OnDevice(const QString& relative) const { return bridge_->Files().Root() + "/" + relative; }
    QString PictureOnDevice(const QString& name) const { return OnDevice("My Documents/My Pictures/" + name); }

    // A picture file on the PC with a gradient, so that resampling has something to do.
    QString Picture(const QString& name, int width, int height, ImageType type)
    {
        Image24 image(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                image.SetPixel(x, y, {uint8_t(x * 255 / width), uint8_t(y * 255 / height), 90});
            }
        }
        EXPECT_TRUE(SaveImage(image, Pc(name), type));
        return Pc(name);
    }

    QTemporaryDir dir_;
    std::unique_ptr<DeviceBridge> bridge_;
    TransferSetup setup_;
    QStringList reports_;
};

QSize JpegSizeOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    QSize size;
    ReadJpegSize({reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())}, size);
    return size;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(TransferRules, SharesOfTheProgressBar)
{
    const TransferShares three = SharesFor(3);
    EXPECT_EQ(three.base, 6);
    EXPECT_EQ(three.span, 94);
    EXPECT_EQ(three.Start(1), 37);
    EXPECT_EQ(three.At(1, 30), 37 + 9);
    const TransferShares one = SharesFor(1);
    EXPECT_EQ(one.base, 20);
    EXPECT_EQ(one.At(0, 100), 100);
    EXPECT_EQ(SharesFor(25).base, 0);
}

TEST(TransferRules, PicturesCoverTheScreenInTheDevicesOrientation)
{
    struct Case {
        QSize picture;
        QSize device;
        QSize expected;  // empty: sent at its own size
    };
    const Case cases[] = {
        {{500, 1000}, {240, 320}, {240, 480}},   // portrait, taller than the screen
        {{1000, 500}, {240, 320}, {480, 240}},   // landscape: fitted as the screen turned
        {{100, 100}, {240, 320}, {}},            // smaller than the screen
        {{300, 200}, {240, 320}, {}},            // turned, 200 is below the screen's 240
        {{240, 320}, {240, 320}, {240, 320}},    // exactly the screen: no pixel lost to rounding
        {{4000, 3000}, {240, 320}, {320, 240}},  // a camera photo for a portrait screen, turned
        {{3000, 4000}, {480, 640}, {480, 640}},
        {{2000, 1000}, {320, 240}, {480, 240}},  // landscape device, wide picture
        {{500, 1000}, {0, 0}, {}},               // no screen known
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PictureSizeForDevice(c.picture, c.device), c.expected)
            << c.picture.width() << "x" << c.picture.height() << " for " << c.device.width() << "x"
            << c.device.height();
    }
}

TEST(TransferRules, DeviceNamesAndDroppedFiles)
{
    EXPECT_EQ(DevicePictureTarget(kPictures, "/home/u/my.holiday.png"), kPictures + "\\my.jpg");
    EXPECT_EQ(DevicePictureTarget(kPictures, "/home/u.x/photo"), kPictures + "\\photo.jpg");
    EXPECT_EQ(DeviceCabTarget("/tmp/a.b/Tool.Setup.cab"), QString("\\Tool.Setup.cab"));
    EXPECT_EQ(InstallerArgument("\\Tool.cab"), QString("/delete 1 \"\\Tool.cab\""));

    const DroppedFiles dropped = SortDroppedFiles(
        {"/p/a.JPEG", "/p/b.bmp", "/p/c.Cab", "/p/d.txt", "/p.x/e", "/p/f.PNG", "/p/g.jpg", "/p/h.pcx", "/p/i.cab"});
    EXPECT_EQ(dropped.pictures, QStringList({"/p/h.pcx", "/p/g.jpg", "/p/f.PNG", "/p/b.bmp"}));
    EXPECT_EQ(dropped.cabs, QStringList({"/p/i.cab", "/p/c.Cab"}));
}

TEST_F(TransferWorkerTest, PicturesArriveAsJpegFilesOfTheDeviceSize)
{
    const QString tall = Picture("my.holiday.png", 500, 1000, ImageType::Png);
    const QString wide = Picture("wide.bmp", 1000, 500, ImageType::Bmp);
    const QString small = Picture("small.jpg", 100, 80, ImageType::Jpeg);
    const QString tiny = Picture("tiny.pcx", 100, 100, ImageType::Pcx);
    ScriptedReporter reporter;
    // Pictures are converted in a temporary folder of their own, which goes with the job.
    QTemporaryDir temporaries;
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporaries.path()));
    const TransferOutcome outcome = Run(SendPicturesWorker, {tall, wide, small, tiny}, reporter);
    qputenv("TMPDIR", tmpdir);
    EXPECT_EQ(QDir(temporaries.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_TRUE(outcome.reached);
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join('\n').toStdString();

    EXPECT_EQ(JpegSizeOf(PictureOnDevice("my.jpg")), QSize(240, 480));
    EXPECT_EQ(JpegSizeOf(PictureOnDevice("wide.jpg")), QSize(480, 240));
    // A small JPEG goes as it is; any other small picture becomes a JPEG of its own size.
    EXPECT_EQ(FileBytes(PictureOnDevice("small.jpg")), FileBytes(small));
    EXPECT_EQ(JpegSizeOf(PictureOnDevice("tiny.jpg")), QSize(100, 100));

    // Four files: base 5, span 95; the last share ends at 5 + 3*95/4 + 95*100/400.
    ASSERT_FALSE(reporter.positions.empty());
    EXPECT_EQ(reporter.positions.front(), 0);
    EXPECT_TRUE(std::is_sorted(reporter.positions.begin(), reporter.positions.end()));
    EXPECT_EQ(reporter.positions.back(), 5 + 3 * 95 / 4 + 95 * 100 / 400);
    EXPECT_EQ(reporter.previews.size(), 4u);
    EXPECT_TRUE(reporter.statuses.contains("file " + wide));
}

TEST_F(TransferWorkerTest, CancelDuringTheSecondOfThreeFilesStopsItAndCopiesNoFurtherFile)
{
    const QString first = Picture("first.png", 50, 50, ImageType::Png);
    const QString second = Picture("second.png", 50, 50, ImageType::Png);
    const QString third = Picture("third.png", 50, 50, ImageType::Png);
    setup_.texts.stopped = "stopped";
    ScriptedReporter reporter("second.png");
    const TransferOutcome outcome = Run(SendPicturesWorker, {first, second, third}, reporter);
    EXPECT_EQ(outcome.done, QStringList{"first.png \u2192 first.jpg"});
    EXPECT_EQ(outcome.failures, QStringList{second + ": stopped"});
    EXPECT_EQ(outcome.notDone, QStringList{third});
    EXPECT_TRUE(QFile::exists(PictureOnDevice("first.jpg")));
    EXPECT_FALSE(QFile::exists(PictureOnDevice("second.jpg")));
    EXPECT_FALSE(QFile::exists(PictureOnDevice("third.jpg")));
    EXPECT_EQ(QDir(OnDevice("My Documents/My Pictures")).entryList(QDir::Files), QStringList{"first.jpg"});
}

// Two pictures of one name in one batch both arrive, the second under a free name; a later batch
// replaces neither.
TEST_F(TransferWorkerTest, PicturesOfOneNameArriveUnderFreeNames)
{
    const QString png = Picture("same.png", 40, 40, ImageType::Png);
    const QString jpeg = Picture("same.jpg", 30, 30, ImageType::Jpeg);
    ScriptedReporter reporter;
    const TransferOutcome outcome = Run(SendPicturesWorker, {png, jpeg}, reporter);
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join('\n').toStdString();
    EXPECT_EQ(outcome.done, QStringList({"same.png \u2192 same.jpg", "same.jpg \u2192 same_2.jpg"}));
    EXPECT_EQ(JpegSizeOf(PictureOnDevice("same.jpg")), QSize(40, 40));
    EXPECT_EQ(FileBytes(PictureOnDevice("same_2.jpg")), FileBytes(jpeg));

    ScriptedReporter again;
    EXPECT_EQ(Run(SendPicturesWorker, {png}, again).done, QStringList{"same.png \u2192 same_3.jpg"});
    EXPECT_EQ(JpegSizeOf(PictureOnDevice("same.jpg")), QSize(40, 40));
}

TEST_F(TransferWorkerTest, FailuresNameTheFileAndTheReason)
{
    const QString broken = Pc("broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const QString blocked = Picture("blocked.png", 30, 30, ImageType::Png);
    // A folder where the picture should go: the copy is refused.
    ASSERT_TRUE(QDir().mkpath(PictureOnDevice("blocked.jpg")));
    const QString good = Picture("good.png", 30, 30, ImageType::Png);
    ScriptedReporter reporter;
    const TransferOutcome outcome = Run(SendPicturesWorker, {broken, blocked, good}, reporter);
    EXPECT_TRUE(outcome.reached);
    EXPECT_EQ(outcome.failures, QStringList({broken + ": unreadable", blocked + ": copy failed 5"}));
    EXPECT_TRUE(QFile::exists(PictureOnDevice("good.jpg")));
}

// Each cabinet's fate comes back: a package is installed (and removed by the installer), a file that
// is no cabinet is refused with the device's reason and removed, and a file that was not copied
// starts no installer, not even on the device's own cabinet of that name.
TEST_F(TransferWorkerTest, EachCabinetIsInstalledRefusedOrNotCopied)
{
    const QString package = Pc("Tool.Setup.cab");
    ASSERT_TRUE(QFile::copy(BuiltProgramFolder() + "DevFile/OV_WM5_PPC.ARM.CAB", package));
    const QString notCabinet = Pc("notes.cab");
    QFile file(notCabinet);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(10000, 'c'));
    file.close();
    // Not on the PC, but a package of that name is on the device.
    const QString missing = Pc("mine.cab");
    ASSERT_TRUE(QFile::copy(package, OnDevice("mine.cab")));
    ASSERT_TRUE(SaveImage(Image24(96, 96, {255, 255, 255}), setup_.cabPreview, ImageType::Bmp));

    ScriptedReporter reporter;
    const TransferOutcome outcome = Run(InstallCabsWorker, {notCabinet, missing, package}, reporter);
    EXPECT_TRUE(outcome.reached);
    EXPECT_EQ(outcome.done, QStringList{package + ": installed"}) << outcome.done.join('\n').toStdString();
    EXPECT_EQ(outcome.failures, QStringList({notCabinet + ": refused not a cabinet", missing + ": not copied"}))
        << outcome.failures.join('\n').toStdString();

    EXPECT_TRUE(FileBytes(OnDevice("Program Files/Orvanta/OvEntry.exe")).startsWith("OVSIM-AGENT"));
    EXPECT_FALSE(QFile::exists(OnDevice("Tool.Setup.cab")));
    EXPECT_FALSE(QFile::exists(OnDevice("notes.cab")));
    EXPECT_EQ(FileBytes(OnDevice("mine.cab")), FileBytes(package));
    EXPECT_EQ(reports_.filter("process-start \\Windows\\wceload.exe").size(), 2) << reports_.join('\n').toStdString();
    EXPECT_TRUE(reports_.filter("mine.cab").isEmpty()) << reports_.join('\n').toStdString();
    EXPECT_EQ(reporter.previews, std::vector<QSize>{QSize(96, 96)});
}

TEST_F(TransferWorkerTest, AnUnreachableDeviceCopiesNothing)
{
    setup_.remoteApi = [] { return std::make_unique<BridgeClient>(QHostAddress::LocalHost, 1, 500); };
    const QString picture = Picture("a.png", 30, 30, ImageType::Png);
    ScriptedReporter reporter;
    const TransferOutcome outcome = Run(SendPicturesWorker, {picture}, reporter);
    EXPECT_FALSE(outcome.reached);
    EXPECT_FALSE(QFile::exists(PictureOnDevice("a.jpg")));
    // The bar still crept through the share of the connection.
    EXPECT_EQ(reporter.positions.size(), 20u);
}

TEST(DeviceBrowserRules, PathsAndNamesThatMayCrossToThePc)
{
    EXPECT_EQ(JoinDevicePath("\\", "Temp"), QString("\\Temp"));
    EXPECT_EQ(JoinDevicePath("\\Temp", "a.txt"), QString("\\Temp\\a.txt"));
    EXPECT_EQ(ParentDevicePath("\\Temp\\a.txt"), QString("\\Temp"));
    EXPECT_EQ(ParentDevicePath("\\Temp"), QString("\\"));
    EXPECT_EQ(ParentDevicePath("\\"), QString("\\"));
    EXPECT_EQ(DeviceBaseName("\\My Documents\\Trip\\"), QString("Trip"));

    for (const char* good : {"note.txt", "My Pictures", ".hidden", "a..b"}) {
        EXPECT_TRUE(IsPlainDeviceName(good)) << good;
    }
    // What a lying device could list to make a copy land outside the chosen PC folder, or what
    // the device itself refuses.
    for (const QString& bad : {QString(), QString("."), QString(".."), QString("../x"), QString("a\\b"),
                               QString("/etc"), QString("c:"), QString("a*"), QString("tab\tname"),
                               QString("memo."), QString("memo "), QString(256, u'n')}) {
        EXPECT_FALSE(IsPlainDeviceName(bad)) << bad.toStdString();
    }
}

// Copies both ways with the browser's workers: a large file moves the bar block by block, a
// folder arrives with all it holds, and the copy back matches.
TEST_F(TransferWorkerTest, BrowserCopiesMoveTheBarAsTheBytesGo)
{
    QByteArray big(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i) {
        big[i] = char(i * 31 / 7);
    }
    ASSERT_TRUE(QDir().mkpath(Pc("album/inner")));
    QFile file(Pc("album/inner/big.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(big);
    file.close();

    BrowserSetup browser;
    browser.remoteApi = setup_.remoteApi;
    browser.target = "\\Temp";
    browser.texts.copying = "copy %1";
    const auto run = [&](auto worker, const QStringList& items, ScriptedReporter& reporter) {
        return Run(worker, items, reporter, browser);
    };

    ScriptedReporter up;
    EXPECT_TRUE(run(CopyToDeviceWorker, {Pc("album")}, up).failures.isEmpty());
    EXPECT_EQ(FileBytes(OnDevice("Temp/album/inner/big.bin")), big);
    EXPECT_GT(std::set<int>(up.positions.begin(), up.positions.end()).size(), 5u);
    EXPECT_EQ(up.positions.back(), 100);

    ScriptedReporter down;
    browser.target = Pc("back");
    ASSERT_TRUE(QDir().mkpath(browser.target));
    browser.sizes.insert("\\Temp\\album\\inner\\big.bin", big.size());
    EXPECT_TRUE(run(CopyFromDeviceWorker, {"\\Temp\\album\\inner\\big.bin"}, down).failures.isEmpty());
    EXPECT_EQ(FileBytes(Pc("back/big.bin")), big);
    EXPECT_GT(std::set<int>(down.positions.begin(), down.positions.end()).size(), 5u);
}

// Copies that meet an existing file ask first, both ways: the answers decide file by file, an
// "all" answer decides the rest without asking, and Cancel ends the copy there.
TEST_F(TransferWorkerTest, BrowserCopiesAskBeforeReplacing)
{
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(QDir().mkpath(Pc("up")) && QDir().mkpath(Pc("down")));
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        ASSERT_TRUE(write(Pc("up/") + name, "new"));
        ASSERT_TRUE(write(OnDevice("Temp/") + name, "old"));
        ASSERT_TRUE(write(Pc("down/") + name, "pc"));
    }
    BrowserSetup browser;
    browser.remoteApi = setup_.remoteApi;
    browser.texts.replaceOnPc = "replace on the PC %1?";
    browser.texts.replaceOnDevice = "replace on the device %1?";
    browser.texts.stopped = "stopped";
    const auto run = [&](auto worker, const QStringList& items, ScriptedReporter& reporter) {
        return Run(worker, items, reporter, browser);
    };

    browser.target = "\\Temp";
    ScriptedReporter up;
    up.answers = {ReplaceChoice::Skip, ReplaceChoice::ReplaceAll};
    const TransferOutcome sent = run(CopyToDeviceWorker, {Pc("up/a.txt"), Pc("up/b.txt"), Pc("up/c.txt")}, up);
    EXPECT_EQ(up.questions, QStringList({"replace on the device \\Temp\\a.txt?", "replace on the device \\Temp\\b.txt?"}));
    EXPECT_EQ(FileBytes(OnDevice("Temp/a.txt")), "old");
    EXPECT_EQ(FileBytes(OnDevice("Temp/b.txt")), "new");
    EXPECT_EQ(FileBytes(OnDevice("Temp/c.txt")), "new");
    EXPECT_EQ(sent.kept, QStringList{"\\Temp\\a.txt"});
    EXPECT_EQ(sent.done, QStringList({Pc("up/b.txt"), Pc("up/c.txt")}));

    browser.target = Pc("down");
    ScriptedReporter down;
    down.answers = {ReplaceChoice::Replace, ReplaceChoice::Cancel};
    const TransferOutcome fetched =
        run(CopyFromDeviceWorker, {"\\Temp\\a.txt", "\\Temp\\b.txt", "\\Temp\\c.txt"}, down);
    EXPECT_EQ(down.questions.size(), 2);
    EXPECT_EQ(FileBytes(Pc("down/a.txt")), "old");
    EXPECT_EQ(FileBytes(Pc("down/b.txt")), "pc");
    EXPECT_EQ(FileBytes(Pc("down/c.txt")), "pc");
    EXPECT_EQ(fetched.done, QStringList{"\\Temp\\a.txt"});
    EXPECT_EQ(fetched.notDone, QStringList{"\\Temp\\c.txt"});
    // Nothing is left beside the targets.
    EXPECT_EQ(QDir(Pc("down")).entryList(QDir::Files), QStringList({"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(QDir(OnDevice("Temp")).entryList(QDir::Files), QStringList({"a.txt", "b.txt", "c.txt"}));
}

// The device goes away in the middle of a copy to it (the cable pulled): the partial copy cannot
// be removed then, so the report names it and the item does not claim that nothing was kept; the
// next session that reaches the device removes it.
TEST_F(TransferWorkerTest, PartialCopyLeftByALostDeviceIsNamedAndRemovedNextTime)
{
    QFile file(Pc("big.cab"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2 * 1024 * 1024, 'c'));
    file.close();
    const QString root = bridge_->Files().Root();
    BrowserSetup browser;
    browser.target = "\\Temp";
    browser.texts.stopped = "stopped";
    browser.texts.cut = "cut";
    setup_.texts.stopped = "stopped";
    setup_.texts.cut = "cut";
    struct Case {
        const char* what;
        std::function<void(ProgressReporter&, TransferOutcome&)> run;
        QString folder;  // where the copy goes, below the device root
    };
    const Case cases[] = {
        {"cabinet", [&](ProgressReporter& p, TransferOutcome& o) { InstallCabsWorker({Pc("big.cab")}, p, setup_, o); },
         ""},
        {"file window", [&](ProgressReporter& p, TransferOutcome& o) { CopyToDeviceWorker({Pc("big.cab")}, p, browser, o); },
         "Temp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quint16 port = bridge_->Port();
        setup_.remoteApi = browser.remoteApi = [port] {
            return std::make_unique<BridgeClient>(QHostAddress::LocalHost, port, 5000);
        };
        bridge_->Control("bridge-pace 20");
        const QDir folder(root + "/" + c.folder);
        const auto partial = [&folder] { return folder.entryList({"~orv*.tmp"}, QDir::Files); };
        ScriptedReporter reporter;
        TransferOutcome outcome;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            c.run(reporter, outcome);
            done = true;
        });
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (bridge_ && !partial().isEmpty()) {
                bridge_.reset();  // the device is gone, and stays gone for now
            }
        }
        worker.join();
        ASSERT_FALSE(bridge_);
        ASSERT_EQ(partial().size(), 1);
        const QString left = (c.folder.isEmpty() ? "\\" : "\\" + c.folder + "\\") + partial().front();
        EXPECT_TRUE(outcome.linkLost);
        EXPECT_EQ(outcome.leftOnDevice, QStringList{left});
        EXPECT_EQ(outcome.failures, QStringList{Pc("big.cab") + ": cut"});
        EXPECT_TRUE(TransferReport(QString(), outcome, "failed").endsWith(u'\n' + left));

        // Back again: the next session removes it, and nothing else.
        bridge_ = std::make_unique<DeviceBridge>(dir_.path() + "/device", kPictures, BridgeIdentity{});
        ASSERT_TRUE(bridge_->Listen(QHostAddress::LocalHost, 0));
        const quint16 again = bridge_->Port();
        std::atomic<bool> reached{false};
        std::atomic<bool> ended{false};
        std::thread next([&] {
            BridgeClient client(QHostAddress::LocalHost, again, 5000);
            {
                const RemoteApiSession session(client);
                reached = session.Connected();
            }
            ended = true;
        });
        while (!ended) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        next.join();
        EXPECT_TRUE(reached);
        EXPECT_EQ(partial(), QStringList());
        EXPECT_FALSE(folder.exists("big.cab"));
    }
}
