// Screen recording of the simulated device's stream: Ctrl+R records a file that libavformat reads
// back with the screen's size, the recorded time and the screen's picture; the status bar and the
// Record button show it; a turn keeps one stream of the start size; each way a recording ends
// finishes the file; a folder that cannot be written and a disk that fills up say so once.

#include "app/language.h"
#include "app/profile.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "frame/screen_recording.h"
#include "link/device_state.h"
#include "platform/message_box.h"
#include "support/frame_session.h"
#include "support/notification_service.h"
#include "support/temp_app_folder.h"
#include "support/video_probe.h"
#include "view/orvanta_view.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <sys/resource.h>

#include <csignal>
#include <memory>

namespace {

// Password the simulated device is connected with.
const QString kPassword = QStringLiteral("Open sesame");

// Compares red, green and blue separately and ignores alpha. For example, (200, 0, 0) and (220,
// 10, 5) are near within 24.
bool Near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A finished fragmented MP4 ends with its fragment index, whose last box is "mfro".
bool Finished(const QString& path)
{
    // An mfro box is 16 bytes (size, type, version/flags and size), so its type starts 12 bytes
    // before the end of the file. A size above 16 keeps a file that holds only such a box from
    // counting.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() > 16 && file.seek(file.size() - 12) &&
           file.read(4) == "mfro";
}

}  // namespace

class RecordingTest : public QObject {
    Q_OBJECT

    // A 300 × 440 handset whose screen area is (20, 60, 260, 380).
    TempAppFolder folder_{true};
    // Separate loopback addresses for the PC side and the simulated device.
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress device_ = TestLoopbackAddress(2);
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<DevSimProcess> sim_;
    PrivateSessionBus bus_;

    COrvantaView* View() const { return frame_->View(); }
    CommandTable& Commands() const { return frame_->Commands(); }
    CScreenRecording& Recording() const { return frame_->Recording(); }
    // The path ends with a separator, so file names such as Record001.mp4 are appended to it
    // directly.
    QString Shots() const { return folder_.File(QStringLiteral("Shots/")); }

    bool Connect()
    {
        // sim_ stays null if the connection fails.
        sim_ = ConnectToDevice(*frame_, device_, kPassword, {}, [this] { return View()->Connected(); });
        // Waits up to 5 s for the first screen picture, because the tests read the screen image
        // right after connecting.
        return sim_ != nullptr && QTest::qWaitFor([this] { return !View()->ScreenImage().isNull(); }, 5000);
    }

    // The status bar's recording text, empty while it is hidden.
    QString Indicator() const
    {
        // The label is found by its object name. isVisibleTo makes a hidden label read as empty.
        const auto* label = frame_->statusBar()->findChild<QLabel*>(QStringLiteral("recordingTime"));
        return label != nullptr && label->isVisibleTo(frame_.get()) ? label->text() : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(WriteExampleSkin(folder_));
        PrepareFrameTests(pc_);
        // Where dbus-daemon is installed the failure is also told to the desktop.
        bus_.Start();
    }

    void init()
    {
        // The folder is created before the frame is shown, because SnapDir points into it.
        QDir().mkpath(Shots());
        frame_ = ShowFreshFrame([this] {
            UseExampleSkin();
            AppSettings.SnapDir = Shots();
        });
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    }

    void cleanup()
    {
        // The frame goes before the simulator, and the global DeviceState is reset so the next
        // test starts disconnected.
        frame_.reset();
        sim_.reset();
        DeviceState.connected = false;
        // Each test starts with an empty recordings folder.
        QDir(Shots()).removeRecursively();
    }

    void ctrlRRecordsTheStreamAsShown()
    {
        // Record stays disabled until a device is connected.
        QVERIFY(!Commands().IsEnabled(cmd::kRecord));
        QVERIFY(Connect());
        QVERIFY(Commands().IsEnabled(cmd::kRecord));
        const QImage screen = View()->ScreenImage();
        const QColor centre = screen.pixelColor(screen.width() / 2, screen.height() / 2);

        QTest::keyClick(View(), Qt::Key_R, Qt::ControlModifier);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(Recording().Recording());
        // Command states are refreshed so that IsChecked reflects the recording that just started.
        Commands().Update();
        QVERIFY(Commands().IsChecked(cmd::kRecord));
        sim_->Control(QStringLiteral("stream 300"));
        // Waits until the indicator reads at least one whole second and under ten, such as
        // "00:01".
        QTRY_VERIFY_WITH_TIMEOUT(Indicator().startsWith(QStringLiteral("00:0")) &&
                                     !Indicator().startsWith(QStringLiteral("00:00")),
                                 5000);
        // Tops the wait up to 3 s counted from the press. std::max stops a negative wait if that
        // time has already passed.
        QTest::qWait(static_cast<int>(std::max<qint64>(0, 3000 - clock.elapsed())));
        // Taken just before the stopping press, so it can be compared with the file's duration
        // within 200 ms.
        const qint64 recorded = clock.elapsed();
        QTest::keyClick(View(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(!Recording().Recording());
        QVERIFY(Indicator().isEmpty());

        const QString path = Recording().Recorder().Path();
        QCOMPARE(path, Shots() + QStringLiteral("Record001.mp4"));
        QVERIFY(Finished(path));
        const VideoProbe probe = ProbeVideo(path);
        QVERIFY(probe.opened);
        QCOMPARE(probe.streams, 1);
        QCOMPARE(probe.codec, QStringLiteral("h264"));
        QCOMPARE(probe.size, screen.size());
        // As long as the time between the two presses (3 s unless this machine is very busy).
        QVERIFY2(std::abs(probe.durationMs - recorded) <= 200,
                 qPrintable(QStringLiteral("%1 ms for %2 ms").arg(probe.durationMs).arg(recorded)));
        QVERIFY(probe.frames > 10);
        // Allows 24 per channel for encoding loss between the live screen and the first decoded
        // frame.
        QVERIFY(Near(probe.firstFrame.pixelColor(screen.width() / 2, screen.height() / 2), centre, 24));

        // The next recording takes the next number.
        QTest::keyClick(View(), Qt::Key_R, Qt::ControlModifier);
        // This third press starts a new recording. It is left running and ends when cleanup
        // destroys the frame.
        QCOMPARE(Recording().Recorder().Path(), Shots() + QStringLiteral("Record002.mp4"));
    }

    void aTurnWithTheSkinKeepsOneStreamOfTheStartSize()
    {
        QVERIFY(Connect());
        AppSettings.CheckSkin = true;
        QVERIFY(Recording().Start());
        // With the skin checked, the frame is the whole 300 × 440 handset rather than the screen
        // area.
        QCOMPARE(Recording().Recorder().FrameSize(), QSize(300, 440));
        QTest::qWait(500);
        Commands().Execute(cmd::kRotate);
        sim_->Control(QStringLiteral("stream 50"));
        QTest::qWait(1000);
        QVERIFY(Recording().Stop());
        const VideoProbe probe = ProbeVideo(Recording().Recorder().Path());
        QCOMPARE(probe.streams, 1);
        QCOMPARE(probe.size, QSize(300, 440));
        // The two waits add up to 1500 ms. The check leaves 200 ms of slack.
        QVERIFY(probe.durationMs >= 1300);
    }

    void everyEndFinishesTheFile_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("disconnect") << QStringLiteral("disconnect");
        QTest::newRow("link loss") << QStringLiteral("link loss");
        QTest::newRow("window closed") << QStringLiteral("close");
    }

    void everyEndFinishesTheFile()
    {
        QFETCH(QString, end);
        QVERIFY(Connect());
        QVERIFY(Recording().Start());
        const QString path = Recording().Recorder().Path();
        QTest::qWait(1200);
        if (end == u"disconnect") {
            Commands().Execute(cmd::kDisconnect);
        } else if (end == u"link loss") {
            sim_->Control(QStringLiteral("data-close"));
        } else {
            frame_->close();
        }
        // Each way of ending may finish asynchronously, so it is polled for up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(!Recording().Recording(), 5000);
        QVERIFY(Finished(path));
        const VideoProbe probe = ProbeVideo(path);
        QCOMPARE(probe.codec, QStringLiteral("h264"));
        // About 1200 ms were recorded. The check leaves 100 ms of slack.
        QVERIFY2(probe.durationMs >= 1100, qPrintable(QString::number(probe.durationMs)));
    }

    void aFolderThatCannotBeWrittenSaysSoOnce()
    {
        QVERIFY(Connect());
        // A plain file in the folder's place stops even root.
        const QString blocker = Shots() + QStringLiteral("blocker");
        QVERIFY(QFile(blocker).open(QIODevice::WriteOnly));
        // Pointing SnapDir at a file means no file can be created beneath it, whatever the
        // permissions.
        AppSettings.SnapDir = blocker;
        MessageRecorder boxes;
        QTest::keyClick(View(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(!Recording().Recording());
        QTRY_COMPARE(boxes.Requests().size(), size_t{1});
        QVERIFY(boxes.Texts().front().startsWith(
            theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_RECORD_NOFILE"), blocker + u'/')));
        // No recording file was left beside the blocker.
        QCOMPARE(QDir(Shots()).entryList(QDir::Files), QStringList{QStringLiteral("blocker")});
    }

    void aFullDiskStopsTheRecordingWithOneBoxAndKeepsTheFile()
    {
        QVERIFY(Connect());
        // Desktop notifications are checked only when the private bus could be started.
        NotificationService* desktop = bus_.Running() ? bus_.Register() : nullptr;
        QWidget elsewhere;
        QVERIFY(ActivateInstead(elsewhere, *frame_));
        MessageRecorder boxes;
        QVERIFY(Recording().Start());
        const QString path = Recording().Recorder().Path();
        QTest::qWait(2500);
        // The disk fills up: this process may not make its files any larger.
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        // Only 1 KiB of growth is allowed from here. For example, a 200000-byte file can reach
        // 201024 bytes. The hard limit is kept so the old soft limit can be restored.
        const rlimit limit{static_cast<rlim_t>(QFileInfo(path).size()) + 1024, previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
        sim_->Control(QStringLiteral("stream 2000"));
        const bool stopped = QTest::qWaitFor([this] { return !Recording().Recording(); }, 10000);
        // The limit and signal handler are restored before any check, so a failed check does not
        // leave the process limited.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousSignal);
        QVERIFY(stopped);
        QTRY_COMPARE(boxes.Requests().size(), size_t{1});
        QVERIFY(boxes.Texts().front().startsWith(
            theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_RECORD_STOPPED"), path)));
        // A short extra wait shows that no second box follows the first.
        QTest::qWait(200);
        QCOMPARE(boxes.Requests().size(), size_t{1});
        if (desktop) {
            QTRY_COMPARE(desktop->shown.size(), 1);
            QCOMPARE(desktop->shown.front().summary, theLanguage.GetString(QStringLiteral("IDS_MSG_RECORD_CAPTION")));
            // The desktop notification carries the same text as the box.
            QCOMPARE(desktop->shown.front().body, boxes.Texts().front());
        }
        const VideoProbe probe = ProbeVideo(path);
        QCOMPARE(probe.codec, QStringLiteral("h264"));
        // The file holds at least 1 s even though writing stopped, showing it was kept readable.
        QVERIFY2(probe.durationMs >= 1000, qPrintable(QStringLiteral("%1 ms in %2 frames").arg(probe.durationMs).arg(probe.frames)));
    }
};

QTEST_MAIN(RecordingTest)
#include "recording_test.moc"
