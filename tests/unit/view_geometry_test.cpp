#include "app/skin_info.h"
#include "platform/image.h"
#include "platform/rotation.h"
#include "support/temp_app_folder.h"
#include "view/screen_paint.h"
#include "view/skin_region.h"
#include "view/skin_table.h"
#include "view/view_geometry.h"

#include <QDir>
#include <QPainter>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <string>

namespace {

SettingsRecord Skin(int width, int height, float zoom)
{
    SettingsRecord s;
    s.DeviceWidth = width;
    s.DeviceHeight = height;
    s.Zoom = zoom;
    return s;
}

TEST(WindowSizing, FitsTheZoomedSkinAndCentresNarrowOnes)
{
    struct Case {
        int skinWidth, skinHeight;
        float zoom;
        QSize nonClient;
        QSize frame;
        int marginX;
    };
    const Case cases[] = {
        // A 240-pixel skin with an 8-pixel frame edge would need 328: the minimum width wins.
        {240, 320, 1.0f, {8, 100}, {330, 320 + 60 + 100}, 41},
        // The same skin turned for landscape is 240 wide as well.
        {240, 300, 1.0f, {8, 100}, {330, 300 + 60 + 100}, 41},
        {300, 470, 1.0f, {8, 100}, {300 + 80 + 8, 470 + 60 + 100}, 40},
        // Hide-skin mode with a 240 x 320 device at 50 %: 120 x 160, centred in the minimum width.
        {240, 320, 0.5f, {0, 100}, {330, 160 + 60 + 100}, (330 - 120) / 2},
        {240, 320, 3.0f, {0, 0}, {720 + 80, 960 + 60}, 40},
        {240, 320, 0.75f, {0, 0}, {330, 240 + 60}, (330 - 180) / 2},
    };
    for (const Case& c : cases) {
        SkinMarginX = 7;  // whatever an earlier skin left behind
        const QSize frame = FrameSizeForSkin(c.nonClient, Skin(c.skinWidth, c.skinHeight, c.zoom));
        EXPECT_EQ(frame, c.frame) << c.skinWidth << " at " << c.zoom;
        EXPECT_EQ(SkinMarginX, c.marginX) << c.skinWidth << " at " << c.zoom;
        EXPECT_EQ(SkinMarginY, 30);
    }
}

TEST(ViewGeometry, ScreenRectangleTruncatesEachProduct)
{
    SettingsRecord s = Skin(300, 470, 0.75f);
    s.Screen = {30, 62, 270, 382};
    SkinMarginX = 40;
    SkinMarginY = 30;
    EXPECT_EQ(ScreenRectInView(s), QRect(22 + 40, 46 + 30, 180, 240));
    s.Zoom = 1.2f;
    EXPECT_EQ(ScreenRectInView(s), QRect(36 + 40, 74 + 30, 288, 384));
}

// A 300 x 440 skin whose screen area is (20, 60, 260, 380) upright, at margins 40/30.
TEST(ViewGeometry, PressesBecomeDevicePointsInEveryRotation)
{
    const ScreenArea upright{20, 60, 260, 380};
    const ScreenArea clockwise{60, 20, 380, 260};
    const ScreenArea counterClockwise{60, 40, 380, 280};
    struct Case {
        int rotation;
        float zoom;
        ScreenArea screen;
        QSize device;
        QPoint view;
        bool inside;
        QPoint expected;  // only when inside
    };
    const Case cases[] = {
        {0, 1.0f, upright, {240, 320}, {60, 90}, true, {0, 0}},
        {0, 1.0f, upright, {240, 320}, {299, 409}, true, {239, 319}},
        // The row and the column past the drawn screen show the skin.
        {0, 1.0f, upright, {240, 320}, {300, 410}, false, {}},
        {0, 1.0f, upright, {240, 320}, {300, 409}, false, {}},
        {0, 1.0f, upright, {240, 320}, {299, 410}, false, {}},
        {0, 1.0f, upright, {240, 320}, {59, 90}, false, {}},
        {0, 1.0f, upright, {240, 320}, {60, 89}, false, {}},
        // Clockwise: device x runs down the skin, y from right to left; the rightmost column
        // shows device row 0.
        {1, 1.0f, clockwise, {240, 320}, {419, 50}, true, {0, 0}},
        {1, 1.0f, clockwise, {240, 320}, {100, 289}, true, {239, 319}},
        {1, 1.0f, clockwise, {240, 320}, {260, 170}, true, {120, 159}},
        {1, 1.0f, clockwise, {240, 320}, {420, 50}, false, {}},
        // Counter-clockwise: device x runs up the skin, y from left to right.
        {2, 1.0f, counterClockwise, {240, 320}, {100, 309}, true, {0, 0}},
        {2, 1.0f, counterClockwise, {240, 320}, {419, 70}, true, {239, 319}},
        {2, 1.0f, counterClockwise, {240, 320}, {260, 190}, true, {119, 160}},
        {2, 1.0f, counterClockwise, {240, 320}, {100, 310}, false, {}},
        // Other zoom steps: the rectangle's edges are the truncated zoomed edges of the area.
        {0, 1.5f, upright, {240, 320}, {70, 120}, true, {0, 0}},
        {0, 1.5f, upright, {240, 320}, {429, 599}, true, {239, 319}},
        {0, 1.5f, upright, {240, 320}, {69, 120}, false, {}},
        {1, 0.75f, clockwise, {240, 320}, {324, 45}, true, {0, 0}},
        {1, 0.75f, clockwise, {240, 320}, {85, 224}, true, {239, 319}},
        {0, 1.2f, upright, {240, 320}, {64, 102}, true, {0, 0}},
        // A device of another resolution scales into the same area.
        {0, 1.0f, upright, {480, 640}, {180, 250}, true, {241, 321}},
        {0, 1.0f, upright, {480, 640}, {299, 409}, true, {479, 639}},
    };
    SkinMarginX = 40;
    SkinMarginY = 30;
    for (const Case& c : cases) {
        SettingsRecord s = Skin(c.rotation == 0 ? 300 : 440, c.rotation == 0 ? 440 : 300, c.zoom);
        s.Rotation = c.rotation;
        s.Screen = c.screen;
        EXPECT_EQ(InScreenRect(c.view, s), c.inside)
            << c.rotation << " " << c.zoom << " " << c.view.x() << "," << c.view.y();
        if (c.inside) {
            EXPECT_EQ(ViewToDevicePoint(c.view, c.device, s), c.expected)
                << c.rotation << " " << c.zoom << " " << c.view.x() << "," << c.view.y();
        }
    }
}

// How brightly a white marker on one pixel of a black device screen shows at view pixel `at`,
// with the screen turned and painted as the view does it.
int MarkerShownAt(QPoint marker, QPoint at, QSize device, const SettingsRecord& s)
{
    ScreenPixels screen(device.width(), device.height());
    screen.SetPixel(marker.x(), marker.y(), {255, 255, 255});
    screen.Turn(RotationAngle(s.Rotation));
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::black);
    QPainter painter(&pixel);
    painter.translate(-at);
    PaintScreenPart(painter, screen, QRect(at, QSize(1, 1)), ScreenRectInView(s));
    painter.end();
    return qGray(pixel.pixel(0, 0));
}

// Every tap lands on the device pixel painted under the pointer, within the device screen, at
// every zoom step, in every turn, with the skin and without. A marker on the device pixel a tap
// maps to shows at the tapped view pixel, at least as brightly as a marker on any of its
// neighbours would (smoothing blends them).
TEST(ViewGeometry, EveryTapLandsOnThePixelShownUnderIt)
{
    struct Turn {
        const char* name;
        int rotation;
        int deviceTurn;  // how the skin is turned for the device's own orientation
        QSize device;
    };
    const Turn turns[] = {{"portrait", 0, 0, {240, 320}},
                          {"clockwise", 1, 0, {240, 320}},
                          {"counter-clockwise", 2, 0, {240, 320}},
                          {"device in landscape", 0, 1, {320, 240}}};
    SkinMarginX = 40;
    SkinMarginY = 30;
    for (const float zoom : kZoomSteps) {
        for (const Turn& turn : turns) {
            for (const bool skinShown : {true, false}) {
                SettingsRecord s;
                s.Zoom = zoom;
                if (skinShown) {
                    s.DeviceWidth = 300;
                    s.DeviceHeight = 440;
                    s.Screen = {21, 63, 261, 383};
                    TurnSkinInfo(turn.deviceTurn, s);
                } else {
                    s.DeviceWidth = turn.device.width();
                    s.DeviceHeight = turn.device.height();
                    s.Screen = {0, 0, s.DeviceWidth, s.DeviceHeight};
                }
                TurnSkinInfo(turn.rotation, s);
                s.Rotation = turn.rotation;
                const QRect screen = ScreenRectInView(s);
                const QRect deviceRect(QPoint(0, 0), turn.device);
                const std::string where = std::string(turn.name) + (skinShown ? ", skin" : ", no skin") +
                                          " at " + std::to_string(zoom);

                // The edges: the drawn rectangle's last rows and columns are taps on the device,
                // the ones just past them are not.
                const QRect ring = screen.adjusted(-1, -1, 1, 1);
                for (int x = ring.left(); x <= ring.right(); ++x) {
                    for (int y = ring.top(); y <= ring.bottom(); ++y) {
                        const bool edge = x <= screen.left() || x >= screen.right() || y <= screen.top() ||
                                          y >= screen.bottom();
                        if (!edge) {
                            continue;
                        }
                        const QPoint view(x, y);
                        ASSERT_EQ(InScreenRect(view, s), screen.contains(view))
                            << where << ": " << x << "," << y;
                        if (screen.contains(view)) {
                            ASSERT_TRUE(deviceRect.contains(ViewToDevicePoint(view, turn.device, s)))
                                << where << ": " << x << "," << y;
                        }
                    }
                }

                const QPoint taps[] = {
                    screen.topLeft(),
                    screen.topRight(),
                    screen.bottomLeft(),
                    screen.bottomRight(),
                    screen.center(),
                    screen.topLeft() + QPoint(screen.width() / 3, 2 * screen.height() / 3)};
                for (const QPoint tap : taps) {
                    const QPoint device = ViewToDevicePoint(tap, turn.device, s);
                    ASSERT_TRUE(deviceRect.contains(device)) << where << ": " << tap.x() << "," << tap.y();
                    const int shown = MarkerShownAt(device, tap, turn.device, s);
                    EXPECT_GE(shown, 48) << where << ": " << tap.x() << "," << tap.y();
                    for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                        const QPoint neighbour = device + step;
                        if (deviceRect.contains(neighbour)) {
                            EXPECT_LE(MarkerShownAt(neighbour, tap, turn.device, s), shown + 4)
                                << where << ": " << tap.x() << "," << tap.y() << " shows " << neighbour.x()
                                << "," << neighbour.y() << " rather than " << device.x() << "," << device.y();
                        }
                    }
                }
            }
        }
    }
}

TEST(ViewGeometry, ZoomStepsAndLabels)
{
    EXPECT_EQ(ZoomIndexOf(0.5f), 0);
    EXPECT_EQ(ZoomIndexOf(3.0f), 7);
    EXPECT_EQ(ZoomIndexOf(1.2f), 3);
    EXPECT_EQ(ZoomIndexOf(1.3f), kDefaultZoomIndex);
    EXPECT_EQ(ZoomLabel(0.5f), QString(" 50%"));
    EXPECT_EQ(ZoomLabel(0.75f), QString(" 75%"));
    EXPECT_EQ(ZoomLabel(1.0f), QString("100%"));
    EXPECT_EQ(ZoomLabel(1.2f), QString("120%"));
    EXPECT_EQ(ZoomLabel(3.0f), QString("300%"));
}

TEST(ViewGeometry, TurnsBetweenRotations)
{
    EXPECT_EQ(TurnBetween(RotationAngle(2), RotationAngle(1)), 180);
    EXPECT_EQ(TurnBetween(RotationAngle(1), RotationAngle(0)), 270);
    EXPECT_EQ(TurnBetween(RotationAngle(0), RotationAngle(2)), 270);
    EXPECT_EQ(TurnBetween(RotationAngle(1), RotationAngle(1)), 0);
}

TEST(ViewGeometry, StatusTextSizeByTextArea)
{
    const std::pair<int, int> cases[] = {{31, 0},  {32, 8},  {39, 8},  {40, 10}, {47, 10},
                                         {48, 12}, {55, 12}, {56, 14}, {400, 14}};
    for (const auto& [height, size] : cases) {
        EXPECT_EQ(StatusTextSize(height), size) << height;
    }
}

TEST(SkinRegion, OnlyFullyOpaquePixelsCount)
{
    QImage picture(10, 8, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 10, 10, 254));
    EXPECT_TRUE(BuildSkinRegion(picture, false, 1.0f, {40, 30}).isEmpty());
    EXPECT_TRUE(BuildSkinRegion(QImage(), false, 1.0f, {40, 30}).isEmpty());

    picture.fill(Qt::transparent);
    for (int y = 2; y < 6; ++y) {
        for (int x = 3; x < 7; ++x) {
            picture.setPixel(x, y, qRgba(0, 0, 0, 255));
        }
    }
    picture.setPixel(0, 0, qRgba(0, 0, 0, 255));
    const QRegion region = BuildSkinRegion(picture, false, 2.0f, {40, 30});
    EXPECT_EQ(region, QRegion(40 + 6, 30 + 4, 8, 8) + QRegion(40, 30, 2, 2));
}

TEST(SkinRegion, HideSkinExcludesOnlyTheKeyColour)
{
    QImage white(6, 4, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(BuildSkinRegion(white, true, 1.0f, {45, 30}), QRegion(45, 30, 6, 4));
    white.setPixel(5, 0, qRgb(0, 255, 255));
    EXPECT_EQ(BuildSkinRegion(white, true, 1.0f, {0, 0}), QRegion(0, 0, 5, 1) + QRegion(0, 1, 6, 3));
}

TEST(SkinTable, ListsAtMostTwoHundredFolders)
{
    TempAppFolder folder;
    QDir().mkpath(folder.File("DevSkin"));
    for (int i = 0; i < 201; ++i) {
        QDir().mkpath(folder.File(QString::asprintf("DevSkin/Skin %03d", i)));
    }
    folder.Write("DevSkin/not-a-folder.txt", "x");
    EXPECT_FALSE(FillSkinTable());
    ASSERT_EQ(SkinTable.size(), 200u);
    EXPECT_EQ(SkinTable.front().id, 59001);
    EXPECT_EQ(SkinTable.front().name, QString("Skin 000"));
    EXPECT_EQ(SkinTable.back().id, 59200);
    EXPECT_EQ(FindSkinEntry(59002)->name, QString("Skin 001"));
    EXPECT_EQ(FindSkinEntry(59201), nullptr);

    QDir(folder.File("DevSkin/Skin 200")).removeRecursively();
    EXPECT_TRUE(FillSkinTable());
}

TEST(SkinTable, SkinManagerAddressCarriesItsQueryValues)
{
    const QUrl url = SkinManagerUrl("Maker & Co", "TamroWeb", 1031);
    EXPECT_TRUE(url.path().endsWith("/Product/Orvanta/skin.aspx"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("M", QUrl::FullyDecoded), QString("Maker & Co"));
    EXPECT_EQ(query.queryItemValue("Ver"), QString("172"));
    EXPECT_EQ(query.queryItemValue("Vd"), QString("TamroWeb"));
    EXPECT_EQ(query.queryItemValue("OSL"), QString("1031"));
}

}  // namespace
