// orvanta-vcam as a video program sees it: its YUV4MPEG2 stream read back by ffprobe and ffmpeg
// (Debian's ffmpeg), for a published picture and for a feed that is off.

#include "platform/camera_block.h"
#include "platform/image.h"
#include "support/temp_app_folder.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray RunProgram(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(20000);
    if (exitCode) {
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    return process.readAllStandardOutput();
}

class VcamStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        name_ = UseTestCameraBlock() + QStringLiteral("_vcam");
        qputenv("ORVANTA_CAMERA_BLOCK", name_.toLocal8Bit());
        ffprobe_ = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
        ffmpeg_ = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        ASSERT_FALSE(ffprobe_.isEmpty() || ffmpeg_.isEmpty()) << "ffprobe and ffmpeg come with scripts/install-deps";
        QString failure;
        ASSERT_TRUE(block_.Create(name_, failure)) << failure.toStdString();
    }
    void TearDown() override
    {
        block_.Remove();
        qunsetenv("ORVANTA_CAMERA_BLOCK");
    }

    // The stream of `frames` pictures, as a file.
    QString Record(int frames)
    {
        const QString file = dir_.filePath(QStringLiteral("feed%1.y4m").arg(++recordings_));
        QProcess vcam;
        vcam.setStandardOutputFile(file);
        vcam.start(BuiltProgramFolder() + QStringLiteral("orvanta-vcam"), {QStringLiteral("--frames"), QString::number(frames)});
        EXPECT_TRUE(vcam.waitForFinished(20000));
        EXPECT_EQ(vcam.exitCode(), 0) << vcam.readAllStandardError().toStdString();
        return file;
    }

    // The first pixel of the first frame, as ffmpeg decodes it to RGB.
    QByteArray FirstPixel(const QString& file)
    {
        return RunProgram(ffmpeg_, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                             QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                             QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                             QStringLiteral("-")})
            .left(3);
    }

    static void ExpectNear(const QByteArray& rgb, int r, int g, int b)
    {
        ASSERT_EQ(rgb.size(), 3);
        const int got[3] = {static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2])};
        const int want[3] = {r, g, b};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got[i], want[i], 6) << "channel " << i;
        }
    }

    QString name_;
    QString ffprobe_;
    QString ffmpeg_;
    CameraBlock block_;
    QTemporaryDir dir_;
    int recordings_ = 0;
};

}  // namespace

TEST_F(VcamStream, FramesOfThePublishedPicture)
{
    // Blue, with a red square at the top left: the top row of the stream is the block's last row.
    Image24 picture(320, 240, {0, 0, 255});
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            picture.SetPixel(x, y, {255, 0, 0});
        }
    }
    block_.Publish(picture);
    const QString file = Record(3);
    int exitCode = 0;
    const QByteArray probe =
        RunProgram(ffprobe_,
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name,width,height,nb_read_frames,r_frame_rate"), QStringLiteral("-of"),
             QStringLiteral("default=noprint_wrappers=1"), file},
            &exitCode);
    EXPECT_EQ(exitCode, 0);
    for (const char* line : {"width=320", "height=240", "nb_read_frames=3", "r_frame_rate=5/1"}) {
        EXPECT_TRUE(probe.contains(line)) << line << " in\n" << probe.toStdString();
    }
    ExpectNear(FirstPixel(file), 255, 0, 0);
}

TEST_F(VcamStream, BlackWhileTheFeedIsOff)
{
    block_.Publish(Image24(320, 240, {255, 255, 255}));
    block_.ClearValid();
    ExpectNear(FirstPixel(Record(1)), 0, 0, 0);
}

TEST_F(VcamStream, BlackOnceTheWriterIsKilled)
{
    // The writer is a process of its own that publishes white, says so through a pipe and waits
    // to be killed.
    block_.Remove();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        CameraBlock block;
        QString failure;
        if (block.Create(name_, failure)) {
            block.Publish(Image24(320, 240, {255, 255, 255}));
            (void)!write(ready[1], "1", 1);
        }
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    CameraBlockReader reader;
    ASSERT_TRUE(reader.Open(name_));
    EXPECT_TRUE(reader.PictureValid());
    ExpectNear(FirstPixel(Record(1)), 255, 255, 255);

    kill(writer, SIGKILL);
    ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
    // The block still says valid; the free lock tells that nobody stands behind it.
    EXPECT_FALSE(reader.PictureValid());
    ExpectNear(FirstPixel(Record(1)), 0, 0, 0);
    shm_unlink(name_.toLocal8Bit().constData());
}
