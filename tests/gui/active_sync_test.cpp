// The USB (ActiveSync) connection from the main window against the simulated device: the agent
// found, started with the PC's address and the live screen shown; the agent installed or updated
// from the program's packages; the failures with their texts; and after a failed USB attempt the
// way back to the TCP/IP connection.

#include "app/language.h"
#include "app/settings.h"
#include "dialogs/connect_dlg.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "link/sockets.h"
#include "link/remote_api.h"
#include "link/wire.h"
#include "platform/message_box.h"
#include "support/devsim_process.h"
#include "support/frame_session.h"
#include "support/notification_service.h"
#include "support/temp_app_folder.h"
#include "tools/progress_thread_dlg.h"
#include "view/orvanta_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

// The titles of the progress windows shown while it lives (they may close within milliseconds).
class ProgressWindowWatch : public QObject {
public:
    ProgressWindowWatch() { qApp->installEventFilter(this); }
    ~ProgressWindowWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* window = qobject_cast<CProgressThreadDlg*>(object)) {
                titles << window->windowTitle();
            }
        }
        return false;
    }
    QStringList titles;
};

}  // namespace

class ActiveSyncTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    QHostAddress device_ = TestLoopbackAddress(2);
    std::unique_ptr<QTemporaryDir> deviceRoot_;
    std::unique_ptr<CMainFrame> frame_;
    PrivateSessionBus bus_;

    // The device with its bridge; `agent` is the --agent state.
    std::unique_ptr<DevSimProcess> StartDevice(const QString& agent, const QStringList& options = {})
    {
        deviceRoot_ = std::make_unique<QTemporaryDir>();
        auto device = std::make_unique<DevSimProcess>(
            QStringList{QStringLiteral("--listen"), device_.toString() + QStringLiteral(":1604"),
                        QStringLiteral("--bridge"), qEnvironmentVariable(kBridgeVariable),
                        QStringLiteral("--device-root"), deviceRoot_->path(), QStringLiteral("--agent"), agent} +
                options,
            QStringLiteral("unused"));
        return device->WaitFor(QStringLiteral("bridge-listening")).isEmpty() ? nullptr : std::move(device);
    }

    void Connect() { frame_->Commands().Execute(cmd::kConnect); }
    // The attempt runs beside the window; true once it is over.
    bool AttemptOver() const
    {
        CDeviceLink& link = frame_->DeviceLink();
        return QTest::qWaitFor([&link] { return !link.AttemptPending(); }, 30000);
    }
    // Paces the bridge's answers: one request every `ms` milliseconds.
    static bool Pace(DevSimProcess& device, int ms)
    {
        device.Control(QStringLiteral("bridge-pace %1").arg(ms));
        return !device.WaitFor(QStringLiteral("ok bridge-pace")).isEmpty();
    }

private slots:
    void initTestCase()
    {
        theLanguage.LoadLanguages();
        // The frame listens on every address, as for a device on USB: the agent is given the
        // PC's address on the device link, which the test cannot choose.
        qputenv(kBridgeVariable, (device_.toString() + QStringLiteral(":1605")).toUtf8());
        // Where dbus-daemon is installed the finished installation is also told to the desktop.
        bus_.Start();
    }

    void init()
    {
        ResetSettings();
        AppSettings.DefaultConn = 1;
        DeviceState.connected = false;
        frame_ = std::make_unique<CMainFrame>();
        frame_->show();
    }

    void cleanup()
    {
        frame_.reset();
        DeviceState.connected = false;
    }

    void agentStartsAndTheScreenAppears()
    {
        auto device = StartDevice(QStringLiteral("installed"));
        QVERIFY(device);
        MessageRecorder boxes;
        Connect();
        QVERIFY(boxes.Texts().isEmpty());
        QCOMPARE(AppSettings.LastConn, 1);
        // The agent is started with the PC's address on the device link (the loopback interface,
        // where the simulated device's bridge is).
        QVERIFY(!device->WaitFor(QStringLiteral("agent started 127.")).isEmpty());
        QVERIFY(!device->WaitFor(QStringLiteral("process-start \\Program Files\\Orvanta\\OvEntry.exe 127.")).isEmpty());
        QVERIFY(QTest::qWaitFor([] { return DeviceState.connected.load(); }, 5000));
        COrvantaView* view = frame_->View();
        QVERIFY(QTest::qWaitFor([view] { return !view->ScreenImage().isNull(); }, 5000));
        QCOMPARE(view->ScreenImage().size(), QSize(240, 320));
        QTRY_VERIFY(!frame_->findChild<QProgressBar*>(QStringLiteral("progress101")));

        // With DefaultDisConn 2 the agent is told to exit as the USB connection ends.
        AppSettings.DefaultDisConn = 2;
        frame_->Commands().Execute(cmd::kDisconnect);
        QVERIFY(!DeviceState.connected);
        QVERIFY(!device->WaitFor(QStringLiteral("request %1 0").arg(wire::request::DisconnectAndExit)).isEmpty());
    }

    // The agent's data connection is taken only from the device at the other end of the remote
    // API, and only once: another host neither takes over the view nor ends the session.
    void intruderCannotTakeOverTheUsbSession()
    {
        auto device = StartDevice(QStringLiteral("installed"));
        QVERIFY(device);
        MessageRecorder boxes;
        Connect();
        QVERIFY(QTest::qWaitFor([] { return DeviceState.connected.load(); }, 5000));
        COrvantaView* view = frame_->View();
        QVERIFY(QTest::qWaitFor([view] { return !view->ScreenImage().isNull(); }, 5000));
        QVERIFY(IntruderTurnedAway(TestLoopbackAddress(9), TestLoopbackAddress(1)));
        QTest::qWait(300);
        QVERIFY(DeviceState.connected);
        QCOMPARE(QSize(DeviceState.device.width, DeviceState.device.height), QSize(240, 320));
        QCOMPARE(view->ScreenImage().size(), QSize(240, 320));
        QVERIFY(frame_->DeviceLink().ListenSocket().FirstSocket()->PeerAddress().isEqual(device_));
        QVERIFY(boxes.Texts().isEmpty());
    }

    // The first USB connect to a device without the agent, or with one too old, installs the
    // package for the device through the real progress window; the next connect starts it.
    void installsTheAgentThenConnects_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("package");
        const QString pocketPc = QStringLiteral("OV_WM5_PPC.ARM.CAB");
        QTest::newRow("no agent") << "none" << QStringList() << Text("IDS_INSTALLAGENT_MSG_RUNAGENT_FAIL")
                                  << pocketPc;
        QTest::newRow("old agent") << "old" << QStringList() << Text("IDS_INSTALLAGENT_MSG_RUNAGENT_UPDATE")
                                   << pocketPc;
        QTest::newRow("Smartphone") << "none"
                                    << QStringList{QStringLiteral("--device-platform"),
                                                   QStringLiteral("Smartphone")}
                                    << Text("IDS_INSTALLAGENT_MSG_RUNAGENT_FAIL")
                                    << QStringLiteral("OV_WM5_SP.ARM.CAB");
    }

    void installsTheAgentThenConnects()
    {
        QFETCH(QString, agent);
        QFETCH(QStringList, options);
        QFETCH(QString, question);
        QFETCH(QString, package);
        auto device = StartDevice(agent, options);
        QVERIFY(device);
        NotificationService* desktop = bus_.Running() ? bus_.Register() : nullptr;
        QWidget elsewhere;
        QVERIFY(ActivateInstead(elsewhere, *frame_));
        ProgressWindowWatch progress;
        {
            MessageRecorder boxes;
            boxes.Script(QMessageBox::Yes);
            Connect();
            QVERIFY(AttemptOver());
            QTRY_COMPARE(boxes.Texts(), QStringList({question, Text("IDS_INSTALLAGENT_MSG_SUCCESS")}));
        }
        if (desktop) {
            QTRY_COMPARE(desktop->shown.size(), 1);
            QCOMPARE(desktop->shown.front().body, Text("IDS_INSTALLAGENT_MSG_SUCCESS"));
        }
        QCOMPARE(progress.titles, QStringList{Text("IDS_TRANSCAB_PROGRESS_TITLE")});
        QVERIFY(!device->WaitFor(QStringLiteral("cab-installed \\") + package).isEmpty());
        QVERIFY(!QFile::exists(deviceRoot_->path() + u'/' + package));
        QVERIFY(!DeviceState.connected);

        MessageRecorder boxes;
        Connect();
        QVERIFY(QTest::qWaitFor([] { return DeviceState.connected.load(); }, 5000));
        QVERIFY(boxes.Texts().isEmpty());
        COrvantaView* view = frame_->View();
        QVERIFY(QTest::qWaitFor([view] { return !view->ScreenImage().isNull(); }, 5000));
    }

    void failuresShowTheirTexts_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("text");
        QTest::newRow("agent does not start")
            << "broken" << QStringList() << "Run Agent in device fail:\\Program Files\\Orvanta\\OvEntry.exe";
        QTest::newRow("no device") << "installed" << QStringList{QStringLiteral("--no-bridge")}
                                   << Text("IDS_CONNECTMSG_ACTIVESYNC_FAIL");
    }

    void failuresShowTheirTexts()
    {
        QFETCH(QString, agent);
        QFETCH(QStringList, options);
        QFETCH(QString, text);
        auto device = StartDevice(agent, options);
        if (!options.contains(QStringLiteral("--no-bridge"))) {
            QVERIFY(device);
        }
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        const QImage idle = frame_->View()->BackBuffer();
        MessageRecorder boxes;
        Connect();
        QVERIFY(AttemptOver());
        QTRY_COMPARE(boxes.Texts(), QStringList{text});
        QCOMPARE(boxes.Requests().front().owner, frame_.get());
        // The start screen is idle again, without the attempt's progress lines.
        QVERIFY(frame_->View()->BackBuffer() == idle);
        QTRY_VERIFY(!frame_->findChild<QProgressBar*>(QStringLiteral("progress101")));
        QVERIFY(!frame_->DeviceLink().ListenSocket().ExpectsDataConnection());
        QTest::qWait(300);
        QVERIFY(!DeviceState.connected);
    }

    // A device that takes 9 s over each call: the window goes on working beside the attempt, which
    // shows its Cancel; Cancel ends it at once and silently, and the call under way is given up, so
    // the next attempt is not held up behind it.
    void slowDeviceLeavesTheWindowFreeAndCancels()
    {
        auto device = StartDevice(QStringLiteral("installed"));
        QVERIFY(device);
        QVERIFY(Pace(*device, 9000));
        MessageRecorder boxes;
        QElapsedTimer gap;
        qint64 longestGap = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            longestGap = std::max(longestGap, gap.restart());
        });
        gap.start();
        tick.start(10);
        Connect();
        CDeviceLink& link = frame_->DeviceLink();
        QVERIFY(link.AttemptPending());
        QVERIFY(link.CancelAttemptButton() && link.CancelAttemptButton()->isVisible());
        QTest::qWait(1500);  // into the first slow call
        QVERIFY(link.AttemptPending());
        tick.stop();
        qInfo("longest stretch without a timer tick during the attempt: %lld ms", longestGap);

        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(link.CancelAttemptButton(), Qt::LeftButton);
        qInfo("attempt ended %lld ms after Cancel", clock.elapsed());
        QVERIFY(!link.AttemptPending());
        QVERIFY(!link.CancelAttemptButton());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(!link.ListenSocket().ExpectsDataConnection());
        QVERIFY(frame_->Commands().IsEnabled(cmd::kConnect));

        QVERIFY(Pace(*device, 0));
        Connect();
        QVERIFY(!device->WaitFor(QStringLiteral("agent started")).isEmpty());
        qInfo("next attempt started the agent %lld ms after Cancel", clock.elapsed());
        QVERIFY(QTest::qWaitFor([] { return DeviceState.connected.load(); }, 5000));
        QVERIFY(boxes.Texts().isEmpty());
    }

    // A call that the device leaves unanswered for ConnTimeout, or a device that goes away during
    // a call, ends the attempt with a message that says so (not the step's own failure).
    void deviceThatStopsAnsweringEndsTheAttempt_data()
    {
        QTest::addColumn<bool>("goesAway");
        QTest::addColumn<QString>("text");
        QTest::newRow("time-out") << false
                                  << theLanguage.GetStringFormat(QStringLiteral("IDS_CONNECTMSG_ACTIVESYNC_TIMEOUT"),
                                                                 QStringLiteral("1"));
        QTest::newRow("device gone") << true << Text("IDS_MSG_CONNECTION_LOST");
    }

    void deviceThatStopsAnsweringEndsTheAttempt()
    {
        QFETCH(bool, goesAway);
        QFETCH(QString, text);
        auto device = StartDevice(QStringLiteral("installed"));
        QVERIFY(device);
        QVERIFY(Pace(*device, goesAway ? 9000 : 4000));
        AppSettings.ConnTimeout = goesAway ? 20 : 1;
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        const QImage idle = frame_->View()->BackBuffer();
        MessageRecorder boxes;
        QElapsedTimer clock;
        clock.start();
        Connect();
        // The remote API is up (status line 2): the next call waits on the paced device.
        QVERIFY(QTest::qWaitFor(
            [this] {
                auto* progress = frame_->findChild<QProgressBar*>(QStringLiteral("progress101"));
                return progress && progress->value() == 50;
            },
            5000));
        if (goesAway) {
            device->Control(QStringLiteral("bridge-close"));
            QVERIFY(!device->WaitFor(QStringLiteral("ok bridge-close")).isEmpty());
            clock.restart();
        }
        QVERIFY(AttemptOver());
        qInfo("attempt ended %lld ms after %s", clock.elapsed(),
              goesAway ? "the device dropped the link" : "it began (ConnTimeout 1 s)");
        QTRY_COMPARE(boxes.Texts(), QStringList{text});
        QVERIFY(frame_->View()->BackBuffer() == idle);
        QVERIFY(!device->Saw(QStringLiteral("agent started")));
        QVERIFY(!frame_->DeviceLink().ListenSocket().ExpectsDataConnection());
    }

    // ActiveSync as the default must not lock the user out of the connection dialog: after a
    // failed attempt the choice dialog comes, with the TCP/IP connection in it.
    void failedUsbAttemptLeadsToTheChoiceDialog()
    {
        auto device = StartDevice(QStringLiteral("broken"));
        QVERIFY(device);
        {
            MessageRecorder boxes;
            Connect();
            QVERIFY(AttemptOver());
            QTRY_COMPARE(boxes.Texts().size(), 1);
        }
        bool dialogShown = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&dialogShown] {
            if (auto* dialog = qobject_cast<CConnectDlg*>(QApplication::activeModalWidget())) {
                dialogShown = true;
                dialog->reject();
            }
        });
        poll.start(10);
        MessageRecorder boxes;
        Connect();
        QVERIFY(dialogShown);
        QVERIFY(boxes.Texts().isEmpty());
    }
};

QTEST_MAIN(ActiveSyncTest)
#include "active_sync_test.moc"
