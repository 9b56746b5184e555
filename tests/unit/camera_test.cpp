// The camera feed: where the device image lands in the 320 × 240 picture, what the picture shows,
// the shared block (layout, owner-only mode, links and foreign blocks refused) and the thread's
// reaction to the feed being turned off and to the connection ending.

#include "platform/camera_block.h"
#include "platform/image.h"
#include "support/temp_app_folder.h"
#include "view/camera_feed.h"
#include "view/camera_picture.h"

#include <QGuiApplication>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::string ShmPath(const QString& name)
{
    return "/dev/shm" + name.toStdString();
}

// The block as another program sees it: mapped straight from the file, read-only.
struct RawBlock {
    explicit RawBlock(const QString& name)
    {
        const int fd = shm_open(name.toLocal8Bit().constData(), O_RDONLY, 0);
        if (fd >= 0) {
            fstat(fd, &info);
            void* p = mmap(nullptr, camera::kBlockBytes, PROT_READ, MAP_SHARED, fd, 0);
            data = p == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(p);
            close(fd);
        }
    }
    ~RawBlock()
    {
        if (data) {
            munmap(const_cast<uint8_t*>(data), camera::kBlockBytes);
        }
    }
    uint32_t Word(std::size_t offset) const { return qFromLittleEndian<uint32_t>(data + offset); }
    uint32_t Valid() const { return __atomic_load_n(reinterpret_cast<const uint32_t*>(data + 12), __ATOMIC_ACQUIRE); }
    // Camera pixel (x, y), y from the top, as R, G, B.
    Rgb Pixel(int x, int y) const
    {
        const uint8_t* p = data + camera::kPixelsOffset + static_cast<std::size_t>(239 - y) * 960 + 3 * x;
        return {p[2], p[1], p[0]};
    }
    const uint8_t* data = nullptr;
    struct stat info {};
};

// Text needs fonts, and fonts need the application object.
void EnsureGuiApplication()
{
    static int argc = 1;
    static char name[] = "view_tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) {
        new QGuiApplication(argc, argv);
    }
}

QString TestName(const char* what)
{
    return UseTestCameraBlock() + QLatin1Char('_') + QLatin1String(what);
}

}  // namespace

TEST(CameraPicture, DestinationKeepsProportionsInSinglePrecision)
{
    struct Case {
        QSize image;
        bool stretch;
        QRect expected;
    };
    const Case cases[] = {
        {{240, 320}, false, {70, 0, 179, 240}},   // r = 1.3333334f: trunc(240 / r) = 179
        {{320, 240}, false, {0, 0, 320, 240}},    // the camera's own shape fills it
        {{400, 240}, false, {0, 24, 320, 192}},   // wider: bands above and below
        {{480, 800}, false, {88, 0, 144, 240}},
        {{240, 320}, true, {0, 0, 320, 240}},
        {{}, false, {0, 0, 320, 240}},            // no device image yet
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CameraDestination(c.image, c.stretch), c.expected) << c.image.width() << "x" << c.image.height();
    }
}

TEST(CameraPicture, PortraitScreenGetsBarsOf70And71)
{
    const ScreenPixels screen(240, 320, {255, 255, 255});
    Image24 camera(320, 240, {1, 2, 3});  // whatever the last picture left
    RenderCameraPicture(camera, {&screen, false, nullptr, {}});
    for (int y : {0, 239}) {
        EXPECT_EQ(camera.Pixel(69, y), (Rgb{0, 0, 0}));
        EXPECT_EQ(camera.Pixel(70, y), (Rgb{255, 255, 255}));
        EXPECT_EQ(camera.Pixel(248, y), (Rgb{255, 255, 255}));
        EXPECT_EQ(camera.Pixel(249, y), (Rgb{0, 0, 0}));
        EXPECT_EQ(camera.Pixel(319, y), (Rgb{0, 0, 0}));
    }
}

TEST(CameraPicture, StretchMapsCornersAndNoImageShowsTheName)
{
    ScreenPixels screen(480, 800, {0, 0, 200});
    screen.SetPixel(0, 0, {200, 0, 0});
    screen.SetPixel(479, 799, {0, 200, 0});
    Image24 camera;
    RenderCameraPicture(camera, {&screen, true, nullptr, {}});
    ASSERT_EQ(camera.Size(), QSize(320, 240));
    EXPECT_EQ(camera.Pixel(0, 0), (Rgb{200, 0, 0}));
    EXPECT_EQ(camera.Pixel(319, 239), (Rgb{0, 0, 200}));  // nearest pixel, not smoothed
    EXPECT_EQ(camera.Pixel(160, 120), (Rgb{0, 0, 200}));

    EnsureGuiApplication();
    const ScreenPixels none;
    RenderCameraPicture(camera, {&none, false, nullptr, {}});
    int lit = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 80; ++x) {
            lit += camera.Pixel(x, y) != Rgb{} ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 20) << "the name is drawn at the top left";
    EXPECT_EQ(camera.Pixel(319, 239), (Rgb{}));
}

TEST(CameraPicture, DrawingsWithoutKeyColourOrTransparency)
{
    const ScreenPixels screen(320, 240, {100, 100, 100});
    // An overlay of a 400 × 300 view whose screen area is (40, 30, 320 × 240): a red stroke, a
    // patch of the key colour and transparency everywhere else.
    QImage overlay(400, 300, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    for (int y = 30; y < 40; ++y) {
        for (int x = 40; x < 60; ++x) {
            overlay.setPixel(x, y, qRgb(255, 0, 0));
            overlay.setPixel(x + 100, y + 100, kOverlayKeyColour);
        }
    }
    Image24 camera;
    RenderCameraPicture(camera, {&screen, true, &overlay, {40, 30, 320, 240}});
    EXPECT_EQ(camera.Pixel(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(camera.Pixel(19, 9), (Rgb{255, 0, 0}));
    EXPECT_EQ(camera.Pixel(20, 10), (Rgb{100, 100, 100}));
    EXPECT_EQ(camera.Pixel(105, 105), (Rgb{100, 100, 100})) << "the key colour is left out";

    // With proportions kept the overlay follows the device image into its rectangle.
    const ScreenPixels portrait(240, 320, {100, 100, 100});
    QImage tall(240, 320, QImage::Format_ARGB32_Premultiplied);
    tall.fill(Qt::transparent);
    tall.setPixel(0, 0, qRgb(0, 255, 0));
    tall.setPixel(1, 0, qRgb(0, 255, 0));
    RenderCameraPicture(camera, {&portrait, false, &tall, {0, 0, 240, 320}});
    EXPECT_EQ(camera.Pixel(70, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(camera.Pixel(69, 0), (Rgb{0, 0, 0}));
}

TEST(CameraBlock, LayoutModeAndValid)
{
    const QString name = TestName("layout");
    CameraBlock block;
    QString failure;
    ASSERT_TRUE(block.Create(name, failure)) << failure.toStdString();
    Image24 picture(320, 240, {10, 20, 30});
    picture.SetPixel(0, 239, {1, 2, 3});  // bottom-left: the first pixel stored
    block.Publish(picture);
    {
        RawBlock raw(name);
        ASSERT_NE(raw.data, nullptr);
        EXPECT_EQ(raw.info.st_mode & 0777, 0600u) << "other users must not read the screen";
        EXPECT_EQ(raw.info.st_size, 230416);
        const uint8_t header[16] = {0x40, 1, 0, 0, 0xF0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0};
        EXPECT_EQ(std::memcmp(raw.data, header, 16), 0);
        const uint8_t first[6] = {3, 2, 1, 30, 20, 10};  // blue, green, red
        EXPECT_EQ(std::memcmp(raw.data + 16, first, 6), 0);

        block.ClearValid();
        EXPECT_EQ(raw.Word(camera::kValidOffset), 0u);
        EXPECT_EQ(std::memcmp(raw.data + 16, first, 6), 0) << "the pixels keep the last picture";
    }
    EXPECT_TRUE(block.Remove());
    EXPECT_NE(access(ShmPath(name).c_str(), F_OK), 0);
}

TEST(CameraBlock, LaxOrLinkedOrForeignBlocksAreNotUsed)
{
    // An earlier block of ours readable by others is replaced, not reused.
    const QString lax = TestName("lax");
    const std::string laxPath = ShmPath(lax);
    {
        const int fd = open(laxPath.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        fchmod(fd, 0644);
        close(fd);
    }
    CameraBlock block;
    QString failure;
    ASSERT_TRUE(block.Create(lax, failure)) << failure.toStdString();
    struct stat info {};
    ASSERT_EQ(stat(laxPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    block.Remove();

    // A symbolic link under the name is never followed.
    const QString linked = TestName("link");
    const std::string target = ShmPath(TestName("target"));
    const int fd = open(target.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(symlink(target.c_str(), ShmPath(linked).c_str()), 0);
    CameraBlock viaLink;
    EXPECT_FALSE(viaLink.Create(linked, failure));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Error create memory file"))) << failure.toStdString();
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0) << "the link's target stays untouched";
    unlink(ShmPath(linked).c_str());
    unlink(target.c_str());

    // A block that another user made under the name is left alone, by writer and reader.
    if (geteuid() != 0) {
        GTEST_SKIP() << "making another user's block needs root";
    }
    const QString foreign = TestName("foreign");
    const std::string foreignPath = ShmPath(foreign);
    const int other = open(foreignPath.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(ftruncate(other, 230416), 0);
    ASSERT_EQ(fchown(other, 65534, 65534), 0);
    close(other);
    CameraBlock writer;
    EXPECT_FALSE(writer.Create(foreign, failure));
    EXPECT_TRUE(failure.contains(QStringLiteral("another user"))) << failure.toStdString();
    CameraBlockReader reader;
    EXPECT_FALSE(reader.Open(foreign));
    unlink(foreignPath.c_str());
}

TEST(CameraBlock, ReaderChecksTheHeaderAndNoticesRemoval)
{
    const QString name = TestName("reader");
    CameraBlock block;
    QString failure;
    ASSERT_TRUE(block.Create(name, failure));
    CameraBlockReader reader;
    ASSERT_TRUE(reader.Open(name));
    EXPECT_FALSE(reader.HeaderValid()) << "a fresh block has no header yet";
    EXPECT_FALSE(reader.PictureValid());
    block.Publish(Image24(320, 240));
    EXPECT_TRUE(reader.HeaderValid());
    EXPECT_TRUE(reader.PictureValid());
    EXPECT_FALSE(reader.Removed());
    block.Remove();
    EXPECT_TRUE(reader.Removed());

    // Too small to hold a picture.
    const std::string small = ShmPath(TestName("small"));
    const int fd = open(small.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    ASSERT_EQ(ftruncate(fd, 1000), 0);
    close(fd);
    EXPECT_FALSE(reader.Open(TestName("small")));
    unlink(small.c_str());
}

TEST(CameraFeed, OffClearsValidAtOnceAndStopIsPrompt)
{
    qputenv("ORVANTA_CAMERA_BLOCK", TestName("feed").toLocal8Bit());
    std::atomic<int> pictures{0};
    std::vector<QString> reports;
    {
        CameraFeed feed(
            [&](Image24& picture, bool, bool) {
                picture = Image24(320, 240, {0, 200, 0});
                ++pictures;
            },
            [&](const QString& text, bool) { reports.push_back(text); });
        feed.SetOptions({true, true, false});
        feed.Start();
        ASSERT_TRUE(feed.Running());
        RawBlock raw(camera::BlockName());
        ASSERT_NE(raw.data, nullptr);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (raw.Valid() != 1 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(raw.Valid(), 1u);
        EXPECT_EQ(raw.Pixel(5, 5), (Rgb{0, 200, 0}));

        feed.SetOptions({false, true, false});
        EXPECT_EQ(raw.Valid(), 0u) << "at once, not at the thread's next pass";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(raw.Valid(), 0u);
        EXPECT_EQ(raw.Pixel(5, 5), (Rgb{0, 200, 0})) << "the pixels keep the last picture";

        // The thread idles in 2000 ms waits now; the connection ending still ends it at once.
        const auto before = std::chrono::steady_clock::now();
        feed.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2000));
        EXPECT_FALSE(feed.Running());
        EXPECT_TRUE(feed.Close());
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_NE(access(ShmPath(camera::BlockName()).c_str(), F_OK), 0) << "closing removes the block";

    // A block that cannot be made is reported, and no thread runs.
    qputenv("ORVANTA_CAMERA_BLOCK", "/not/a/block");
    CameraFeed broken([](Image24&, bool, bool) {},
                      [&](const QString& text, bool) { reports.push_back(text); });
    broken.SetOptions({true, true, false});
    broken.Start();
    EXPECT_FALSE(broken.Running());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Error create memory file")));
    qunsetenv("ORVANTA_CAMERA_BLOCK");
}

// The block's name is shared by every user of the machine: a connection alone makes no block, and
// a block that another program holds is told once, when the user turns the feed on.
TEST(CameraFeed, TheBlockIsMadeWhenTheFeedIsTurnedOn)
{
    const QString name = TestName("wanted");
    qputenv("ORVANTA_CAMERA_BLOCK", name.toLocal8Bit());
    std::vector<std::pair<QString, bool>> reports;
    const auto report = [&](const QString& text, bool heldElsewhere) {
        reports.emplace_back(text, heldElsewhere);
    };
    {
        CameraFeed feed([](Image24& picture, bool, bool) { picture = Image24(320, 240); }, report);
        feed.SetOptions({false, true, false});
        for (int connection = 0; connection < 2; ++connection) {
            feed.Start();
            EXPECT_NE(access(ShmPath(name).c_str(), F_OK), 0) << "no block while the feed is off";
            feed.Stop();
        }
        feed.Start();
        feed.SetOptions({true, true, false});
        EXPECT_EQ(access(ShmPath(name).c_str(), F_OK), 0);
        EXPECT_TRUE(feed.Running());
        EXPECT_TRUE(feed.Close());
    }
    EXPECT_TRUE(reports.empty());

    CameraBlock other;
    QString failure;
    ASSERT_TRUE(other.Create(name, failure)) << failure.toStdString();
    {
        CameraFeed feed([](Image24& picture, bool, bool) { picture = Image24(320, 240); }, report);
        feed.Start();
        EXPECT_TRUE(reports.empty()) << "nothing to say while the feed is off";
        feed.SetOptions({true, true, false});
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].second) << reports[0].first.toStdString();
        EXPECT_FALSE(feed.Running());
        // Connections come and go: no more words about it.
        feed.Stop();
        feed.Start();
        EXPECT_EQ(reports.size(), 1u);
        // Turned on again by the user: told again.
        feed.SetOptions({false, true, false});
        feed.SetOptions({true, true, false});
        EXPECT_EQ(reports.size(), 2u);
        // Once the other program lets go, the next connection takes the block quietly.
        feed.Stop();
        other.Remove();
        feed.Start();
        EXPECT_TRUE(feed.Running());
        EXPECT_EQ(reports.size(), 2u);
        EXPECT_TRUE(feed.Close());
    }
    qunsetenv("ORVANTA_CAMERA_BLOCK");
}

TEST(CameraFeed, StartClearsAPictureNoWriterStandsBehind)
{
    // What a feed killed mid-run leaves: a valid picture and no writer's lock.
    const QString name = TestName("stale");
    const int fd = open(ShmPath(name).c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 230416), 0);
    const uint8_t header[16] = {0x40, 1, 0, 0, 0xF0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(pwrite(fd, header, sizeof header, 0), 16);
    close(fd);
    qputenv("ORVANTA_CAMERA_BLOCK", name.toLocal8Bit());
    {
        CameraFeed feed([](Image24&, bool, bool) {}, [](const QString&, bool) {});
        RawBlock raw(name);
        ASSERT_NE(raw.data, nullptr);
        EXPECT_EQ(raw.Valid(), 0u);
    }
    unlink(ShmPath(name).c_str());

    // A live writer's picture stays as it is, and the reader trusts it only while the writer lives.
    CameraBlock writer;
    QString failure;
    ASSERT_TRUE(writer.Create(name, failure)) << failure.toStdString();
    writer.Publish(Image24(320, 240));
    {
        CameraFeed second([](Image24&, bool, bool) {}, [](const QString&, bool) {});
        EXPECT_EQ(RawBlock(name).Valid(), 1u);
    }
    CameraBlockReader reader;
    ASSERT_TRUE(reader.Open(name));
    EXPECT_TRUE(reader.PictureValid());
    writer.Remove();
    EXPECT_FALSE(reader.PictureValid());
    qunsetenv("ORVANTA_CAMERA_BLOCK");
}
