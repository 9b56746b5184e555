// Snapshots without a window: sizes and layers, numbered file names, formats, the printed page.

#include "app/settings.h"
#include "platform/image_codecs.h"
#include "support/disk_full.h"
#include "view/snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The 300 × 440 handset with the screen area (20, 60, 260, 380).
SettingsRecord Handset(float zoom, bool withSkin, bool withDrawings)
{
    SettingsRecord s;
    s.Zoom = zoom;
    s.DeviceWidth = 300;
    s.DeviceHeight = 440;
    s.Screen = {20, 60, 260, 380};
    s.CheckSkin = withSkin;
    s.CheckDrawobject = withDrawings;
    return s;
}

bool Touch(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

}  // namespace

TEST(Snapshot, SizeFollowsSkinOptionAndZoom)
{
    struct Case {
        float zoom;
        bool skin;
        QSize size;
    };
    const Case cases[] = {
        {2.0f, false, {480, 640}}, {2.0f, true, {600, 880}},  {1.0f, false, {240, 320}},
        {1.0f, true, {300, 440}},  {1.5f, false, {360, 480}}, {1.5f, true, {450, 660}},
        {0.75f, true, {225, 330}}, {1.2f, false, {288, 384}},
    };
    for (const Case& c : cases) {
        const SnapshotSources sources = SnapshotGeometry(Handset(c.zoom, c.skin, false), {40, 30});
        EXPECT_EQ(SnapshotSize(sources), c.size) << c.zoom << " " << c.skin;
        Image24 image;
        EXPECT_TRUE(ComposeSnapshot(&image, Qt::white, sources));
        EXPECT_EQ(image.Size(), c.size);
    }
    EXPECT_FALSE(ComposeSnapshot(nullptr, Qt::white, SnapshotGeometry(Handset(1, true, true), {40, 30})));
}

TEST(Snapshot, LayersLandWhereTheViewShowsThem)
{
    // Skin blue with a transparent top-left corner, screen grey, one red drawing pixel block at
    // view (100, 150), which is skin (60, 120) and screen (40, 60) at 100 % with margins (40, 30).
    QImage skin(300, 440, QImage::Format_ARGB32);
    skin.fill(QColor(0, 0, 200));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            skin.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    const ScreenPixels screen(240, 320, Rgb{128, 128, 128});
    QImage overlay(500, 600, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    for (int y = 150; y < 154; ++y) {
        for (int x = 100; x < 104; ++x) {
            overlay.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    const Rgb white{255, 255, 255}, blue{0, 0, 200}, grey{128, 128, 128}, red{255, 0, 0};
    struct Case {
        bool skin, drawings;
        QPoint at;
        Rgb expected;
    };
    const Case cases[] = {
        {true, true, {5, 5}, white},  // the skin's transparent corner shows the background
        {true, true, {15, 15}, blue},   {true, true, {20, 60}, grey},   {true, true, {259, 379}, grey},
        {true, true, {60, 120}, red},   {true, false, {60, 120}, grey}, {false, true, {40, 60}, red},
        {false, false, {40, 60}, grey}, {false, true, {0, 0}, grey},
    };
    for (const Case& c : cases) {
        SnapshotSources sources = SnapshotGeometry(Handset(1.0f, c.skin, c.drawings), {40, 30});
        sources.skin = &skin;
        sources.screen = &screen;
        sources.overlay = &overlay;
        Image24 image;
        ASSERT_TRUE(ComposeSnapshot(&image, Qt::white, sources));
        EXPECT_EQ(image.Pixel(c.at.x(), c.at.y()), c.expected)
            << c.skin << c.drawings << " at " << c.at.x() << "," << c.at.y();
    }
    // Without a device image the screen area keeps the skin's own pixels or the background.
    SnapshotSources none = SnapshotGeometry(Handset(1.0f, false, false), {40, 30});
    Image24 blank;
    ComposeSnapshot(&blank, Qt::white, none);
    EXPECT_EQ(blank.Pixel(100, 100), white);
}

TEST(Snapshot, FormatsAndExtensions)
{
    struct Case {
        int code;
        ImageType type;
        const char* extension;
    };
    const Case cases[] = {{1, ImageType::Bmp, ".bmp"},  {3, ImageType::Jpeg, ".jpg"},
                          {4, ImageType::Png, ".png"},  {7, ImageType::Pcx, ".pcx"},
                          {0, ImageType::Jpeg, ".jpg"}, {2, ImageType::Jpeg, ".jpg"},
                          {99, ImageType::Jpeg, ".jpg"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SnapshotImageType(c.code), c.type) << c.code;
        EXPECT_EQ(SnapshotExtension(c.code), QLatin1String(c.extension)) << c.code;
    }
}

TEST(Snapshot, NumberedNamesSkipExistingFiles)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString app = root.path() + u'/';
    const auto exists = [](const QString& p) { return QFileInfo::exists(p); };

    // A missing SnapDir falls back to the program's SnapFiles folder, created on the way.
    const QString folder = SnapshotFolder(app + QStringLiteral("nowhere"), app);
    EXPECT_EQ(folder, app + QStringLiteral("SnapFiles/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A folder given with its separator is taken as it is.
    EXPECT_EQ(SnapshotFolder(folder, app), folder);
    EXPECT_EQ(SnapshotFolder(app + QStringLiteral("SnapFiles"), app), folder);

    const QString first = NextSnapshotPath(folder, QStringLiteral("SkinSnap"), 3, exists);
    EXPECT_EQ(first, folder + QStringLiteral("SkinSnap001.jpg"));
    ASSERT_TRUE(Touch(first));
    const QString second = NextSnapshotPath(folder, QStringLiteral("SkinSnap"), 3, exists);
    EXPECT_EQ(second, folder + QStringLiteral("SkinSnap002.jpg"));
    ASSERT_TRUE(Touch(second));
    // Another format or prefix counts on its own.
    EXPECT_EQ(NextSnapshotPath(folder, QStringLiteral("SkinSnap"), 4, exists),
              folder + QStringLiteral("SkinSnap001.png"));
    EXPECT_EQ(NextSnapshotPath(folder, QStringLiteral("X"), 3, exists), folder + QStringLiteral("X001.jpg"));
    // A gap is filled first.
    QFile::remove(first);
    EXPECT_EQ(NextSnapshotPath(folder, QStringLiteral("SkinSnap"), 3, exists), first);
    // All 999 taken: no name.
    EXPECT_TRUE(
        NextSnapshotPath(folder, QStringLiteral("S"), 1, [](const QString&) { return true; }).isEmpty());
    int asked = 0;
    EXPECT_EQ(
        NextSnapshotPath(folder, QStringLiteral("S"), 1, [&asked](const QString&) { return ++asked < 999; }),
        folder + QStringLiteral("S999.bmp"));
}

// A full disk: the failure says why, and no empty or partial picture stays to take the number.
TEST(Snapshot, FullDiskLeavesNoFileAndFreesTheNumber)
{
    QTemporaryDir dir;
    SnapshotFileJob job;
    job.frame.geometry = SnapshotGeometry(Handset(1.0f, false, false), {});
    job.folder = dir.path() + u'/';
    job.prefix = QStringLiteral("Snap");
    for (int code : {1, 3, 4, 7}) {
        job.typeCode = code;
        SnapshotFileOutcome outcome;
        {
            DiskFull full;
            if (!full.Active()) {
                GTEST_SKIP() << "the file size limit cannot be set here";
            }
            outcome = WriteSnapshotFile(job);
        }
        EXPECT_TRUE(outcome.path.isEmpty()) << code;
        EXPECT_STREQ(outcome.failureKey, "IDS_MSG_SNAP_TODISK_FAIL");
        EXPECT_FALSE(outcome.reason.isEmpty()) << code;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << code;
    }
    const SnapshotFileOutcome later = WriteSnapshotFile(job);
    EXPECT_EQ(later.path, dir.filePath(QStringLiteral("Snap001.pcx")));
    EXPECT_GT(QFileInfo(later.path).size(), 0);
}

TEST(Snapshot, FourFormatsReadBack)
{
    // A picture with a few distinct areas survives each format; JPEG within its loss.
    Image24 picture(96, 64, Rgb{255, 255, 255});
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 48; ++x) {
            picture.SetPixel(x, y, Rgb{200, 30, 30});
        }
    }
    QTemporaryDir dir;
    for (int code : {1, 3, 4, 7}) {
        const QString path = dir.filePath(QStringLiteral("001") + SnapshotExtension(code));
        ASSERT_TRUE(SaveImage(picture, path, SnapshotImageType(code), 90));
        Image24 back;
        ASSERT_TRUE(LoadImage(path, ImageType::Unknown, back)) << code;
        EXPECT_EQ(back.Size(), picture.Size());
        const Rgb p = back.Pixel(10, 10);
        const int tolerance = code == 3 ? 8 : 0;
        EXPECT_NEAR(p.r, 200, tolerance) << code;
        EXPECT_NEAR(p.g, 30, tolerance) << code;
        EXPECT_EQ(back.Pixel(80, 50), (Rgb{255, 255, 255})) << code;
        // Qt reads BMP, JPEG and PNG itself (it has no PCX reader).
        if (code != 7) {
            const QImage qt(path);
            ASSERT_FALSE(qt.isNull()) << code;
            EXPECT_NEAR(qRed(qt.pixel(10, 10)), 200, tolerance) << code;
        }
    }
}

TEST(Snapshot, PrintedPageIsAtNinetySixDpiOrFittedAndCentred)
{
    struct Case {
        QSize image;
        int dpi;
        QSize page;
        QRect placed;
    };
    const Case cases[] = {
        {{480, 640}, 600, {4960, 7016}, {980, 1508, 3000, 4000}},
        {{480, 640}, 96, {794, 1123}, {157, 241, 480, 640}},
        // Larger than the page: scaled down to fit it, in proportion, and centred.
        {{600, 880}, 300, {1000, 1000}, {159, 0, 681, 1000}},
        {{1200, 300}, 96, {794, 1123}, {0, 462, 794, 198}},
        // 300 % landscape on A4 at 600 dpi: 96 ppi would need 8250 pixels of the 4723 across.
        {{1320, 900}, 600, {4723, 6897}, {0, 1838, 4723, 3220}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintPlacement(c.image, c.dpi, c.page), c.placed);
    }
}
