// Video files and the screen recorder: both formats read back by libavformat, letter-boxing, a
// writer killed mid-file, a disk that fills up, file numbering, the once-a-second repeat and the
// stop, and frames dropped when the encoder falls behind.

#include "platform/video_file.h"
#include "support/video_probe.h"
#include "view/screen_recorder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

const Rgb kOrange{240, 130, 20};
const Rgb kBlue{20, 60, 220};

// Top half orange, bottom half blue.
Image24 TwoColours(int width, int height)
{
    Image24 picture(width, height, kOrange);
    for (int y = height / 2; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.SetPixel(x, y, kBlue);
        }
    }
    return picture;
}

// Random pixels written straight into the rows (a screen made this way passes through no Qt
// conversion, which hands large pictures to a thread pool of its own).
template <typename Picture>
Picture Noise(int width, int height, quint32 seed, int bytesPerPixel)
{
    Picture picture(width, height);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        random.fillRange(reinterpret_cast<quint32*>(picture.Row(y)), width * bytesPerPixel / 4);
    }
    return picture;
}

bool Near(QRgb pixel, Rgb expected, int tolerance = 24)
{
    return std::abs(qRed(pixel) - expected.r) <= tolerance &&
           std::abs(qGreen(pixel) - expected.g) <= tolerance &&
           std::abs(qBlue(pixel) - expected.b) <= tolerance;
}

int CreateFile(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

// Runs `child` in a forked process and returns its wait status.
template <typename Child>
int InChild(Child child)
{
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(child());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

struct FormatCase {
    VideoFormat format;
    const char* codec;
};
const FormatCase kFormats[] = {{VideoFormat::Mp4H264, "h264"}, {VideoFormat::WebmVp9, "vp9"}};

}  // namespace

TEST(VideoFile, LetterBoxKeepsTheShapeOnEvenCoordinates)
{
    const struct {
        QSize picture;
        QSize frame;
        QRect expected;
    } cases[] = {
        {{240, 320}, {240, 320}, {0, 0, 240, 320}},
        {{320, 240}, {240, 320}, {0, 70, 240, 180}},  // turned: bars above and below
        {{480, 800}, {240, 320}, {24, 0, 192, 320}},  // taller: bars left and right
        {{3, 1000}, {100, 100}, {48, 0, 2, 100}},     // never narrower than the chroma allows
        {{0, 100}, {100, 100}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LetterBox(c.picture, c.frame), c.expected)
            << c.picture.width() << "x" << c.picture.height();
    }
    EXPECT_EQ(VideoFile::FrameSize({241, 319}), QSize(240, 318));
}

TEST(VideoFile, BothFormatsPlayWithTheirTimingAndPicture)
{
    QTemporaryDir dir;
    for (const FormatCase& f : kFormats) {
        const QString path = dir.filePath(QStringLiteral("clip") + VideoFile::Extension(f.format));
        VideoFile file;
        VideoSettings settings;
        settings.format = f.format;
        settings.size = {240, 320};
        ASSERT_TRUE(file.Open(CreateFile(path), settings)) << file.ErrorText().toStdString();
        // Irregular arrival times, as a device sends them; the last frame lasts until 3 s.
        const Image24 picture = TwoColours(240, 320);
        for (int64_t ms : {0, 40, 90, 400, 1500, 1530, 2600, 3000}) {
            ASSERT_TRUE(file.Write(picture, ms));
        }
        ASSERT_TRUE(file.Finish()) << file.ErrorText().toStdString();
        EXPECT_EQ(QFileInfo(path).size(), file.BytesWritten());

        const VideoProbe probe = ProbeVideo(path);
        ASSERT_TRUE(probe.opened) << f.codec;
        EXPECT_EQ(probe.streams, 1);
        EXPECT_EQ(probe.codec, QLatin1String(f.codec));
        EXPECT_EQ(probe.size, QSize(240, 320));
        EXPECT_EQ(probe.frames, 8);
        EXPECT_NEAR(static_cast<double>(probe.durationMs), 3000.0, 100.0) << f.codec;
        ASSERT_FALSE(probe.firstFrame.isNull());
        EXPECT_TRUE(Near(probe.firstFrame.pixel(120, 60), kOrange));
        EXPECT_TRUE(Near(probe.firstFrame.pixel(120, 260), kBlue));
    }
}

TEST(VideoFile, APictureOfAnotherShapeIsLetterBoxed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turned.mp4"));
    VideoFile file;
    VideoSettings settings;
    settings.size = {240, 320};
    ASSERT_TRUE(file.Open(CreateFile(path), settings));
    ASSERT_TRUE(file.Write(Image24(320, 240, kOrange), 0));
    ASSERT_TRUE(file.Finish());
    const VideoProbe probe = ProbeVideo(path);
    ASSERT_FALSE(probe.firstFrame.isNull());
    EXPECT_TRUE(Near(probe.firstFrame.pixel(120, 20), {0, 0, 0}));  // the bar above
    EXPECT_TRUE(Near(probe.firstFrame.pixel(120, 160), kOrange));
    EXPECT_TRUE(Near(probe.firstFrame.pixel(120, 300), {0, 0, 0}));  // the bar below
}

TEST(VideoFile, AKilledWriterLeavesAFileThatPlaysUpToTheLastSecond)
{
    QTemporaryDir dir;
    for (const FormatCase& f : kFormats) {
        const QString path = dir.filePath(QStringLiteral("killed") + VideoFile::Extension(f.format));
        const int status = InChild([&] {
            VideoFile file;
            VideoSettings settings;
            settings.format = f.format;
            settings.size = {240, 320};
            if (!file.Open(CreateFile(path), settings)) {
                return 1;
            }
            for (int64_t ms = 0; ms <= 2500; ms += 100) {
                file.Write(Noise<Image24>(240, 320, static_cast<quint32>(ms), 3), ms);
            }
            ::kill(::getpid(), SIGKILL);
            return 2;
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << f.codec;

        QProcess ffprobe;
        ffprobe.start(
            QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
        ASSERT_TRUE(ffprobe.waitForFinished(20000));
        EXPECT_EQ(ffprobe.exitCode(), 0) << ffprobe.readAllStandardError().toStdString();
        EXPECT_EQ(ffprobe.readAllStandardOutput().trimmed(), QByteArray(f.codec));
        const VideoProbe probe = ProbeVideo(path);
        EXPECT_GE(probe.durationMs, 1000) << f.codec;
        EXPECT_FALSE(probe.firstFrame.isNull()) << f.codec;
    }
}

TEST(VideoFile, AFullDiskStopsTheFileWithItsErrorAndKeepsWhatWasWritten)
{
    // Nothing fits: the header already fails.
    VideoFile full;
    VideoSettings settings;
    settings.size = {240, 320};
    EXPECT_FALSE(full.Open(::open("/dev/full", O_WRONLY), settings));
    EXPECT_EQ(full.Error(), VideoError::Write);
    EXPECT_EQ(full.ErrorNumber(), ENOSPC);
    EXPECT_FALSE(full.ErrorText().isEmpty());

    // The disk fills up a few seconds in (a file size limit stands in for it).
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("limited.mp4"));
    const int status = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1536 * 1024, 1536 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        VideoFile file;
        if (!file.Open(CreateFile(path), settings)) {
            return 1;
        }
        for (int64_t ms = 0; ms < 60000; ms += 100) {
            if (!file.Write(Noise<Image24>(240, 320, static_cast<quint32>(ms), 3), ms)) {
                file.Finish();
                return file.Error() == VideoError::Write && file.ErrorNumber() == EFBIG ? 0 : 3;
            }
        }
        return 4;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const VideoProbe probe = ProbeVideo(path);
    EXPECT_TRUE(probe.opened);
    EXPECT_GE(probe.durationMs, 1000);
}

TEST(ScreenRecorder, NumbersItsFilesRepeatsTheLastPictureAndLastsUntilTheStop)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QFile kept(folder + QStringLiteral("Record001.mp4"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("kept");
    kept.close();

    bool failed = false;
    ScreenRecorder recorder([&] { failed = true; });
    VideoSettings settings;
    settings.size = {240, 320};
    settings.frameRateCap = 10;
    ASSERT_TRUE(recorder.Start(folder, settings));
    EXPECT_EQ(recorder.Path(), folder + QStringLiteral("Record002.mp4"));
    SnapshotFrame frame = recorder.TakeFrame();
    frame.screen = ScreenPixels(240, 320, kOrange);  // made here: no Qt conversion hands it to a pool
    recorder.Offer(std::move(frame));
    // The cap lets the next frame in a tenth of a second later.
    EXPECT_GT(recorder.NextFrameDueMs(), 0);
    EXPECT_LE(recorder.NextFrameDueMs(), 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    EXPECT_TRUE(recorder.Stop());
    EXPECT_FALSE(failed);

    const ScreenRecorder::Status status = recorder.CurrentStatus();
    EXPECT_EQ(status.frames, 4);  // the picture, two repeats, and the picture again at the stop
    EXPECT_EQ(status.dropped, 0);
    const VideoProbe probe = ProbeVideo(recorder.Path());
    EXPECT_EQ(probe.frames, 4);
    EXPECT_NEAR(static_cast<double>(probe.durationMs), 2300.0, 150.0);
    EXPECT_EQ(status.bytes, QFileInfo(recorder.Path()).size());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
}

// The once-a-second repeat and the key frame it brings keep to the frame-rate cap: neither a
// repeat just after a frame nor a frame just after a repeat. The clock is the test's own.
TEST(ScreenRecorder, RepeatsKeepToTheFrameRateCap)
{
    QTemporaryDir dir;
    std::atomic<int64_t> now{0};
    ScreenRecorder recorder({}, [&now] { return now.load(); });
    VideoSettings settings;
    settings.size = {240, 320};
    settings.frameRateCap = 5;
    ASSERT_TRUE(recorder.Start(dir.path() + u'/', settings));
    const auto offer = [&recorder] {
        SnapshotFrame frame = recorder.TakeFrame();
        frame.screen = ScreenPixels(240, 320, kOrange);
        recorder.Offer(std::move(frame));
    };
    const auto encoded = [&recorder](int64_t frames) {
        for (int i = 0; i < 2000 && recorder.CurrentStatus().frames < frames; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return recorder.CurrentStatus().frames >= frames;
    };
    offer();
    // A frame a little before the key frame is due, then time passes beyond it.
    now = 900;
    ASSERT_EQ(recorder.NextFrameDueMs(), 0);
    offer();
    now = 1150;
    ASSERT_TRUE(encoded(3));
    // The next frame waits for the cap, counted from the repeat.
    now += recorder.NextFrameDueMs();
    offer();
    now += 300;
    EXPECT_TRUE(recorder.Stop());

    const VideoProbe probe = ProbeVideo(recorder.Path());
    ASSERT_EQ(probe.frames, 5);
    std::string times;
    for (int64_t ms : probe.frameMs) {
        times += std::to_string(ms) + " ";
    }
    for (size_t i = 1; i < probe.frameMs.size(); ++i) {
        EXPECT_GE(probe.frameMs[i] - probe.frameMs[i - 1], 200) << times;
    }
}

TEST(ScreenRecorder, DropsTheOldestFramesWhenTheEncoderFallsBehind)
{
    QTemporaryDir dir;
    ScreenRecorder recorder({});
    VideoSettings settings;
    settings.size = {320, 320};
    constexpr int kOffered = 40;
    // Made before the start, so that the offers come faster than the encoder even in a slow
    // (instrumented) build and no once-a-second repeat falls between them.
    std::vector<ScreenPixels> pictures;
    for (int i = 0; i < kOffered; ++i) {
        pictures.push_back(Noise<ScreenPixels>(320, 320, static_cast<quint32>(i), 4));
    }
    ASSERT_TRUE(recorder.Start(dir.path() + u'/', settings));
    for (ScreenPixels& picture : pictures) {
        SnapshotFrame frame = recorder.TakeFrame();
        frame.screen = std::move(picture);
        recorder.Offer(std::move(frame));
    }
    // A moment later, so that the last picture is shown once more until the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(recorder.Stop());
    const ScreenRecorder::Status status = recorder.CurrentStatus();
    EXPECT_GT(status.dropped, 0);
    // Every offered frame was either encoded or counted as dropped; the stop adds one.
    EXPECT_EQ(status.frames - 1 + status.dropped, kOffered);
    EXPECT_EQ(ProbeVideo(recorder.Path()).frames, status.frames);
}

TEST(ScreenRecorder, AFolderThatCannotBeWrittenLeavesNoFile)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ScreenRecorder recorder({});
    VideoSettings settings;
    settings.size = {240, 320};
    EXPECT_FALSE(recorder.Start(blocker + u'/', settings));
    EXPECT_FALSE(recorder.Recording());
    EXPECT_EQ(recorder.Error(), VideoError::Write);
    EXPECT_FALSE(recorder.ErrorText().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("blocker")});
}
