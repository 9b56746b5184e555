// Drawing over the streaming screen of the simulated device: every tool of the gallery in the
// chosen pen colour, the rubber band that is shown but never stored, drawings that survive frames
// arriving underneath, presses that draw instead of reaching the device, clearing, and the
// drawings in the camera picture.

#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "frame/ribbon.h"
#include "link/device_state.h"
#include "link/wire.h"
#include "support/frame_session.h"
#include "support/temp_app_folder.h"
#include "view/orvanta_view.h"
#include "view/view_background.h"

#include <QImage>
#include <QTest>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("Open sesame");
const QColor kGreen(0, 255, 0);

}  // namespace

class DrawingTest : public QObject {
    Q_OBJECT

    // A 300 × 440 handset whose screen area is (20, 60, 260, 380): at 100 % the device screen
    // lies at (60, 90)–(300, 410) in the view.
    TempAppFolder folder_{true};
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress device_ = TestLoopbackAddress(2);
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<DevSimProcess> sim_;

    COrvantaView* View() const { return frame_->View(); }
    CommandTable& Commands() const { return frame_->Commands(); }

    bool Connect()
    {
        sim_ = ConnectToDevice(*frame_, device_, kPassword, {}, [this] { return View()->Connected(); });
        return sim_ != nullptr;
    }

    void Drag(QPoint from, QPoint to, bool release = true)
    {
        QTest::mousePress(View(), Qt::LeftButton, {}, from);
        QTest::mouseMove(View(), (from + to) / 2);
        QTest::mouseMove(View(), to);
        if (release) {
            QTest::mouseRelease(View(), Qt::LeftButton, {}, to);
        }
    }

    QImage Shown() const { return View()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

private slots:
    void initTestCase()
    {
        QVERIFY(WriteExampleSkin(folder_));
        PrepareFrameTests(pc_);
    }

    void init()
    {
        frame_ = ShowFreshFrame(UseExampleSkin);
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    }

    void cleanup()
    {
        frame_.reset();
        sim_.reset();
        DeviceState.connected = false;
    }

    void everyToolDrawsOverTheStreamingScreen()
    {
        QVERIFY(Connect());
        Commands().Execute(cmd::kDraw);
        QVERIFY(Commands().IsChecked(cmd::kDraw));
        QCOMPARE(View()->cursor().shape(), Qt::BitmapCursor);
        frame_->PenColourButton()->ChooseColour(kGreen);
        QCOMPARE(View()->Drawing().PenColour(), kGreen);

        // Gallery item, stroke, points that must be drawn and points that must not.
        struct Case {
            int item;
            QPoint from, to;
            std::vector<QPoint> drawn, clear;
        };
        const std::vector<Case> cases = {
            {0, {80, 110}, {140, 110}, {{100, 110}, {130, 110}}, {{100, 120}}},
            {1, {160, 110}, {280, 110}, {{170, 110}, {270, 110}}, {{220, 120}}},
            {2, {80, 160}, {140, 200}, {{80, 180}, {110, 200}}, {{110, 180}}},
            {3, {160, 160}, {280, 200}, {{220, 180}, {161, 161}}, {{220, 205}}},
            {4, {80, 220}, {140, 260}, {{81, 240}, {110, 221}}, {{110, 240}, {82, 222}}},
            {5, {160, 220}, {280, 260}, {{220, 240}}, {{162, 222}}},
            // Circles: the square of the smaller side, towards the pointer.
            {6, {80, 280}, {140, 360}, {{81, 310}, {110, 339}}, {{110, 310}, {110, 350}}},
            {7, {280, 280}, {200, 380}, {{240, 320}}, {{240, 370}}},
        };
        for (const Case& c : cases) {
            frame_->DrawTools()->ChooseItem(c.item);
            Drag(c.from, c.to);
            QVERIFY(!View()->Drawing().StrokeActive());
        }
        // Frames keep arriving underneath; the drawings stay on top.
        QTest::qWait(600);
        const QImage overlay = View()->Overlay();
        const QImage shown = Shown();
        for (const Case& c : cases) {
            for (QPoint p : c.drawn) {
                QVERIFY2(QColor(shown.pixel(p)) == kGreen,
                         qPrintable(QStringLiteral("item %1 at %2,%3").arg(c.item).arg(p.x()).arg(p.y())));
            }
            for (QPoint p : c.clear) {
                QVERIFY2(qAlpha(overlay.pixel(p)) == 0,
                         qPrintable(QStringLiteral("item %1 at %2,%3").arg(c.item).arg(p.x()).arg(p.y())));
            }
        }

        // The snapshot with drawings carries them where the screen shows them.
        AppSettings.CheckDrawobject = true;
        Image24 snapshot;
        QVERIFY(View()->ComposeSnapshot(&snapshot, Qt::white));
        QCOMPARE(snapshot.Size(), QSize(240, 320));
        for (const Case& c : cases) {
            for (QPoint p : c.drawn) {
                QCOMPARE(snapshot.Pixel(p.x() - 60, p.y() - 90), (Rgb{0, 255, 0}));
            }
            for (QPoint p : c.clear) {
                QVERIFY(!(snapshot.Pixel(p.x() - 60, p.y() - 90) == Rgb{0, 255, 0}));
            }
        }

        // Not one press reached the device: the first request after drawing mode is this click.
        Commands().Execute(cmd::kDraw);
        QVERIFY(!Commands().IsChecked(cmd::kDraw));
        QTest::mouseClick(View(), Qt::LeftButton, {}, {61, 91});
        QCOMPARE(sim_->WaitFor(QStringLiteral("request ")).trimmed(),
                 DeviceRequestLine(wire::request::MouseDown, 1, 1));
        // Drawing mode off cleared the drawings.
        QCOMPARE(qAlpha(View()->Overlay().pixel(220, 180)), 0);
    }

    void rubberBandIsShownButNotKept()
    {
        QVERIFY(Connect());
        Commands().Execute(cmd::kDraw);
        frame_->PenColourButton()->ChooseColour(kGreen);
        frame_->DrawTools()->ChooseItem(2);
        Drag({100, 150}, {200, 250}, false);
        QVERIFY(View()->Drawing().StrokeActive());
        QCOMPARE(QColor(Shown().pixel(100, 200)), kGreen);
        QCOMPARE(qAlpha(View()->Overlay().pixel(100, 200)), 0);
        // The band follows the pointer and leaves no trace where it was.
        QTest::mouseMove(View(), {150, 300});
        QImage shown = Shown();
        QVERIFY(QColor(shown.pixel(200, 200)) != kGreen);
        QCOMPARE(QColor(shown.pixel(150, 280)), kGreen);
        // Leaving the skin ends the stroke at its last point inside.
        QTest::mouseMove(View(), {10, 10});
        QVERIFY(!View()->Drawing().StrokeActive());
        QCOMPARE(qAlpha(View()->Overlay().pixel(150, 280)), 255);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, {10, 10});

        // Clearing empties the overlay; drawing mode stays on.
        Commands().Execute(cmd::kClearDrawing);
        QCOMPARE(qAlpha(View()->Overlay().pixel(150, 280)), 0);
        QVERIFY(Commands().IsChecked(cmd::kDraw));
        QVERIFY(QColor(Shown().pixel(150, 280)) != kGreen);
    }

    void drawingsGoWithEveryRebuildOfTheView()
    {
        // Zoom, rotation and the skin switch rebuild the layers; the drawings go with them, and
        // drawing mode stays on for the next stroke.
        QVERIFY(Connect());
        Commands().Execute(cmd::kDraw);
        frame_->DrawTools()->ChooseItem(3);
        const auto drawn = [this] {
            const QImage overlay = View()->Overlay();
            for (int y = 0; y < overlay.height(); y += 4) {
                for (int x = 0; x < overlay.width(); x += 4) {
                    if (qAlpha(overlay.pixel(x, y)) != 0) {
                        return true;
                    }
                }
            }
            return false;
        };
        // A new look keeps them.
        Drag({100, 150}, {160, 200});
        Commands().Execute(kLookAqua);
        QVERIFY(drawn());
        for (int command : {cmd::kZoomStep[4], cmd::kLandscapeCw, cmd::kShowSkin}) {
            Drag({100, 150}, {160, 200});
            QVERIFY(drawn());
            Commands().Execute(command);
            QVERIFY2(!drawn(), qPrintable(QString::number(command)));
            QVERIFY(Commands().IsChecked(cmd::kDraw));
        }
    }

    void cameraPictureCarriesTheDrawings()
    {
        QVERIFY(Connect());
        Commands().Execute(cmd::kDraw);
        frame_->PenColourButton()->ChooseColour(kGreen);
        frame_->DrawTools()->ChooseItem(3);
        // View (100, 150)–(200, 250) is device (40, 60)–(140, 160), in the stretched camera picture
        // about (53, 45)–(187, 120).
        Drag({100, 150}, {200, 250});
        Image24 picture;
        View()->RenderCamera(picture, true, true);
        QCOMPARE(picture.Pixel(120, 80), (Rgb{0, 255, 0}));
        View()->RenderCamera(picture, true, false);
        QVERIFY(!(picture.Pixel(120, 80) == Rgb{0, 255, 0}));
    }
};

QTEST_MAIN(DrawingTest)
#include "drawing_test.moc"
