// The main window: sizing around the zoomed skin, the zoom, rotation, skin, look and frameless
// commands with their rules, and what the view draws.

#include "app/language.h"
#include "app/profile.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "frame/ribbon.h"
#include "frame/visual_style.h"
#include "link/device_state.h"
#include "platform/message_box.h"
#include "support/temp_app_folder.h"
#include "view/orvanta_view.h"
#include "view/pictures.h"
#include "view/skin_table.h"
#include "view/view_geometry.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QHash>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <memory>

// Registers ScreenArea with Qt's meta-type system, which QTest::addColumn and QFETCH need in order
// to carry it as a data column in the orientation test.
Q_DECLARE_METATYPE(ScreenArea)

namespace {
// Collects the regions the view is asked to paint.
class PaintRecorder : public QObject {
public:
    // Union of every paint region seen since the test last cleared it; the region test empties it
    // just before invalidating, so only that repaint is measured.
    QRegion region;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region |= static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the paint event go on to the view, so recording never stops the
        // drawing it watches.
        return false;
    }
};

// Stands in for the web browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Last address passed to Open; stays empty if nothing was opened.
    QUrl url;
public slots:
    // Reached through QDesktopServices by the slot name "Open" given to setUrlHandler, so the name
    // and its single const QUrl& parameter must stay as they are.
    void Open(const QUrl& address) { url = address; }
};
}  // namespace

// QTest::qExec runs each private slot as a test case and calls cleanup after every one, so each
// case starts from Open with a fresh folder and a fresh frame.
class MainFrameTest : public QObject {
    Q_OBJECT

private:
    // Temporary application folder that supplies skins and settings; it must outlive frame_, which
    // is why frame_ is always reset first.
    std::unique_ptr<TempAppFolder> folder_;
    std::unique_ptr<CMainFrame> frame_;

    COrvantaView* View() const { return frame_->View(); }
    CommandTable& Commands() const { return frame_->Commands(); }
    // Converting to RGB32 lets pixel() values be compared directly with skin pictures converted
    // the same way.
    QImage Grab() const { return View()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void Open(bool hideSkin)
    {
        // The old frame is destroyed before the folder it read from is replaced, so it is gone
        // before that folder is.
        frame_.reset();
        folder_ = std::make_unique<TempAppFolder>(true);
        theLanguage.LoadLanguages();
        // Settings are reset first and HideSkin is set afterwards, so the frame built next starts
        // in the mode the caller chose rather than the stored default.
        ResetSettings();
        AppSettings.HideSkin = hideSkin;
        frame_ = std::make_unique<CMainFrame>();
        frame_->show();
        // Waits for the window to be exposed so that later grabs and geometry come from a laid-out
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        QCoreApplication::processEvents();
    }

    // The view fits the zoomed skin exactly, with the margins the sizing rule chose.
    void CheckFit()
    {
        const QSize skin = ZoomedSkinSize();
        QCOMPARE(View()->height(), skin.height() + 2 * SkinMarginY);
        // The width is the larger of the minimum frame width and the skin plus standard margins: a
        // 240-wide screen gives 240 + 2*40 = 320, under the 330 the tests see, so the view is 330
        // wide and SkinMarginX is (330 - 240) / 2 = 45.
        QCOMPARE(View()->width(), std::max(kMinimumFrameWidth, skin.width() + 2 * kStandardMarginX));
        // SkinMarginX splits the leftover width between both sides, so an odd leftover loses one
        // pixel; hence the tolerance of 1.
        QVERIFY(std::abs(View()->width() - skin.width() - 2 * SkinMarginX) <= 1);
        // The back buffer must follow every resize of the view, or painting would use a buffer of
        // the old size.
        QCOMPARE(View()->BackBuffer().size(), View()->size());
    }

private slots:
    void cleanup()
    {
        // Same order as Open: the frame goes before the folder it uses.
        frame_.reset();
        folder_.reset();
    }

    void sizesTheWindowAroundTheZoomedSkin()
    {
        Open(true);
        // Hide-skin mode: a white screen of the last device's size, 240 x 320.
        QCOMPARE(AppSettings.DeviceWidth, 240);
        CheckFit();
        QCOMPARE(SkinMarginX, 45);
        // Step 0 is 50 %: 240 x 320 becomes 120 x 160, and 120 + 2*40 = 200 is under the minimum,
        // so the view stays 330 wide and the margin grows to (330 - 120) / 2 = 105.
        Commands().Execute(cmd::kZoomStep[0]);
        QCOMPARE(ZoomedSkinSize(), QSize(120, 160));
        CheckFit();
        QCOMPARE(View()->width(), 330);
        QCOMPARE(SkinMarginX, 105);
        // Equal minimum and maximum sizes mean the window cannot be resized by hand; the frame
        // sets its size itself.
        QCOMPARE(frame_->minimumSize(), frame_->maximumSize());

        Commands().Execute(cmd::kShowSkin);  // the HTC Touch skin, 300 x 470
        QCOMPARE(AppSettings.DeviceWidth, 300);
        Commands().Execute(cmd::kZoom100);
        CheckFit();
        // At 100 % the 300-wide skin plus 2*40 is 380, above the minimum, so the margin is the
        // standard 40.
        QCOMPARE(View()->width(), 380);
        QCOMPARE(SkinMarginX, 40);
        // F4 turns the device, which swaps the skin's sides: DeviceWidth takes the former height,
        // 470.
        QTest::keyClick(frame_.get(), Qt::Key_F4);
        QCOMPARE(AppSettings.DeviceWidth, 470);
        CheckFit();
    }

    void zoomAndRotationRules()
    {
        Open(true);
        Commands().Execute(cmd::kZoomStep[0]);
        QVERIFY(!Commands().IsEnabled(cmd::kZoomOut));
        // At the smallest step Ctrl+minus leaves the index at 0, just as the disabled zoom-out
        // command would.
        QTest::keyClick(frame_.get(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(frame_->ZoomIndex(), 0);
        // Ctrl+= is taken as zoom in, since plus shares its key with equals on the main keyboard;
        // step 1 is 75 %.
        QTest::keyClick(frame_.get(), Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(frame_->ZoomIndex(), 1);
        QCOMPARE(AppSettings.Zoom, 0.75f);
        // Ctrl+plus as typed on the main keyboard (with or without the Shift it needs) and on the keypad.
        const Qt::KeyboardModifiers plusModifiers[] = {Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier,
                                                       Qt::ControlModifier | Qt::KeypadModifier};
        for (const Qt::KeyboardModifiers modifiers : plusModifiers) {
            const int before = frame_->ZoomIndex();
            QTest::keyClick(frame_.get(), Qt::Key_Plus, modifiers);
            QCOMPARE(frame_->ZoomIndex(), before + 1);
        }
        // Three zoom-ins took the index from 1 to 4, so keypad minus brings it back to 3.
        QTest::keyClick(frame_.get(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(frame_->ZoomIndex(), 3);

        // Ctrl+6 jumps straight to the largest step, index 7, where zoom in is disabled and only
        // step 7 carries the check mark.
        QTest::keyClick(frame_.get(), Qt::Key_6, Qt::ControlModifier);
        QCOMPARE(frame_->ZoomIndex(), 7);
        QVERIFY(!Commands().IsEnabled(cmd::kZoomIn));
        QVERIFY(Commands().IsChecked(cmd::kZoomStep[7]));
        QVERIFY(!Commands().IsChecked(cmd::kZoomStep[6]));
        // Executing the disabled command leaves the index at 7.
        Commands().Execute(cmd::kZoomIn);
        QCOMPARE(frame_->ZoomIndex(), 7);
        Commands().Execute(cmd::kZoomNext);  // the zoom button wraps to the smallest step
        QCOMPARE(frame_->ZoomIndex(), 0);
        // The zoom button's label follows the current step, written with a leading space.
        QCOMPARE(Commands().Actions(cmd::kZoomNext).front()->text(), QString(" 50%"));

        // Starting from 0, F4 gives 1, 2, 0, 1: the turn cycles through three states and ends on
        // the state checked as clockwise landscape.
        const int expected[] = {1, 2, 0, 1};
        for (int rotation : expected) {
            QTest::keyClick(frame_.get(), Qt::Key_F4);
            QCOMPARE(AppSettings.Rotation, rotation);
        }
        QVERIFY(Commands().IsChecked(cmd::kLandscapeCw));
        QVERIFY(!Commands().IsChecked(cmd::kPortrait));
    }

    void rotationTurnsTheScreenImageByTheDifference()
    {
        Open(true);
        QImage device(240, 320, QImage::Format_RGB888);
        device.fill(Qt::blue);
        // A single red corner pixel lets the test follow where the top-left corner lands after
        // each turn.
        device.setPixelColor(0, 0, Qt::red);
        View()->SetScreenImage(device);

        Commands().Execute(cmd::kLandscapeCcw);  // 270: the top-left corner goes to the bottom-left
        QImage turned = View()->ScreenImage();
        // Turning swaps width and height, so (0, 0) of the 240 x 320 image lands at (0, 239) of
        // the 320 x 240 one.
        QCOMPARE(turned.size(), QSize(320, 240));
        QCOMPARE(turned.pixelColor(0, 239), QColor(Qt::red));
        Commands().Execute(cmd::kLandscapeCw);  // 180 more: top-right
        QCOMPARE(View()->ScreenImage().pixelColor(319, 0), QColor(Qt::red));
        Commands().Execute(cmd::kPortrait);  // 270 more: back where it was
        QCOMPARE(View()->ScreenImage().pixelColor(0, 0), QColor(Qt::red));

        // An image that arrives while turned is brought to the rotation at once.
        Commands().Execute(cmd::kLandscapeCw);
        View()->SetScreenImage(device);
        // At the clockwise turn the corner sits at (319, 0), the same spot reached above by
        // turning on from 270.
        QCOMPARE(View()->ScreenImage().pixelColor(319, 0), QColor(Qt::red));
    }

    void drawsTheSkinTheStartScreenAndTheDeviceImage()
    {
        Open(false);
        // The screen rectangle in view coordinates, taken before any zoom.
        const QRect screen = ScreenRectInView();
        QImage shown = Grab();
        // The skin: an opaque body pixel is copied as it is at 100 %.
        const QImage skin =
            LoadPicture(folder_->File("DevSkin/HTC Touch/Skin.png")).convertToFormat(QImage::Format_RGB32);
        const QPoint body(8, 235);
        // The body point is shifted by the margins because the skin is drawn inside them.
        QCOMPARE(shown.pixel(body + QPoint(SkinMarginX, SkinMarginY)), skin.pixel(body));
        // The start screen: the connect button in the screen's top-left corner is green.
        const QColor button = shown.pixelColor(screen.topLeft() + QPoint(14, 36));
        // The loose comparison leaves room for smoothing and style colours; the colour's name is
        // printed on failure.
        QVERIFY2(button.green() > button.red() + 60 && button.green() > button.blue(),
                 qPrintable(button.name()));

        // Connected: the device image fills exactly the screen rectangle, at any zoom.
        QImage device(240, 320, QImage::Format_RGB888);
        device.fill(QColor(250, 200, 0));
        View()->SetConnected(true);
        View()->SetScreenImage(device);
        // Step 5 doubles the 240 x 320 screen to 480 x 640.
        Commands().Execute(cmd::kZoomStep[5]);
        // Lets the resize and repaint caused by the zoom finish before the grab.
        QCoreApplication::processEvents();
        shown = Grab();
        const QRect zoomed = ScreenRectInView();
        QCOMPARE(zoomed.size(), QSize(480, 640));
        for (const QPoint& p :
             {zoomed.topLeft() + QPoint(1, 1), zoomed.center(), zoomed.bottomRight() - QPoint(1, 1)}) {
            // Samples are inset by one pixel, so smoothing along the border cannot affect them.
            QCOMPARE(shown.pixelColor(p), QColor(250, 200, 0));
        }
        // Three pixels outside the rectangle must not carry the device colour, so the image does
        // not spill past the screen.
        QVERIFY(shown.pixelColor(zoomed.topLeft() - QPoint(3, 3)) != QColor(250, 200, 0));
    }

    // A changed region repaints only the view pixels it reaches, and they look exactly as a paint of
    // the whole image shows them, at every zoom and turn.
    void changedRegionPaintsOnlyItsArea()
    {
        Open(true);
        QImage device(240, 320, QImage::Format_RGB888);
        for (int y = 0; y < device.height(); ++y)
            for (int x = 0; x < device.width(); ++x)
                device.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
        View()->SetConnected(true);
        View()->SetScreenImage(device);
        PaintRecorder paints;
        View()->installEventFilter(&paints);
        // Largest difference of any colour channel over the area, from 0 to 255.
        const auto differs = [](const QImage& a, const QImage& b, const QRect& where) {
            int worst = 0;
            for (int y = where.top(); y <= where.bottom(); ++y)
                for (int x = where.left(); x <= where.right(); ++x) {
                    const QColor p = a.pixelColor(x, y);
                    const QColor q = b.pixelColor(x, y);
                    worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                      std::abs(p.blue() - q.blue())});
                }
            return worst;
        };
        // Rotation and zoom are both executed on every pass, and events are processed only after
        // both.
        for (const int rotation : {cmd::kPortrait, cmd::kLandscapeCw}) {
            for (const int zoom : {0, 2, 5, 7}) {
                Commands().Execute(rotation);
                Commands().Execute(cmd::kZoomStep[zoom]);
                QCoreApplication::processEvents();
                const QString at = QStringLiteral("turn %1 zoom %2").arg(rotation).arg(zoom);
                // Rectangle in image coordinates, reaching x 57 and y 68, so it lies inside the
                // image both upright and turned.
                const QRect changed(37, 53, 21, 16);
                QSize imageSize;
                {
                    // The lock is held only inside this block, so it is released before the view
                    // is asked to repaint.
                    std::lock_guard lock(View()->Surface().RenderLock());
                    ScreenPixels& image = View()->Surface().Image();
                    // The image size is kept for ViewAreaOfImage, which maps image coordinates
                    // into the view at the current zoom and turn.
                    imageSize = image.Size();
                    for (int y = changed.top(); y <= changed.bottom(); ++y)
                        for (int x = changed.left(); x <= changed.right(); ++x)
                            image.SetPixel(x, y, {static_cast<uint8_t>(255 - x), 20, static_cast<uint8_t>(y)});
                }
                const QRect screen = ScreenRectInView();
                const QRect reach = ViewAreaOfImage(changed, imageSize, screen);
                paints.region = {};
                View()->InvalidateScreenArea(changed);
                QCoreApplication::processEvents();
                QVERIFY2(!paints.region.isEmpty(), qPrintable(at));
                // Removing the reach from the painted region must leave nothing: the repaint may
                // not touch view pixels outside the mapped area.
                QVERIFY2((paints.region - QRegion(reach)).isEmpty(), qPrintable(at));

                // The reach painted alone, and the whole view, against the image scaled in one piece.
                QImage part(View()->size(), QImage::Format_RGB32);
                part.fill(Qt::black);
                // Renders only the reach into a black image, offset so it lands at the same
                // coordinates it has in the view.
                View()->render(&part, reach.topLeft(), QRegion(reach));
                QImage reference = View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                // whole keeps the plain grab, while reference is then overdrawn with the screen
                // image scaled in one piece.
                const QImage whole = reference.copy();
                QPainter painter(&reference);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(screen, View()->ScreenImage());
                painter.end();
                // Up to 2 per channel is allowed for rounding differences between smoothing a part
                // and smoothing the whole image.
                QVERIFY2(differs(part, reference, reach) <= 2, qPrintable(at));
                QVERIFY2(differs(whole, reference, screen) <= 2, qPrintable(at));
            }
        }
    }

    // Each row pairs an orientation code for SetDeviceScreen with the screen area the skin
    // description should then hold; codes 3 and 4 expect the same area.
    void deviceOrientationTurnsTheSkinAtTheNextPaint_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<ScreenArea>("screen");
        QTest::newRow("clockwise") << 1 << ScreenArea{88, 30, 408, 270};
        QTest::newRow("code 3") << 3 << ScreenArea{62, 30, 382, 270};
        QTest::newRow("code 4") << 4 << ScreenArea{62, 30, 382, 270};
    }
    void deviceOrientationTurnsTheSkinAtTheNextPaint()
    {
        QFETCH(int, orientation);
        QFETCH(ScreenArea, screen);
        Open(false);
        View()->SetConnected(true);
        // The device reports a 320 x 240 screen with its orientation; the skin is turned only when
        // the view next paints.
        View()->SetDeviceScreen(320, 240, orientation);
        View()->SetScreenImage(QImage(320, 240, QImage::Format_RGB888));
        QSignalSpy loads(View(), &COrvantaView::SkinLoaded);
        // repaint paints at once, so the skin load it causes has been counted when it returns.
        View()->repaint();
        QCOMPARE(loads.size(), 1);
        QCOMPARE(AppSettings.LastPpcWidth, 320);
        // The new width is also written to the settings file, which stores its text in UTF-16.
        QCOMPARE(folder_->Read("Config/Setting.dat").contains(Utf16("LastPpcWidth=320")), true);
        QCOMPARE(AppSettings.DeviceWidth, 470);
        QCOMPARE(AppSettings.Screen, screen);
        // A second paint with nothing changed must not load the skin again.
        View()->repaint();
        QCOMPARE(loads.size(), 1);
    }

    void hideSkinShowsAWhiteScreenInAFrame()
    {
        Open(true);
        View()->SetConnected(true);
        QCoreApplication::processEvents();
        const QImage shown = Grab();
        const QRect screen = ScreenRectInView();
        QCOMPARE(screen, QRect(SkinMarginX, SkinMarginY, 240, 320));
        QCOMPARE(shown.pixelColor(screen.center()), QColor(Qt::white));
        QCOMPARE(shown.pixelColor(screen.topLeft() - QPoint(1, 1)), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(screen.bottomRight() + QPoint(1, 1)), QColor(Qt::black));
        // The shadow darkens the background below the frame.
        const QPoint shadow = screen.bottomLeft() + QPoint(10, 3);
        const QPoint plain = screen.bottomLeft() + QPoint(10, 8);
        QVERIFY(shown.pixelColor(shadow).lightness() < shown.pixelColor(plain).lightness());
        QVERIFY(!View()->SkinRegion().isEmpty());
        QCOMPARE(View()->SkinRegion().boundingRect(), screen);
    }

    void skinMenuAndShowSkinCommand()
    {
        Open(true);
        // Names in SkinTable order, so a name's index is its command's offset from
        // kFirstSkinCommand.
        const QStringList names = [] {
            QStringList n;
            for (const SkinTableEntry& e : SkinTable) {
                n << e.name;
            }
            return n;
        }();
        QVERIFY(names.contains("HTC Touch"));
        QVERIFY(names.size() >= 4);
        // One menu entry per skin plus two more.
        QCOMPARE(frame_->SkinMenu()->actions().size(), names.size() + 2);  // skin manager, separator
        const int pocketPc = kFirstSkinCommand + static_cast<int>(names.indexOf("Pocket PC"));

        QSignalSpy loads(View(), &COrvantaView::SkinLoaded);
        Commands().Execute(pocketPc);
        QCOMPARE(AppSettings.Device, QString("Pocket PC"));
        QVERIFY(!AppSettings.HideSkin);
        QVERIFY(Commands().IsChecked(pocketPc));
        QVERIFY(Commands().IsChecked(cmd::kShowSkin));
        QCOMPARE(AppSettings.Screen, (ScreenArea{40, 72, 280, 392}));
        // The check mark needs the exact case of the name.
        AppSettings.Device = "pocket pc";  // the check mark follows the name exactly
        QVERIFY(!Commands().IsChecked(pocketPc));
        AppSettings.Device = "Pocket PC";

        // A folder without a description is listed, under its name as it is; choosing it keeps the
        // description in force.
        const QString bareName = QStringLiteral("Bare & Co");
        QVERIFY(QDir().mkpath(folder_->File("DevSkin/" + bareName)));
        QVERIFY(QFile::copy(folder_->File("DevSkin/Smartphone/Skin.png"),
                            folder_->File("DevSkin/" + bareName + "/Skin.png")));
        // Rebuilding rescans the skin folders, so the new folder joins SkinTable.
        QVERIFY(frame_->BuildSkinMenu());
        const SkinTableEntry* bare = nullptr;
        for (const SkinTableEntry& e : SkinTable) {
            // Keeps the last entry with that name; bare stays null if there is none.
            bare = e.name == bareName ? &e : bare;
        }
        QVERIFY(bare);
        const QList<QAction*> entries = frame_->SkinMenu()->actions();
        QVERIFY(std::any_of(entries.begin(), entries.end(),
                            [&bareName](const QAction* a) { return a->iconText() == bareName; }));
        Commands().Execute(bare->id);
        QCOMPARE(AppSettings.Device, bareName);
        // The folder has no description, so the screen area in force before stays unchanged.
        QCOMPARE(AppSettings.Screen, (ScreenArea{40, 72, 280, 392}));
        AppSettings.Device = "Pocket PC";

        // Cleared so that only the two F3 presses are counted.
        loads.clear();
        QTest::keyClick(frame_.get(), Qt::Key_F3);
        QVERIFY(AppSettings.HideSkin);
        QTest::keyClick(frame_.get(), Qt::Key_F3);
        QVERIFY(!AppSettings.HideSkin);
        // Each toggle loads the skin once, hiding as well as showing.
        QCOMPARE(loads.size(), 2);
    }

    void skinsTooLargeOrMisdescribedAreRefused()
    {
        Open(false);
        const QString shown = AppSettings.Device;
        const ScreenArea screen = AppSettings.Screen;
        // The device, screen area and view size are kept so each refusal can be checked against
        // them.
        const QSize viewSize = View()->size();
        struct Case {
            const char* name;
            QSize picture;
            const char* screen;
            int width, height;
        };
        // Each case gives a picture size and a description: a picture far too wide, enormous
        // sizes, a screen whose bottom at 600 lies below the 520-high picture, and a screen with
        // no width.
        const Case cases[] = {
            {"Wide picture", {9000, 16}, "40,72,280,392", 320, 520},
            {"Huge", {320, 520}, "20,60,29000,29000", 30000, 30000},
            {"Screen outside", {320, 520}, "40,72,280,600", 320, 520},
            {"No screen", {320, 520}, "40,72,40,392", 320, 520},
        };
        for (const Case& c : cases) {
            const QString folder = QStringLiteral("DevSkin/") + QLatin1String(c.name);
            QVERIFY(QDir().mkpath(folder_->File(folder)));
            QImage picture(c.picture, QImage::Format_ARGB32);
            picture.fill(Qt::gray);
            QVERIFY(picture.save(folder_->File(folder + "/Skin.png")));
            // The description is written in UTF-16 with CRLF line ends under a Setting section.
            folder_->Write(
                folder + "/config.ini",
                Utf16(QStringLiteral("[Setting]\r\nScreen=%1\r\nDeviceWidth=%2\r\nDeviceHeight=%3\r\n")
                          .arg(QLatin1String(c.screen))
                          .arg(c.width)
                          .arg(c.height)));
        }
        QVERIFY(frame_->BuildSkinMenu());
        for (const Case& c : cases) {
            const SkinTableEntry* entry = nullptr;
            for (const SkinTableEntry& e : SkinTable) {
                entry = e.name == QLatin1String(c.name) ? &e : entry;
            }
            QVERIFY(entry);
            // Built anew for each case, so each check sees only the message for that skin.
            MessageRecorder boxes;
            Commands().Execute(entry->id);
            // QTRY_COMPARE keeps polling, in case the message box appears only after Execute
            // returns.
            QTRY_COMPARE(boxes.Texts(),
                         QStringList{theLanguage.GetStringFormat("IDS_MSG_SKIN_REFUSED", c.name)});
            // The skin shown before stays.
            QCOMPARE(AppSettings.Device, shown);
            QVERIFY(!AppSettings.HideSkin);
            QCOMPARE(AppSettings.Screen, screen);
            QCOMPARE(View()->size(), viewSize);
        }
    }

    void framelessModeTakesTheSkinShapeAndEscapeLeavesIt()
    {
        Open(false);
        Commands().Execute(cmd::kFrameless);
        QVERIFY(AppSettings.HideFrame);
        QVERIFY(!frame_->Ribbon()->isVisible());
        QVERIFY(!frame_->statusBar()->isVisible());
        // With the ribbon and status bar hidden, the frame is exactly the size of the view.
        QCOMPARE(frame_->size(), View()->size());
        QVERIFY(!frame_->mask().isEmpty());
        // The window mask is the skin region, so the window takes the skin's outline.
        QCOMPARE(frame_->mask(), View()->SkinRegion());
        QTest::keyClick(frame_.get(), Qt::Key_Escape);
        QVERIFY(!AppSettings.HideFrame);
        QVERIFY(frame_->Ribbon()->isVisible());
        QVERIFY(frame_->mask().isEmpty());

        // Closing while frameless stores the mode, and the next start is framed all the same.
        Commands().Execute(cmd::kFrameless);
        frame_->close();
        // Closing while frameless writes 1 for HideFrame to the profile.
        QCOMPARE(ProfileReadString(SettingsFilePath(), "Setting", "HideFrame", ""), QString("1"));
        // A new frame is built without Open, reading the same folder and settings.
        frame_ = std::make_unique<CMainFrame>();
        frame_->show();
        QVERIFY(!AppSettings.HideFrame);
        QVERIFY(frame_->Ribbon()->isVisible());
    }

    void looksAreStoredAndChecked()
    {
        Open(true);
        // 216 is the look checked at start.
        QCOMPARE(frame_->Look(), 216);
        QVERIFY(Commands().IsChecked(216));
        // A pixel near the bottom-left corner of the view, where the look's background shows.
        const QRgb before = Grab().pixel(2, View()->height() - 2);
        Commands().Execute(217);
        // QSettings() with no arguments finds its store through the organization and application
        // names set in main.
        QCOMPARE(QSettings().value("ApplicationLook").toInt(), 217);
        QVERIFY(Commands().IsChecked(217));
        QVERIFY(!Commands().IsChecked(216));
        QVERIFY(Grab().pixel(2, View()->height() - 2) != before);
    }

    void disabledCommandsLookGreyedInEveryLook()
    {
        Open(true);
        // Luma weights of ITU-R BT.601, giving 0 to 255.
        const auto luma = [](const QColor& c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); };
        for (int look = kFirstLook; look <= kLastLook; ++look) {
            Commands().Execute(look);
            const QPalette palette = QApplication::palette();
            const double window = luma(palette.color(QPalette::Window));
            for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
                const double on = luma(palette.color(QPalette::Active, role));
                const double off = luma(palette.color(QPalette::Disabled, role));
                // Disabled text must differ from active text by at least 60 and from the window
                // background by at least 40.
                QVERIFY2(std::abs(on - off) >= 60 && std::abs(off - window) >= 40, qPrintable(QString::number(look)));
            }
            const RibbonColours& ribbon = RibbonBar::Colours();
            // The ribbon body colour is sampled halfway between the ends of its gradient.
            const double body = luma(Blend(ribbon.bodyTop, ribbon.bodyBottom, 0.5));
            QVERIFY(std::abs(luma(ribbon.buttonText) - luma(ribbon.disabledText)) >= 60);
            QVERIFY(std::abs(luma(ribbon.disabledText) - body) >= 40);

            // As drawn: the darkest pixel of a disabled menu item is far lighter than an enabled one's.
            QMenu menu;
            QAction* on = menu.addAction(QStringLiteral("Connect"));
            QAction* off = menu.addAction(QStringLiteral("Connect"));
            off->setEnabled(false);
            menu.adjustSize();
            // Grabbed after adjustSize, so the item geometry is laid out.
            const QImage image = menu.grab().toImage();
            const auto darkest = [&](QAction* action) {
                double least = 255;
                // Clipped to the image, so no pixel is read outside the grab.
                const QRect r = menu.actionGeometry(action) & image.rect();
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        least = std::min(least, luma(image.pixelColor(x, y)));
                return least;
            };
            // The disabled item's darkest pixel must be at least 50 lighter, so the greying shows
            // in the drawing and not only in the palette.
            QVERIFY2(darkest(off) - darkest(on) >= 50, qPrintable(QString::number(look)));
        }
    }

    void menuButtonLosesItsHoverWhenItsMenuCloses()
    {
        Open(true);
        QToolButton* skin = nullptr;
        for (QToolButton* button : frame_->Ribbon()->findChildren<QToolButton*>()) {
            // The skin button is the one whose menu is the frame's skin menu.
            if (button->menu() == frame_->SkinMenu())
                skin = button;
        }
        QVERIFY(skin);
        // The pointer is moved well outside the window.
        QCursor::setPos(frame_->frameGeometry().bottomRight() + QPoint(40, 40));
        // The pointer was on the button when it opened the menu, and is elsewhere when it closes.
        skin->setAttribute(Qt::WA_UnderMouse, true);
        // The timer is started before showMenu, so the menu closes on its own while it is shown.
        QTimer::singleShot(100, frame_->SkinMenu(), &QMenu::close);
        skin->showMenu();
        QVERIFY(!skin->underMouse());
    }

    void skinFolderWithoutDescriptionKeepsItsSizeWhenTurned()
    {
        Open(false);
        // Copies only the picture, so the new folder has no description.
        const QByteArray picture = folder_->Read(QStringLiteral("DevSkin/HTC Touch/Skin.png"));
        QVERIFY(!picture.isEmpty());
        folder_->Write(QStringLiteral("DevSkin/Bare/Skin.png"), picture);
        QTest::keyClick(frame_.get(), Qt::Key_F4);
        QCOMPARE(AppSettings.Rotation, 1);
        const QSize turned = frame_->size();
        const int width = AppSettings.DeviceWidth;
        AppSettings.Device = QStringLiteral("Bare");
        for (int rebuild = 0; rebuild < 3; ++rebuild) {
            // Three reloads must keep the turned width and window size each time.
            View()->LoadSkin();
            QCOMPARE(AppSettings.DeviceWidth, width);
            QCOMPARE(frame_->size(), turned);
        }
    }

    void skinManagerAddressCarriesTheDevicesOemName()
    {
        Open(true);
        UrlCatcher catcher;
        // The member name "Open" must match the slot of UrlCatcher.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
        wire::WriteText(DeviceState.device.oem, QStringLiteral("Tamro Handheld T2"));
        Commands().Execute(kSkinManagerCommand);
        // Handlers and device state are put back before comparing, so a failing comparison leaves
        // neither behind.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        DeviceState.device = {};
        // The M query item carries the device's OEM name, decoded in full.
        QCOMPARE(QUrlQuery(catcher.url).queryItemValue(QStringLiteral("M"), QUrl::FullyDecoded),
                 QStringLiteral("Tamro Handheld T2"));
    }

    void cameraMenuOpensWithoutADevice()
    {
        Open(true);
        QToolButton* camera = nullptr;
        for (QToolButton* button : frame_->Ribbon()->findChildren<QToolButton*>()) {
            // The camera button is found by the first action of its menu carrying kCameraEnable;
            // the empty-menu check comes first so front() is never called on an empty list.
            if (button->menu() && !button->menu()->actions().isEmpty() &&
                button->menu()->actions().front()->data().toInt() == cmd::kCameraEnable)
                camera = button;
        }
        QVERIFY(camera);
        // Without a device the button stays enabled and the listed commands are usable, while
        // settings and starting the device are not.
        QVERIFY(camera->isEnabled());
        QHash<int, bool> enabled;
        for (QAction* action : camera->menu()->actions())
            enabled[action->data().toInt()] = action->isEnabled();
        for (int id : {cmd::kCameraEnable, cmd::kCameraStretch, cmd::kCameraWithDraw, cmd::kCameraHelp})
            QVERIFY2(enabled.value(id), qPrintable(QString::number(id)));
        QVERIFY(!enabled.value(cmd::kCameraSettings));
        QVERIFY(!enabled.value(cmd::kCameraStartDevice));
    }

    // The test screen is 3840 x 2160: the VGA skin (560 x 860) fits up to 200 %.
    void zoomStaysWithinTheScreen()
    {
        Open(false);
        QCOMPARE(AppSettings.Device, QStringLiteral("HTC Touch"));
        QTest::keyClick(frame_.get(), Qt::Key_6, Qt::ControlModifier);
        QCOMPARE(frame_->ZoomIndex(), 7);
        const QRect room = frame_->screen()->availableGeometry();
        // Moves the window so that its bottom-right corner meets the corner of the available area.
        frame_->move(room.bottomRight() - QPoint(frame_->frameGeometry().width(), frame_->frameGeometry().height()));
        // A larger skin steps the zoom down to the largest step that fits, and the window stays on the screen.
        AppSettings.Device = QStringLiteral("Pocket PC VGA");
        View()->LoadSkin();
        // Polled, in case the zoom change is applied after LoadSkin returns.
        QTRY_COMPARE(frame_->ZoomIndex(), 5);
        // The frame is moved back so that all of it stays within the available area.
        QVERIFY(room.contains(frame_->frameGeometry()));
        QVERIFY(!Commands().IsEnabled(cmd::kZoomIn));
        QVERIFY(!Commands().IsEnabled(cmd::kZoomStep[6]));
        QVERIFY(!Commands().IsEnabled(cmd::kZoomStep[7]));
        QVERIFY(Commands().IsEnabled(cmd::kZoomStep[5]));
        QTest::keyClick(frame_.get(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(frame_->ZoomIndex(), 5);
        Commands().Execute(cmd::kZoomNext);  // wraps instead of growing off the screen
        QCOMPARE(frame_->ZoomIndex(), 0);
        CheckFit();
    }

    void everyLabelComesFromTheLanguageFile()
    {
        Open(true);
        QStringList missing;
        for (QAction* action : frame_->findChildren<QAction*>()) {
            // An action labelled "None" counts as missing its language string, and its command
            // number is reported.
            if (action->text() == QLatin1String("None")) {
                missing << QString::number(action->data().toInt());
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        // Commands whose work needs a device stay disabled without one.
        QVERIFY(Commands().IsEnabled(cmd::kConnect));
        QVERIFY(!Commands().IsEnabled(cmd::kDisconnect));
        QVERIFY(!Commands().IsEnabled(cmd::kSms));
        QVERIFY(!Commands().IsEnabled(58901));
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The names must be set before any test runs, since QSettings() without arguments relies on
    // them.
    QCoreApplication::setOrganizationName("Tamro");
    QCoreApplication::setApplicationName("Orvanta");
    MainFrameTest test;
    // qExec returns 0 when every test passes and non-zero otherwise, which becomes the exit code.
    return QTest::qExec(&test, argc, argv);
}
#include "main_frame_test.moc"
