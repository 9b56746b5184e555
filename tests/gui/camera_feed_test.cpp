// The camera feed against the simulated device: an independent reader of the shared block sees
// the device screen, the commands switch and shape the feed, the connection's end stops the
// thread promptly, the device camera command follows the OS version rule, the settings dialog
// drives the same settings, and a block that cannot be made is reported in a real box.

#include "app/language.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "link/wire.h"
#include "platform/camera_block.h"
#include "platform/message_box.h"
#include "support/frame_session.h"
#include "support/temp_app_folder.h"
#include "view/dlg_vcam_setting.h"
#include "view/orvanta_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPassword = QStringLiteral("Open sesame");

// The block as a camera driver sees it: its own read-only mapping, no code of the program.
class BlockReader {
public:
    bool Map(const QString& name)
    {
        const int fd = shm_open(name.toLocal8Bit().constData(), O_RDONLY, 0);
        if (fd < 0) {
            return false;
        }
        fstat(fd, &info_);
        void* p = mmap(nullptr, 230416, PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        data_ = p == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(p);
        return data_ != nullptr;
    }
    ~BlockReader()
    {
        if (data_) {
            munmap(const_cast<uint8_t*>(data_), 230416);
        }
    }
    uint32_t Word(int index) const { return qFromLittleEndian<uint32_t>(data_ + 4 * index); }
    uint32_t Valid() const { return __atomic_load_n(reinterpret_cast<const uint32_t*>(data_ + 12), __ATOMIC_ACQUIRE); }
    // Camera pixel (x, y), y from the top; stored bottom row first, blue, green, red.
    QColor Pixel(int x, int y) const
    {
        const uint8_t* p = data_ + 16 + (239 - y) * 960 + 3 * x;
        return QColor(p[2], p[1], p[0]);
    }
    QByteArray Pixels() const { return QByteArray(reinterpret_cast<const char*>(data_ + 16), 230400); }
    mode_t Mode() const { return info_.st_mode & 0777; }

private:
    const uint8_t* data_ = nullptr;
    struct stat info_ {};
};

bool Near(const QColor& a, const QColor& b, int tolerance = 10)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The simulated device's home screen is a sky gradient from (18, 58, 110) at the top to (8, 24, 48)
// at the bottom, with nothing drawn near its left edge between the title bar and the bottom panel.
QColor SkyAt(double fraction)
{
    return QColor(qRound(18 - 10 * fraction), qRound(58 - 34 * fraction), qRound(110 - 62 * fraction));
}

QString BoxText(const char* key)
{
    return theLanguage.GetString(QLatin1String(key));
}

}  // namespace

class CameraFeedTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    // The block of this test process, as the test support chose it.
    static QString UseTestCameraBlockName()
    {
        static const QString name = UseTestCameraBlock();
        return name;
    }
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress device_ = TestLoopbackAddress(2);
    std::unique_ptr<CMainFrame> frame_;

    COrvantaView* View() const { return frame_->View(); }
    CommandTable& Commands() const { return frame_->Commands(); }

    std::unique_ptr<DevSimProcess> Connect(const QStringList& options = {})
    {
        return ConnectToDevice(*frame_, device_, kPassword, options, [this] { return View()->Connected(); });
    }

private slots:
    void initTestCase()
    {
        UseTestCameraBlockName();
        PrepareFrameTests(pc_);
    }

    void init()
    {
        frame_ = ShowFreshFrame();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    }

    void cleanup()
    {
        CloseFrame(frame_);
        qputenv("ORVANTA_CAMERA_BLOCK", UseTestCameraBlockName().toLocal8Bit());
    }

    void readerSeesTheDeviceScreen()
    {
        AppSettings.CameraShow = true;
        AppSettings.CameraStretch = true;
        auto device = Connect();
        QVERIFY(device);
        BlockReader block;
        QVERIFY(block.Map(UseTestCameraBlock()));
        QCOMPARE(block.Mode(), mode_t{0600});
        // The 240 × 320 screen stretched: camera row 120 is device row 160, half way down the sky.
        QVERIFY(QTest::qWaitFor([&] { return block.Valid() == 1 && Near(block.Pixel(2, 120), SkyAt(0.5)); }, 5000));
        QCOMPARE(block.Word(0), 320u);
        QCOMPARE(block.Word(1), 240u);
        QCOMPARE(block.Word(2), 3u);
        QVERIFY(Near(block.Pixel(2, 1), Qt::black));  // the title bar

        // Proportions kept: black bars of 70 and 71 pixels around the 179 pixels of the screen.
        Commands().Execute(cmd::kCameraStretch);
        QVERIFY(!AppSettings.CameraStretch);
        QVERIFY(QTest::qWaitFor([&] { return block.Pixel(69, 120) == Qt::black && Near(block.Pixel(71, 120), SkyAt(0.5)); },
                                3000));
        QCOMPARE(block.Pixel(250, 120), QColor(Qt::black));

        // Off: invalid at once, the last picture stays.
        Commands().Execute(cmd::kCameraEnable);
        QVERIFY(!Commands().IsChecked(cmd::kCameraEnable));
        QCOMPARE(block.Valid(), 0u);
        const QByteArray last = block.Pixels();
        QTest::qWait(500);
        QCOMPARE(block.Valid(), 0u);
        QVERIFY(block.Pixels() == last);

        // The connection ends while the feed is off: the thread is gone when the disconnect returns.
        QElapsedTimer clock;
        clock.start();
        Commands().Execute(cmd::kDisconnect);
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(!View()->Camera().Running());
        QCOMPARE(block.Valid(), 0u);

        // Back on for the next connection: pictures again.
        Commands().Execute(cmd::kCameraEnable);
        device.reset();
        device = Connect();
        QVERIFY(device);
        QVERIFY(QTest::qWaitFor([&] { return block.Valid() == 1; }, 5000));
        Commands().Execute(cmd::kDisconnect);
        QCOMPARE(block.Valid(), 0u);
    }

    void deviceCameraNeedsWindowsMobile5()
    {
        MessageRecorder boxes;
        QVERIFY(!Commands().IsEnabled(cmd::kCameraStartDevice));
        auto old = Connect({QStringLiteral("--os"), QStringLiteral("4.21")});
        QVERIFY(old);
        Commands().Execute(cmd::kCameraStartDevice);
        QCOMPARE(boxes.Texts(), QStringList{BoxText("IDS_RIBBON_PANEL_APP_CAMERA_PPCSTART_ERROS")});
        QVERIFY(!AppSettings.CameraShow);
        Commands().Execute(cmd::kDisconnect);
        QVERIFY(old->WaitFor(QStringLiteral("request %1").arg(wire::request::Disconnect)).size() > 0);
        QVERIFY(!old->Saw(QStringLiteral("request %1").arg(wire::request::StartDeviceCamera)));
        old.reset();

        boxes.Clear();
        auto current = Connect({QStringLiteral("--os"), QStringLiteral("5.2")});
        QVERIFY(current);
        Commands().Execute(cmd::kCameraStartDevice);
        QCOMPARE(boxes.Texts(), QStringList{BoxText("IDS_RIBBON_PANEL_APP_CAMERA_PPCSTART_NOTE")});
        QVERIFY(!current->WaitFor(QStringLiteral("request %1").arg(wire::request::StartDeviceCamera)).isEmpty());
        QVERIFY(AppSettings.CameraShow);
        QVERIFY(Commands().IsChecked(cmd::kCameraEnable));
        QVERIFY(QTest::qWaitFor([this] { return View()->Camera().Running(); }, 1000));
    }

    void settingsDialogDrivesTheFeed()
    {
        AppSettings.CameraShow = false;
        AppSettings.CameraStretch = true;
        AppSettings.CameraWithDraw = false;
        CDlgVCamSetting dialog(*View(), frame_.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* onOff = dialog.findChild<QToolButton*>(QStringLiteral("onoff1049"));
        auto* stretch = dialog.findChild<QRadioButton*>(QStringLiteral("stretch1050"));
        auto* keep = dialog.findChild<QRadioButton*>(QStringLiteral("keep1051"));
        auto* withDraw = dialog.findChild<QCheckBox*>(QStringLiteral("withdraw1052"));
        auto* preview = dialog.findChild<QWidget*>(QStringLiteral("preview1048"));
        QVERIFY(onOff && stretch && keep && withDraw && preview);
        QVERIFY(stretch->isChecked());
        QVERIFY(!keep->isEnabled());

        // Off: the preview is black.
        QImage shot = preview->grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::black));

        onOff->click();
        QVERIFY(AppSettings.CameraShow);
        QVERIFY(keep->isEnabled() && withDraw->isEnabled() && preview->isEnabled());
        QCOMPARE(View()->Camera().CurrentOptions().show, true);
        keep->click();
        QVERIFY(!AppSettings.CameraStretch);
        QCOMPARE(View()->Camera().CurrentOptions().stretch, false);
        // Kept proportions: the portrait sample sits between black bars.
        shot = preview->grab().toImage();
        QCOMPARE(shot.pixelColor(2, shot.height() / 2), QColor(Qt::black));
        QVERIFY(shot.pixelColor(shot.width() / 2, shot.height() / 2) != QColor(Qt::black));
        withDraw->click();
        QVERIFY(AppSettings.CameraWithDraw);

        onOff->click();
        QVERIFY(!AppSettings.CameraShow);
        QVERIFY(!stretch->isEnabled() && !withDraw->isEnabled());
        dialog.accept();
        QVERIFY(!AppSettings.CameraStretch);
        QVERIFY(AppSettings.CameraWithDraw);
    }

    // The block's name is shared by every user of the machine: a connection without the feed makes
    // none, and one that another program holds is told once, when the feed is turned on.
    void theBlockWaitsForTheFeed()
    {
        const QString name = UseTestCameraBlockName();
        const auto blockExists = [&name] {
            const int fd = shm_open(name.toLocal8Bit().constData(), O_RDONLY, 0);
            if (fd >= 0)
                close(fd);
            return fd >= 0;
        };
        AppSettings.CameraShow = false;
        MessageRecorder boxes;
        auto device = Connect();
        QVERIFY(device);
        QVERIFY(!blockExists());
        Commands().Execute(cmd::kDisconnect);
        device.reset();

        CameraBlock other;
        QString failure;
        QVERIFY2(other.Create(name, failure), qPrintable(failure));
        device = Connect();
        QVERIFY(device);
        Commands().Execute(cmd::kCameraEnable);
        QTRY_COMPARE(boxes.Texts().size(), 1);
        QCOMPARE(boxes.Texts()[0],
                 theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_CAMERA_BLOCK_HELD"), name));
        QVERIFY(!View()->Camera().Running());
        Commands().Execute(cmd::kDisconnect);
        device.reset();
        device = Connect();
        QVERIFY(device);
        // Time for a box that should not come.
        QTest::qWait(300);
        QCOMPARE(boxes.Texts().size(), 1);

        // Once the other program lets go, the next connection publishes.
        Commands().Execute(cmd::kDisconnect);
        other.Remove();
        device.reset();
        device = Connect();
        QVERIFY(device);
        QVERIFY(QTest::qWaitFor([this] { return View()->Camera().Running(); }, 5000));
        QCOMPARE(boxes.Texts().size(), 1);
        Commands().Execute(cmd::kDisconnect);
    }

    void blockFailureIsShownInARealBox()
    {
        qputenv("ORVANTA_CAMERA_BLOCK", "/not/a/block");
        AppSettings.CameraShow = true;
        auto shown = std::make_shared<QString>();
        // The box is queued behind the connection set-up; it is closed from inside its own loop.
        auto* closer = new QTimer(frame_.get());
        connect(closer, &QTimer::timeout, closer, [shown, closer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *shown = box->text();
                box->accept();
                closer->stop();
            }
        });
        closer->start(50);
        auto device = Connect();
        QVERIFY(device);
        QVERIFY(QTest::qWaitFor([&] { return !shown->isEmpty(); }, 5000));
        QVERIFY(shown->startsWith(QStringLiteral("Error create memory file")));
        QVERIFY(!View()->Camera().Running());
        QVERIFY(DeviceState.connected);  // the connection itself goes on
        Commands().Execute(cmd::kDisconnect);
    }
};

QTEST_MAIN(CameraFeedTest)
#include "camera_feed_test.moc"
