// The connect and disconnect commands of the main window against the simulated device: the TCP/IP
// path with its status and failure texts, the device screen in the view, and the silence check.

#include "app/language.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "link/sockets.h"
#include "link/wire.h"
#include "platform/message_box.h"
#include "platform/socket_errors.h"
#include "support/box_answerer.h"
#include "support/devsim_process.h"
#include "support/frame_session.h"
#include "support/temp_app_folder.h"
#include "view/orvanta_view.h"
#include "view/view_geometry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
const QString kPassword = QStringLiteral("Open sesame");

QString Text(const char* key, const QString& argument = {})
{
    return theLanguage.GetStringFormat(QLatin1String(key), argument);
}

// What is at the device's meet port in place of the agent.
enum class MeetPeer {
    SwitchedOff,  // drops the connection attempts
    Silent,       // takes the connection and the password, answers nothing
    Garbage,      // answers the password with what another server would say
    HangsUp,      // closes the connection on the password
};

// How the attempt is ended.
enum class Ending { TimeOut, ByTheDevice, CancelButton, ConnectAgainYes };

// A meet port that takes connections and answers the password as told (never as the agent does).
class FakeMeetPort : public QObject {
public:
    FakeMeetPort(const QHostAddress& address, MeetPeer peer)
    {
        server_.listen(address, wire::kMeetPort);
        connect(&server_, &QTcpServer::newConnection, this, [this, peer] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, peer] {
                    passwordBytes += socket->readAll().size();
                    if (peer == MeetPeer::Garbage) {
                        socket->write("HTTP/1.1 400 Bad Request\r\n\r\n");
                    } else if (peer == MeetPeer::HangsUp) {
                        socket->disconnectFromHost();
                    }
                });
                connect(socket, &QTcpSocket::disconnected, this, [this] { ++closed; });
            }
        });
    }
    bool Listening() const { return server_.isListening(); }

    int connections = 0;
    int closed = 0;
    qint64 passwordBytes = 0;

private:
    QTcpServer server_;
};

}  // namespace

Q_DECLARE_METATYPE(MeetPeer)
Q_DECLARE_METATYPE(Ending)

class ConnectFlowTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress device_ = TestLoopbackAddress(2);
    std::unique_ptr<CMainFrame> frame_;

    std::unique_ptr<DevSimProcess> StartDevice(const QStringList& options = {})
    {
        auto device = std::make_unique<DevSimProcess>(
            QStringList{QStringLiteral("--listen"), device_.toString() + QStringLiteral(":1604")} + options,
            kPassword);
        return device->WaitFor(QStringLiteral("listening")).isEmpty() ? nullptr : std::move(device);
    }

    bool Connected()
    {
        return QTest::qWaitFor([] { return DeviceState.connected.load(); }, 5000);
    }

private slots:
    void initTestCase()
    {
        theLanguage.LoadLanguages();
        CDeviceLink::SetLocalAddress(pc_);
    }

    void init()
    {
        ResetSettings();
        DeviceState.connected = false;
        frame_ = std::make_unique<CMainFrame>();
        frame_->show();
    }

    void cleanup()
    {
        frame_.reset();
        DeviceState.connected = false;
        CDeviceLink::SetSilenceCheckInterval(30000);
    }

    void connectsShowsTheScreenAndDisconnects()
    {
        auto device = StartDevice();
        QVERIFY(device);
        const QRect rect = ScreenRectInView();
        const QImage startScreen = frame_->View()->grab().toImage().copy(rect);
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        QCOMPARE(AppSettings.LastConn, 2);
        QVERIFY(Connected());
        QVERIFY(!frame_->Commands().IsEnabled(cmd::kConnect));
        QVERIFY(frame_->Commands().IsEnabled(cmd::kDisconnect));

        // The device screen arrives and is drawn into the screen rectangle.
        COrvantaView* view = frame_->View();
        QVERIFY(QTest::qWaitFor([view] { return !view->ScreenImage().isNull(); }, 5000));
        QTest::qWait(300);
        const QImage screen = view->ScreenImage();
        QCOMPARE(screen.size(), QSize(240, 320));
        const QImage shown = view->grab().toImage();
        int close = 0;
        for (const QPoint p : {QPoint(5, 5), QPoint(120, 160), QPoint(200, 300), QPoint(60, 250)}) {
            const QColor a = screen.pixelColor(p);
            const QColor b = shown.pixelColor(rect.topLeft() + p);
            close += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) < 40 ? 1 : 0;
        }
        QCOMPARE(close, 4);

        frame_->Commands().Execute(cmd::kDisconnect);
        QVERIFY(!DeviceState.connected);
        QVERIFY(!frame_->DeviceLink().MeetSocketOpen());
        QVERIFY(!device->WaitFor(QStringLiteral("request %1 0").arg(wire::request::Disconnect)).isEmpty());
        QVERIFY(frame_->Commands().IsEnabled(cmd::kConnect));
        QVERIFY(!view->Connected());
        QCOMPARE(view->grab().toImage().copy(rect), startScreen);
    }

    // The PC's end of the meet connection has the fixed port 1604, so a new attempt uses the same
    // address pair as the last one. A device that has not yet closed its end of the old meet
    // connection must not make the next connect fail.
    void reconnectsBeforeTheDeviceClosedTheOldMeet()
    {
        auto device = StartDevice();
        QVERIFY(device);
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        QVERIFY(Connected());
        device->Freeze(true);
        frame_->Commands().Execute(cmd::kDisconnect);
        QVERIFY(!DeviceState.connected);
        MessageRecorder boxes;
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        QTest::qWait(300);
        device->Freeze(false);
        QVERIFY(Connected());
        QCOMPARE(boxes.Texts(), QStringList());
    }

    // While the device is connected nobody else gets a data connection, not another host and not a
    // second one from the device's own address: the session, its screen and its state stay.
    void intrudersAreTurnedAwayWhileConnected()
    {
        auto device = StartDevice();
        QVERIFY(device);
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        QVERIFY(Connected());
        COrvantaView* view = frame_->View();
        QVERIFY(QTest::qWaitFor([view] { return !view->ScreenImage().isNull(); }, 5000));
        for (const QHostAddress& from : {TestLoopbackAddress(9), device_}) {
            QVERIFY(IntruderTurnedAway(from, pc_));
        }
        QTest::qWait(300);
        QVERIFY(DeviceState.connected);
        QCOMPARE(QSize(DeviceState.device.width, DeviceState.device.height), QSize(240, 320));
        QCOMPARE(view->ScreenImage().size(), QSize(240, 320));
        QCOMPARE(frame_->DeviceLink().ListenSocket().SocketCount(), 1);
        QCOMPARE(frame_->DeviceLink().ListenSocket().FirstSocket()->PeerAddress(), device_);
    }

    void wrongPasswordShowsItsMessage()
    {
        auto device = StartDevice();
        QVERIFY(device);
        MessageRecorder boxes;
        QVERIFY(frame_->TcpConnect(device_.toString(), QStringLiteral("wrong")));
        QVERIFY(QTest::qWaitFor([&boxes] { return !boxes.Requests().empty(); }, 5000));
        const QString expected = theLanguage.GetString(QStringLiteral("IDS_MSG_WIFICONN_FAILPASS"));
        QCOMPARE(boxes.Texts(), QStringList{expected});
        QCOMPARE(boxes.Requests().front().owner, frame_.get());
        QVERIFY(!frame_->DeviceLink().MeetSocketOpen());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QTest::qWait(300);
        QVERIFY(!DeviceState.connected);
        QCOMPARE(frame_->DeviceLink().ListenSocket().SocketCount(), 0);
    }

    void addressWithoutListenerGivesTheRefusedText()
    {
        MessageRecorder boxes;
        const QSize frameSize = frame_->size();
        const QSize viewSize = frame_->View()->size();
        QVERIFY(frame_->TcpConnect(TestLoopbackAddress(3).toString(), kPassword));
        QVERIFY(frame_->findChild<QProgressBar*>(QStringLiteral("progress101")));
        // The progress element fits the status bar: nothing grows or shrinks while it shows.
        frame_->layout()->activate();
        QCOMPARE(frame_->size(), frameSize);
        QCOMPARE(frame_->View()->size(), viewSize);
        QVERIFY(QTest::qWaitFor([&boxes] { return !boxes.Requests().empty(); }, 5000));
        QCOMPARE(boxes.Texts(), QStringList{SocketConnectErrorText(10061)});
        QVERIFY(!frame_->DeviceLink().AttemptPending());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(SocketConnectErrorText(10061), QString("The attempt to connect was forcefully rejected.\n"));
        QTRY_VERIFY(!frame_->findChild<QProgressBar*>(QStringLiteral("progress101")));
        QVERIFY(!frame_->DeviceLink().MeetSocketOpen());
    }

    void silentAgentIsDroppedAfterTwoChecks()
    {
        frame_.reset();
        CDeviceLink::SetSilenceCheckInterval(400);
        frame_ = std::make_unique<CMainFrame>();
        auto device = StartDevice({QStringLiteral("--keepalive-ms"), QStringLiteral("100")});
        QVERIFY(device);
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        QVERIFY(Connected());
        // Keep-alives keep it up across several checks.
        QTest::qWait(1300);
        QVERIFY(DeviceState.connected);
        device->Control(QStringLiteral("silence on"));
        QVERIFY(!device->WaitFor(QStringLiteral("ok silence")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!DeviceState.connected, 3000);
        QVERIFY(!frame_->DeviceLink().MeetSocketOpen());
    }

    void oneAttemptAtATimeAndTheCursorComesBack()
    {
        auto device = StartDevice();
        QVERIFY(device);
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // F2 again while the attempt runs offers to stop it; answered no, it starts nothing and
        // pushes no second cursor.
        {
            MessageRecorder boxes;
            boxes.Script(QMessageBox::No);
            frame_->Commands().Execute(cmd::kConnect);
            QCOMPARE(boxes.Texts(), QStringList{Text("IDS_MSG_STOP_ATTEMPT")});
        }
        QVERIFY(frame_->DeviceLink().AttemptPending());
        QVERIFY(!frame_->TcpConnect(device_.toString(), kPassword));
        QVERIFY(Connected());
        QTRY_COMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(!frame_->DeviceLink().AttemptPending());
        QVERIFY(!device->WaitFor(QStringLiteral("meet accepted")).isEmpty());
        QVERIFY(device->WaitFor(QStringLiteral("meet accepted"), 300).isEmpty());
    }

    // The time-out box is open while the device drops the data connection: the link's end is
    // processed behind the box, and nothing of the closed connection is touched after OK.
    void timeOutBoxOpenWhileTheConnectionCloses()
    {
        AppSettings.ConnTimeout = 1;
        auto device = StartDevice();
        QVERIFY(device);
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        QVERIFY(Connected());
        device->Control(QStringLiteral("silence on"));
        QVERIFY(!device->WaitFor(QStringLiteral("ok silence")).isEmpty());
        QTest::qWait(300);
        BoxAnswerer boxes({}, 600);
        bool endedBehindTheBox = false;
        boxes.whileOpen = [&] {
            device->Control(QStringLiteral("data-close"));
            endedBehindTheBox = QTest::qWaitFor([] { return !DeviceState.connected; }, 10000);
        };
        device->Control(QStringLiteral("raw 03000000 1000"));  // a frame header that breaks off
        QTRY_VERIFY_WITH_TIMEOUT(boxes.texts.size() == 2 && !DeviceState.connected, 10000);
        QTest::qWait(300);
        QCOMPARE(boxes.texts, QStringList({QStringLiteral("Receive packets time out!"),
                                           QStringLiteral("Error in Receive jpg packets")}));
        QVERIFY(endedBehindTheBox);
        QCOMPARE(frame_->DeviceLink().ListenSocket().SocketCount(), 0);
        QVERIFY(!frame_->DeviceLink().MeetSocketOpen());
        QVERIFY(frame_->Commands().IsEnabled(cmd::kConnect));
    }

    void contactsBoxOpenWhileTheConnectionCloses()
    {
        auto device = StartDevice();
        QVERIFY(device);
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        QVERIFY(Connected());
        device->Control(QStringLiteral("contacts error 7"));
        QVERIFY(!device->WaitFor(QStringLiteral("ok contacts")).isEmpty());
        BoxAnswerer boxes({}, 600);
        bool endedBehindTheBox = false;
        boxes.whileOpen = [&] {
            device->Control(QStringLiteral("data-close"));
            endedBehindTheBox = QTest::qWaitFor([] { return !DeviceState.connected; }, 10000);
        };
        QVERIFY(SendGetContacts());
        QTRY_VERIFY_WITH_TIMEOUT(boxes.boxes.size() == 1 && !DeviceState.connected, 10000);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Contacts Return Result=7"));
        QCOMPARE(boxes.boxes[0].caption, QStringLiteral("Orvanta"));
        QVERIFY(boxes.boxes[0].topMost);
        QVERIFY(endedBehindTheBox);
        QCOMPARE(frame_->DeviceLink().ListenSocket().SocketCount(), 0);
        // The device can come straight back.
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        QVERIFY(Connected());
    }

    // A switched-off device: the meet port drops every attempt. The attempt shows its Cancel, which
    // ends it at once; F2 works again and reaches the device once it is back.
    void attemptOnASwitchedOffDeviceIsCancelled()
    {
        auto device = StartDevice();
        QVERIFY(device);
        device->Control(QStringLiteral("meet-drop on"));
        QVERIFY(!device->WaitFor(QStringLiteral("ok meet-drop")).isEmpty());
        MessageRecorder boxes;
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        QTest::qWait(1000);
        CDeviceLink& link = frame_->DeviceLink();
        QVERIFY(link.AttemptPending());
        QToolButton* cancel = link.CancelAttemptButton();
        QVERIFY(cancel && cancel->isVisible());
        QVERIFY(frame_->findChild<QProgressBar*>(QStringLiteral("progress101")));

        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(cancel, Qt::LeftButton);
        const qint64 ended = clock.elapsed();
        qInfo("attempt ended %lld ms after Cancel", ended);
        QVERIFY(ended < 1000);
        QVERIFY(!link.AttemptPending());
        QVERIFY(!link.MeetSocketOpen());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        frame_->Commands().Update();
        QVERIFY(frame_->Commands().IsEnabled(cmd::kConnect));
        QTRY_VERIFY(!frame_->findChild<QProgressBar*>(QStringLiteral("progress101")));
        QVERIFY(!link.CancelAttemptButton());
        QVERIFY(boxes.Requests().empty());

        device->Control(QStringLiteral("meet-drop off"));
        QVERIFY(!device->WaitFor(QStringLiteral("ok meet-drop")).isEmpty());
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        QVERIFY(Connected());
    }

    // The password is taken but the agent never connects back: after ConnTimeout the attempt ends
    // with its message and the start screen is idle again.
    void agentThatNeverConnectsBackEndsTheAttempt()
    {
        AppSettings.ConnTimeout = 1;
        auto device = StartDevice();
        QVERIFY(device);
        device->Control(QStringLiteral("connect-back off"));
        QVERIFY(!device->WaitFor(QStringLiteral("ok connect-back")).isEmpty());
        const QRect rect = ScreenRectInView();
        const QImage startScreen = frame_->View()->grab().toImage().copy(rect);
        MessageRecorder boxes;
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        QVERIFY(!device->WaitFor(QStringLiteral("meet start ignored")).isEmpty());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(QTest::qWaitFor([&boxes] { return !boxes.Requests().empty(); }, 5000));
        qInfo("attempt ended %lld ms after the password was accepted (ConnTimeout 1 s)", clock.elapsed());
        const QString expected =
            theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_AGENT_NOT_CONNECTED"), QStringLiteral("1"));
        QCOMPARE(boxes.Texts(), QStringList{expected});
        QVERIFY(!DeviceState.connected);
        QVERIFY(!frame_->DeviceLink().MeetSocketOpen());
        QVERIFY(!frame_->DeviceLink().AttemptPending());
        QVERIFY(frame_->Commands().IsEnabled(cmd::kConnect));
        QCOMPARE(frame_->View()->grab().toImage().copy(rect), startScreen);

        // Once the agent answers again, the next attempt connects.
        device->Control(QStringLiteral("connect-back on"));
        QVERIFY(!device->WaitFor(QStringLiteral("ok connect-back")).isEmpty());
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        QVERIFY(Connected());
    }

    // A device that never completes the attempt: it keeps its Cancel and the cursor comes back once
    // the device is reached; the attempt ends at ConnTimeout with a message that says what was
    // missing, at once when the device hangs up, or by Cancel or F2. Nothing of it stays open and no
    // second attempt starts.
    void unfinishedAttemptsEnd_data()
    {
        QTest::addColumn<MeetPeer>("peer");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QStringList>("texts");
        const QString noAnswer = Text("IDS_MSG_PASSWORD_NO_ANSWER", QStringLiteral("1"));
        QTest::newRow("switched off") << MeetPeer::SwitchedOff << Ending::TimeOut
                                      << QStringList{SocketConnectErrorText(10060)};
        QTest::newRow("silent") << MeetPeer::Silent << Ending::TimeOut << QStringList{noAnswer};
        QTest::newRow("garbage") << MeetPeer::Garbage << Ending::TimeOut << QStringList{noAnswer};
        QTest::newRow("hangs up") << MeetPeer::HangsUp << Ending::ByTheDevice
                                  << QStringList{Text("IDS_MSG_CONNECTION_LOST")};
        QTest::newRow("silent, Cancel") << MeetPeer::Silent << Ending::CancelButton << QStringList();
        QTest::newRow("silent, F2 and yes") << MeetPeer::Silent << Ending::ConnectAgainYes
                                            << QStringList{Text("IDS_MSG_STOP_ATTEMPT")};
    }

    void unfinishedAttemptsEnd()
    {
        QFETCH(MeetPeer, peer);
        QFETCH(Ending, ending);
        QFETCH(QStringList, texts);
        std::unique_ptr<DevSimProcess> device;
        std::unique_ptr<FakeMeetPort> port;
        if (peer == MeetPeer::SwitchedOff) {
            device = StartDevice();
            QVERIFY(device);
            device->Control(QStringLiteral("meet-drop on"));
            QVERIFY(!device->WaitFor(QStringLiteral("ok meet-drop")).isEmpty());
        } else {
            port = std::make_unique<FakeMeetPort>(device_, peer);
            QVERIFY(port->Listening());
        }
        if (ending == Ending::TimeOut) {
            AppSettings.ConnTimeout = 1;
        }
        CDeviceLink& link = frame_->DeviceLink();
        MessageRecorder boxes;
        boxes.Script(QMessageBox::Yes);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(frame_->TcpConnect(device_.toString(), kPassword));
        if (port) {
            // The device is reached and has the password: the wait cursor is gone, the Cancel stays.
            QVERIFY(QTest::qWaitFor([&port] { return port->passwordBytes >= 32; }, 5000));
            clock.restart();
            QVERIFY(QTest::qWaitFor([] { return QApplication::overrideCursor() == nullptr; }, 5000));
            if (ending != Ending::ByTheDevice) {
                QVERIFY(link.AttemptPending());
                QVERIFY(link.CancelAttemptButton() && link.CancelAttemptButton()->isVisible());
            }
        }
        if (ending == Ending::CancelButton || ending == Ending::ConnectAgainYes) {
            clock.restart();
            if (ending == Ending::CancelButton) {
                QTest::mouseClick(link.CancelAttemptButton(), Qt::LeftButton);
            } else {
                frame_->Commands().Execute(cmd::kConnect);
            }
            qInfo("attempt ended %lld ms after the stop", clock.elapsed());
            QVERIFY(!link.AttemptPending());
        } else {
            QVERIFY(QTest::qWaitFor([&link] { return !link.AttemptPending(); }, 10000));
            qInfo("attempt ended %lld ms after %s (ConnTimeout %d s)", clock.elapsed(),
                  port ? "the device was reached" : "the connect began", AppSettings.ConnTimeout);
        }
        QTRY_COMPARE(boxes.Texts(), texts);
        QVERIFY(!link.MeetSocketOpen());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(!link.CancelAttemptButton());
        QTRY_VERIFY(!frame_->findChild<QProgressBar*>(QStringLiteral("progress101")));
        QVERIFY(!link.ListenSocket().ExpectsDataConnection());
        QVERIFY(frame_->Commands().IsEnabled(cmd::kConnect));
        if (port) {
            QTRY_COMPARE(port->closed, 1);
            QCOMPARE(port->connections, 1);
        }
    }

    void disconnectWithoutConnectionChangesNothing()
    {
        auto device = StartDevice();
        QVERIFY(device);
        MessageRecorder boxes;
        QVERIFY(frame_->TcpConnect(device_.toString(), QStringLiteral("wrong")));
        QVERIFY(QTest::qWaitFor([&boxes] { return !boxes.Requests().empty(); }, 5000));
        frame_->DeviceLink().DisconnectCommand();
        QVERIFY(!DeviceState.connected);
        QCOMPARE(boxes.Requests().size(), size_t{1});
    }
};

QTEST_MAIN(ConnectFlowTest)
#include "connect_flow_test.moc"
