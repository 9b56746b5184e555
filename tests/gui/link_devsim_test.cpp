// The PC's side of the device link (sockets, receiver, send routine, screen surface) against the
// simulated device over loopback.

#include "app/settings.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "link/screen_surface.h"
#include "link/sockets.h"
#include "link/tamro_log.h"
#include "platform/named_event.h"
#include "sim/agent_messages.h"
#include "support/devsim_process.h"
#include "support/temp_app_folder.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>

#include <memory>
#include <thread>

namespace {

// Password the simulated device is started with. The wrong-password test sends a copy that differs
// only in the case of its last letter, so it passes only if the comparison is case-sensitive.
const QString kPassword = QStringLiteral("open sesame");

// The UI side as the frame will be: records what the receiver reports and runs the shared
// disconnect routine when asked.
class LinkUi : public ReceiverClient {
public:
    // Set by init right after the listening socket is made. DisconnectWanted calls through it, so
    // it must be set before any receiver callback can ask for a disconnect.
    CListenSocket* listen = nullptr;
    // Text trail of callbacks ("started", "replaced", "reply <n> <detail>", "message <text>").
    // Tests wait until it contains an entry, or filter it by prefix to count messages.
    QStringList events;
    // Grows with every ScreenAreaChanged call. Tests take a snapshot of it and wait for it to
    // rise, which proves that frames landed.
    int areaChanges = 0;
    // Counted on every call, including calls made after the link is already down. The unknown-type
    // test can then check that exactly one disconnect was asked for.
    int disconnects = 0;
    // Sender and text of the last SMS reported. They stay empty until the first one arrives, so a
    // wait for a non-empty text is a wait for the SMS.
    QString smsSender;
    QString smsText;

    void ConnectionStarted() override { events << QStringLiteral("started"); }
    void ScreenImageReplaced() override { events << QStringLiteral("replaced"); }
    void ScreenAreaChanged(const QRect&) override { ++areaChanges; }
    // The reply kind is stored as its integer value. Tests can then wait for an exact line such as
    // "reply 1 0" after a task-list request, or "reply 3 <pid>" after a kill.
    void ReplyStored(LinkReply reply, uint32_t detail) override
    {
        events << QStringLiteral("reply %1 %2").arg(static_cast<int>(reply)).arg(detail);
    }
    // The two-word array that comes with the SMS is ignored; only sender and text are kept.
    void SmsArrived(const QString& sender, const QString& text, const uint32_t (&)[2]) override
    {
        smsSender = sender;
        smsText = text;
    }
    // Only the first call while connected does the work. It sends the disconnect while the flag is
    // still set and the sockets are still open, then clears the flag and closes the sockets. Later
    // calls only count.
    void DisconnectWanted() override
    {
        ++disconnects;
        if (!DeviceState.connected)
            return;
        SendDisconnect(false);
        DeviceState.connected = false;
        listen->CloseAllSockets();
    }
    // The flag passed with the message is dropped; only the text goes into the trail, behind the
    // "message " prefix.
    void ShowLinkMessage(const QString& text, bool) override { events << QStringLiteral("message ") + text; }
};

}  // namespace

// Every test gets a fresh listener on pc_ from init, and cleanup removes it. DeviceState is a
// global shared by all tests, and both init and cleanup reset it. The simulated device runs as a
// separate process on device_.
class LinkDevSimTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_;
    // The PC and the device use two different loopback addresses. This lets the listener tell the
    // device's connections apart from others by their source address.
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress device_ = TestLoopbackAddress(2);
    // "address:port" argument given to the simulator with --listen.
    QString deviceListen_ = device_.toString() + QStringLiteral(":1604");
    // Declared before listen_, which keeps references to ui_ and surface_. Members are destroyed
    // in reverse order, so both outlive the listener. init assigns a fresh LinkUi into this same
    // object, so the reference stays valid.
    LinkUi ui_;
    ScreenSurface surface_;
    std::unique_ptr<CListenSocket> listen_;

    // Meets the device with the password and waits for its data connection to be set up.
    bool Connect(DevSimProcess& device, CMeetSocket& meet)
    {
        if (device.WaitFor(QStringLiteral("listening")).isEmpty())
            return false;
        // Must come before the meet. The device opens its data connection back once the password
        // is accepted, and a listener that is not expecting it turns it away (see the acceptance
        // test below).
        listen_->ExpectDataConnection(device_);
        if (!meet.Connect(device_, kPassword, wire::kMeetPort, pc_))
            return false;
        // Success needs both sides: the simulator reports its data connection, and the PC's shared
        // state turns connected within 5 s.
        return !device.WaitFor(QStringLiteral("data connected")).isEmpty() &&
               QTest::qWaitFor([] { return DeviceState.connected.load(); }, 5000);
    }

private slots:
    void init()
    {
        ResetSettings();
        DeviceState.connected = false;
        // Clears the events and counters left by the previous test.
        ui_ = LinkUi();
        listen_ = std::make_unique<CListenSocket>(ui_, surface_);
        // On failure, the listener's own error text becomes the message of the failed check.
        QVERIFY2(listen_->Listen(pc_), qPrintable(listen_->ErrorText()));
        ui_.listen = listen_.get();
        // The Send* request functions used below go out through whatever target is set here.
        SetRequestTarget(listen_.get());
    }

    void cleanup()
    {
        // Cleared before the listener it points to is destroyed two lines below, so the global
        // never holds a pointer to a deleted object.
        SetRequestTarget(nullptr);
        listen_->CloseAllSockets();
        listen_.reset();
        DeviceState.connected = false;
    }

    // With an empty password the simulator exits at once with code 2, and its error output names
    // the environment variable it lacks.
    void deviceRefusesToStartWithoutAPassword()
    {
        DevSimProcess device({QStringLiteral("--listen"), deviceListen_}, QString());
        QCOMPARE(device.WaitForExit(), 2);
        QVERIFY(device.ErrorOutput().contains(QStringLiteral("ORVANTA_DEVSIM_PASSWORD")));
    }

    // A wrong password gives one connectResult with code 0 (the TCP connect itself worked) and
    // exactly one refusal. The device never starts a meet, and no data connection appears even
    // though one was expected.
    void wrongPasswordIsRefusedAndNoDataConnectionFollows()
    {
        DevSimProcess device({QStringLiteral("--listen"), deviceListen_}, kPassword);
        QVERIFY(!device.WaitFor(QStringLiteral("listening")).isEmpty());
        CMeetSocket meet;
        QSignalSpy connected(&meet, &CMeetSocket::connectResult);
        QSignalSpy refused(&meet, &CMeetSocket::passwordRefused);
        listen_->ExpectDataConnection(device_);
        QVERIFY(meet.Connect(device_, QStringLiteral("open sesamE"), wire::kMeetPort, pc_));
        QVERIFY(refused.wait(5000));
        QCOMPARE(connected.size(), 1);
        QCOMPARE(connected.front().front().toInt(), 0);
        QCOMPARE(meet.LocalAddress(), pc_);
        QVERIFY(!device.WaitFor(QStringLiteral("meet refused")).isEmpty());
        // Gives a late second refusal, or a stray data connection, time to show up before the
        // counts are checked.
        QTest::qWait(300);
        QCOMPARE(refused.size(), 1);
        QVERIFY(!device.Saw(QStringLiteral("meet start")));
        QCOMPARE(listen_->SocketCount(), 0);
    }

    // No simulator is started, so nothing listens at device_. Connect still returns true, and the
    // failure code arrives later through connectResult.
    void connectionRefusedIsReportedWithItsCode()
    {
        CMeetSocket meet;
        QSignalSpy connected(&meet, &CMeetSocket::connectResult);
        QVERIFY(meet.Connect(device_, kPassword, wire::kMeetPort, pc_));  // nobody listens there
        QVERIFY(connected.wait(5000));
        QCOMPARE(connected.front().front().toInt(), 10061);
    }

    void sessionCarriesFramesRepliesAndEvents()
    {
        AppSettings.Rotation = 0;
        DevSimProcess device({QStringLiteral("--listen"), deviceListen_}, kPassword);
        CMeetSocket meet;
        QVERIFY(Connect(device, meet));
        QCOMPARE(wire::ReadText(DeviceState.device.oem), QStringLiteral("Tamro Handheld T2"));

        // The set-up answers DeviceInfo with the transfer settings, byte for byte.
        QCOMPARE(device.WaitFor(QStringLiteral("request 999")),
                 QStringLiteral("request 999 8 55000100c8000000"));

        // Frames land in the screen image: the device's dark blue home screen under a black title bar.
        QVERIFY(QTest::qWaitFor([this] { return ui_.areaChanges > 0; }, 5000));
        {
            std::lock_guard lock(surface_.RenderLock());
            const ScreenPixels& image = surface_.Image();
            QCOMPARE(image.Size(), QSize(240, 320));
            const Rgb sky = image.Pixel(120, 140);
            // The tapped-free middle of the screen must be bluish: blue above 30 and more than 20
            // above red.
            QVERIFY2(sky.b > 30 && sky.b > sky.r + 20, "home screen background");
            const Rgb bar = image.Pixel(120, 2);
            QVERIFY(bar.r < 40 && bar.g < 40 && bar.b < 40);
        }
        // Taps are drawn where they land and come back as changed regions.
        const int before = ui_.areaChanges;
        // Tap near the bottom-left of the 240 x 320 screen. The device echoes the request line,
        // then draws a mark there.
        SendMouseDown(30, 300);
        SendMouseUp(30, 300);
        QVERIFY(!device.WaitFor(QStringLiteral("request 2 8 1e0000002c010000")).isEmpty());
        QVERIFY(QTest::qWaitFor(
            [&] {
                std::lock_guard lock(surface_.RenderLock());
                const Rgb mark = surface_.Image().Pixel(30, 300);
                // The mark counts as seen when the tapped pixel is reddish (red above 150, green
                // below 120) and at least one new area change has arrived since the snapshot.
                return ui_.areaChanges > before && mark.r > 150 && mark.g < 120;
            },
            5000));

        SendGetSystemInfo();
        QVERIFY(QTest::qWaitFor([this] { return ui_.events.contains(QStringLiteral("reply 0 0")); }, 5000));
        QCOMPARE(DeviceState.systemInfo.type, wire::reply::SystemInfoReply);
        QCOMPARE(DeviceState.systemInfo.body.mainBattery, 87u);

        SendGetTaskList();
        QVERIFY(QTest::qWaitFor([this] { return ui_.events.contains(QStringLiteral("reply 1 0")); }, 5000));
        // At least nine tasks must be listed. Killing tmail.exe must shrink the list by exactly
        // one, and its reply carries the killed process id as its detail.
        const std::size_t listed = DeviceState.tasks.size();
        QVERIFY(listed >= 9);
        const auto mail = std::find_if(DeviceState.tasks.begin(), DeviceState.tasks.end(),
                                       [](const wire::TaskRecord& t) { return wire::ReadText(t.name) == u"tmail.exe"; });
        QVERIFY(mail != DeviceState.tasks.end());
        const wire::TaskRecord killed = *mail;
        SendKillTask(killed.agentRef, killed.processId);
        QVERIFY(QTest::qWaitFor(
            [&] { return ui_.events.contains(QStringLiteral("reply 3 %1").arg(killed.processId)); }, 5000));
        QCOMPARE(DeviceState.tasks.size(), listed - 1);

        NamedEvent* contactsEvent = OpenNamedEvent(kEventContact);
        // Checked unset before the request, so the wait below shows that this request is what set
        // it.
        QVERIFY(!contactsEvent->IsSet());
        SendGetContacts();
        QVERIFY(QTest::qWaitFor([&] { return contactsEvent->IsSet(); }, 5000));
        QCOMPARE(DeviceState.contacts.size(), std::size_t{8});

        NamedEvent* smsEvent = OpenNamedEvent(kEventSms);
        // Scripts the device's answer for the next SMS. The PC must store the answer as SendFailed
        // once the SMS event is set.
        device.Control(QStringLiteral("sms-result 2"));
        QVERIFY(SendSms(QStringLiteral("+41795550100"), QStringLiteral("See you at 8"), 0));
        QVERIFY(QTest::qWaitFor([&] { return smsEvent->IsSet(); }, 5000));
        QCOMPARE(DeviceState.smsResult, wire::sms::SendFailed);

        device.Control(QStringLiteral("sms-arrive +41791234567 Running late, sorry"));
        QVERIFY(QTest::qWaitFor([this] { return !ui_.smsText.isEmpty(); }, 5000));
        QCOMPARE(ui_.smsSender, QStringLiteral("+41791234567"));
        QCOMPARE(ui_.smsText, QStringLiteral("Running late, sorry"));

        SendClipboardText(QStringLiteral("hi"));
        QCOMPARE(device.WaitFor(QStringLiteral("request 1010")),
                 QStringLiteral("request 1010 6 680069000000"));

        // Turning the display re-creates the screen image at the new size before frames land in it.
        ui_.events.clear();
        device.Control(QStringLiteral("rotate 1"));
        QVERIFY(QTest::qWaitFor([this] { return ui_.events.contains(QStringLiteral("replaced")); }, 5000));
        // After "rotate 1" width and height swap: the device reports 320 wide, and the image is
        // rebuilt at 320 x 240.
        QCOMPARE(DeviceState.device.width, 320);
        QCOMPARE(DeviceState.device.orientation, 1);
        {
            std::lock_guard lock(surface_.RenderLock());
            QCOMPARE(surface_.Image().Size(), QSize(320, 240));
        }

        // The device's agent closes the link. The PC must ask for a disconnect by itself and show
        // no message to the user.
        device.Control(QStringLiteral("agent-close"));
        QVERIFY(QTest::qWaitFor([this] { return ui_.disconnects > 0; }, 5000));
        QVERIFY(!DeviceState.connected);
        QCOMPARE(ui_.events.filter(QStringLiteral("message")).size(), 0);
    }

    // The simulator is started with --keepalive-ms 200. Each silence check looks only at traffic
    // since the previous check.
    void silentConnectionIsDropped()
    {
        DevSimProcess device({QStringLiteral("--listen"), deviceListen_, QStringLiteral("--keepalive-ms"),
                              QStringLiteral("200")},
                             kPassword);
        CMeetSocket meet;
        QVERIFY(Connect(device, meet));
        // While the device sends, every check finds traffic.
        QVERIFY(!SilenceCheckWantsDisconnect());
        QTest::qWait(500);
        QVERIFY(!SilenceCheckWantsDisconnect());

        device.Control(QStringLiteral("silence on"));
        QVERIFY(!device.WaitFor(QStringLiteral("ok silence")).isEmpty());
        QTest::qWait(300);
        // The 300 ms wait lets traffic already sent arrive; this call uses it up. The next check,
        // after 500 ms of silence, then finds nothing and asks for a disconnect.
        SilenceCheckWantsDisconnect();  // clears what arrived before the silence
        QTest::qWait(500);
        QVERIFY(SilenceCheckWantsDisconnect());
    }

    // Silence comes first, so no frame mixes with the raw bytes that follow.
    void unknownTypeDumpsTheLogOnceAndDisconnects()
    {
        DevSimProcess device({QStringLiteral("--listen"), deviceListen_}, kPassword);
        CMeetSocket meet;
        QVERIFY(Connect(device, meet));
        const QString log = folder_.File(QStringLiteral("ErrorLog.txt"));
        // The old log is removed, so its existence afterwards shows that this run wrote it.
        QFile::remove(log);
        device.Control(QStringLiteral("silence on"));
        device.Control(QStringLiteral("raw 0b000000 0b000000"));
        QVERIFY(QTest::qWaitFor([this] { return ui_.disconnects > 0; }, 5000));
        QVERIFY(QFile::exists(log));
        QVERIFY(!device.WaitFor(QStringLiteral("request 1011 0")).isEmpty());
        QVERIFY(!device.WaitFor(QStringLiteral("data closed")).isEmpty());
        const QByteArray bytes = folder_.Read(QStringLiteral("ErrorLog.txt"));
        // The log is read as UTF-16: the byte count is halved to get the number of code units.
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        // One occurrence of the marker means the log was dumped once, and the disconnect count
        // below shows a single disconnect request.
        QCOMPARE(text.count(QStringLiteral("  12345678")), 1);
        QCOMPARE(ui_.disconnects, 1);
    }

    void stalledMessageTimesOutOnTheSocket()
    {
        // A one-unit timeout keeps the wait for the rest of the broken-off header short.
        AppSettings.ConnTimeout = 1;
        DevSimProcess device({QStringLiteral("--listen"), deviceListen_}, kPassword);
        CMeetSocket meet;
        QVERIFY(Connect(device, meet));
        device.Control(QStringLiteral("silence on"));
        QVERIFY(!device.WaitFor(QStringLiteral("ok silence")).isEmpty());
        QTest::qWait(300);                                    // frames already on their way land first
        device.Control(QStringLiteral("raw 03000000 1000"));  // a frame header that breaks off
        QVERIFY(QTest::qWaitFor([this] { return ui_.disconnects > 0; }, 5000));
        // Both messages must appear, in this order, and no other message.
        QCOMPARE(ui_.events.filter(QStringLiteral("message")),
                 QStringList({QStringLiteral("message Receive packets time out!"),
                              QStringLiteral("message Error in Receive jpg packets")}));
    }

    // The device's scripted link faults: the PC ends each broken connection, and rides out a
    // storm of keep-alives.
    void scriptedFaultsEndTheConnection_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("beforeConnecting");
        QTest::addColumn<bool>("ends");
        QTest::newRow("half a frame, then closed") << QStringLiteral("cut close") << false << true;
        QTest::newRow("half a frame, then nothing") << QStringLiteral("cut stall") << false << true;
        QTest::newRow("unknown types") << QStringLiteral("unknown-burst 50") << false << true;
        // The close follows the DeviceInfo sent at set-up, so it has to be scripted before the
        // meet. That is why connecting is done by hand, without waiting for the connected flag.
        QTest::newRow("closed after DeviceInfo") << QStringLiteral("close-after-info on") << true << true;
        QTest::newRow("keep-alive storm") << QStringLiteral("keepalive 5000") << false << false;
    }

    void scriptedFaultsEndTheConnection()
    {
        QFETCH(QString, control);
        QFETCH(bool, beforeConnecting);
        QFETCH(bool, ends);
        AppSettings.ConnTimeout = 1;
        DevSimProcess device({QStringLiteral("--listen"), deviceListen_}, kPassword);
        CMeetSocket meet;
        if (beforeConnecting) {
            QVERIFY(!device.WaitFor(QStringLiteral("listening")).isEmpty());
            device.Control(control);
            listen_->ExpectDataConnection(device_);
            QVERIFY(meet.Connect(device_, kPassword, wire::kMeetPort, pc_));
            QVERIFY(!device.WaitFor(QStringLiteral("data connected")).isEmpty());
        } else {
            QVERIFY(Connect(device, meet));
            device.Control(control);
        }
        // qWaitFor returns whether the link went down. For the storm the shorter 1.5 s wait must
        // time out with the link still up.
        QVERIFY(QTest::qWaitFor([] { return !DeviceState.connected.load(); }, ends ? 5000 : 1500) == ends);
        if (!ends) {
            // An SMS that still arrives after the storm shows the link carries messages, not just
            // that it stayed open.
            device.Control(QStringLiteral("sms-arrive 555 after the storm"));
            QVERIFY(QTest::qWaitFor([this] { return ui_.smsText == QStringLiteral("after the storm"); }, 5000));
        }
    }

    // "scribble 33" asks the simulator for a change every 33 ms. At least 10 area changes within
    // one second are required.
    void scribbleChangesTheScreenThirtyTimesASecond()
    {
        DevSimProcess device({QStringLiteral("--listen"), deviceListen_}, kPassword);
        CMeetSocket meet;
        QVERIFY(Connect(device, meet));
        device.Control(QStringLiteral("scribble 33"));
        QVERIFY(!device.WaitFor(QStringLiteral("ok scribble")).isEmpty());
        const int before = ui_.areaChanges;
        QTest::qWait(1000);
        // A loaded machine loses some ticks; a screen that only shows its clock changes once.
        QVERIFY2(ui_.areaChanges - before >= 10, qPrintable(QString::number(ui_.areaChanges - before)));
    }

    void dataConnectionsAreAcceptedOnlyFromTheExpectedDevice()
    {
        // Not expecting: even the device's own address is turned away.
        QTcpSocket early;
        // Binding to device_ makes the connection's source address the device's own.
        early.bind(device_, 0);
        early.connectToHost(pc_, wire::kDataPort);
        // The TCP handshake completes before the listener decides. Being turned away therefore
        // shows up as the socket closing afterwards, not as a failed connect.
        QVERIFY(early.waitForConnected(3000));
        QVERIFY(QTest::qWaitFor([&] { return early.state() == QAbstractSocket::UnconnectedState; }, 3000));
        QCOMPARE(listen_->SocketCount(), 0);

        // Expecting the device: another host is turned away, the device is accepted.
        listen_->ExpectDataConnection(device_);
        QTcpSocket stranger;
        // A source address other than device_, so the listener must reject it while it expects the
        // device.
        stranger.bind(TestLoopbackAddress(9), 0);
        stranger.connectToHost(pc_, wire::kDataPort);
        QVERIFY(stranger.waitForConnected(3000));
        QVERIFY(QTest::qWaitFor([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }, 3000));
        QCOMPARE(listen_->SocketCount(), 0);

        QTcpSocket real;
        real.bind(device_, 0);
        real.connectToHost(pc_, wire::kDataPort);
        QVERIFY(real.waitForConnected(3000));
        QVERIFY(QTest::qWaitFor([this] { return listen_->SocketCount() == 1; }, 3000));
        QCOMPARE(listen_->FirstSocket()->PeerAddress(), device_);

        // While it lives, a further connection is turned away, even from the device's address.
        QTcpSocket second;
        second.bind(device_, 0);
        second.connectToHost(pc_, wire::kDataPort);
        QVERIFY(second.waitForConnected(3000));
        QVERIFY(QTest::qWaitFor([&] { return second.state() == QAbstractSocket::UnconnectedState; }, 3000));
        QCOMPARE(listen_->SocketCount(), 1);
        // No DeviceInfo was ever sent on this connection, so the flag is set by hand. Requests
        // leave only while connected, as the DeviceInfo test below shows.
        DeviceState.connected = true;
        SendGetTaskList();
        // Exactly 8 bytes reach the accepted socket; the turned-away one gets nothing.
        QVERIFY(QTest::qWaitFor([&] { return real.bytesAvailable() == 8; }, 3000));
        QCOMPARE(real.readAll(), QByteArray::fromHex("e903000000000000"));
        QCOMPARE(second.bytesAvailable(), 0);
        // The SMS job sends from its own thread; the request still leaves whole through the first socket.
        std::thread worker([] { SendSms(QStringLiteral("+41"), QStringLiteral("x"), 2); });
        worker.join();
        QVERIFY(QTest::qWaitFor([&] { return real.bytesAvailable() == 8 + 16; }, 3000));
        QCOMPARE(real.readAll(),
                 QByteArray::fromHex("ec030000 10000000 02000000 2b00 3400 3100 2400 7800 0000"));
        // The entry just before Tail, wrapping around modulo kEntries, is the most recently logged
        // one. With Tail at 0 it is entry kEntries - 1. It must be the SMS request.
        QCOMPARE(
            theTamroLog.At((theTamroLog.Tail() + CTamroLog::kEntries - 1) % CTamroLog::kEntries).commandId,
            1004);

        // The count drops to zero at once, both peers then see the close, and the expectation
        // itself is cleared.
        listen_->CloseAllSockets();
        QCOMPARE(listen_->SocketCount(), 0);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return real.state() == QAbstractSocket::UnconnectedState &&
                       second.state() == QAbstractSocket::UnconnectedState;
            },
            3000));
        QVERIFY(!listen_->ExpectsDataConnection());
    }

    // A closed data connection lingers until its queued bytes are out, but not beyond the
    // listening socket that owned it: a device that stops reading cannot keep it alive for good.
    void closingConnectionGoesWithItsListeningSocket()
    {
        // A listener of its own on a third address, so the test controls when that listener is
        // destroyed.
        const QHostAddress pc = TestLoopbackAddress(3);
        auto listen = std::make_unique<CListenSocket>(ui_, surface_);
        QVERIFY2(listen->Listen(pc), qPrintable(listen->ErrorText()));
        listen->ExpectDataConnection(device_);
        QTcpSocket device;
        // The device really stops reading: with Qt's default unbounded buffer this socket, served by
        // the same event loop, would drain the 64 MiB and let the connection close on its own.
        device.setReadBufferSize(4096);
        device.bind(device_, 0);
        device.connectToHost(pc, wire::kDataPort);
        QVERIFY(device.waitForConnected(3000));
        QVERIFY(QTest::qWaitFor([&] { return listen->SocketCount() == 1; }, 3000));
        // A QPointer becomes null when the QTcpSocket it tracks is deleted; this is how the test
        // watches the connection's lifetime.
        const QPointer<QTcpSocket> connection = listen->FirstSocket()->findChild<QTcpSocket*>();
        QVERIFY(connection);
        // More than the loopback buffers hold; the device reads none of it.
        listen->FirstSocket()->Write(QByteArray(64 << 20, 'x'));
        listen->CloseAllSockets();
        QTest::qWait(200);
        // 200 ms after the close the connection is still alive, because its bytes are still
        // queued.
        QVERIFY(connection);
        listen.reset();
        // Destroying the listener takes the lingering connection with it.
        QVERIFY(!connection);
    }

    // A device that claims a screen beyond the bound is refused at set-up: its connection is
    // closed, nothing of it is stored and the screen image stays as it was.
    void oversizedScreenIsRefusedAtSetUp()
    {
        // A known 100 x 50 image and an empty device record, so the checks below can show that
        // nothing from the refused device was stored.
        surface_.Recreate(100, 50, 0);
        DeviceState.device = {};
        QFile::remove(folder_.File(QStringLiteral("ErrorLog.txt")));
        listen_->ExpectDataConnection(device_);
        QTcpSocket peer;
        peer.bind(device_, 0);
        peer.connectToHost(pc_, wire::kDataPort);
        QVERIFY(peer.waitForConnected(3000));
        wire::DeviceInfo info{};
        // 65535 x 65535 is beyond the screen bound.
        info.width = 65535;
        info.height = 65535;
        peer.write(agent::DeviceInfoMessage(info));
        QVERIFY(QTest::qWaitFor([&] { return peer.state() == QAbstractSocket::UnconnectedState; }, 3000));
        QCOMPARE(listen_->SocketCount(), 0);
        QVERIFY(!DeviceState.connected);
        QCOMPARE(DeviceState.device.width, 0);
        QCOMPARE(surface_.Image().Width(), 100);
        // Exactly one message is shown, and the error log is written.
        QCOMPARE(ui_.events.filter(QStringLiteral("message")).size(), 1);
        QVERIFY(QFile::exists(folder_.File(QStringLiteral("ErrorLog.txt"))));
    }

    void requestsWaitForDeviceInfoAndGoToTheLiveConnection()
    {
        listen_->ExpectDataConnection(device_);
        // A connection that closes before its first byte leaves the list at once.
        QTcpSocket dropped;
        dropped.bind(device_, 0);
        dropped.connectToHost(pc_, wire::kDataPort);
        QVERIFY(dropped.waitForConnected(3000));
        QVERIFY(QTest::qWaitFor([this] { return listen_->SocketCount() == 1; }, 3000));
        // The connection closes without sending a byte; the wait checks that it leaves the list.
        dropped.disconnectFromHost();
        QVERIFY(QTest::qWaitFor([this] { return listen_->SocketCount() == 0; }, 3000));

        QTcpSocket agent;
        agent.bind(device_, 0);
        agent.connectToHost(pc_, wire::kDataPort);
        QVERIFY(agent.waitForConnected(3000));
        QVERIFY(QTest::qWaitFor([this] { return listen_->SocketCount() == 1; }, 3000));
        wire::DeviceInfo info{};
        info.width = 240;
        info.height = 320;
        const QByteArray deviceInfo = agent::DeviceInfoMessage(info);
        // Cleared so the wait below shows that the first 100 bytes have arrived.
        DeviceState.trafficSeen = false;
        // Only the first 100 bytes of the record are sent, leaving it incomplete.
        agent.write(deviceInfo.left(100));
        QVERIFY(QTest::qWaitFor([] { return DeviceState.trafficSeen.load(); }, 3000));
        // F9 while the record is incomplete: nothing leaves before TransSetting.
        SendGetTaskList();
        // Part of a DeviceInfo does not make the link connected.
        QVERIFY(!DeviceState.connected);
        agent.write(deviceInfo.mid(100));
        QVERIFY(QTest::qWaitFor([] { return DeviceState.connected.load(); }, 3000));
        SendGetTaskList();
        const QByteArray expected = QByteArray::fromHex("e7030000 08000000 55000100 c8000000 e9030000 00000000");
        QVERIFY(QTest::qWaitFor([&] { return agent.bytesAvailable() >= expected.size(); }, 3000));
        // The extra 100 ms lets any bytes beyond the expected ones arrive. A late copy of the
        // early request would then show in readAll.
        QTest::qWait(100);
        QCOMPARE(agent.readAll().toHex(), expected.toHex());
    }

    void deviceWithoutARouteIsAFailedConnect()
    {
        const QHostAddress nowhere(QStringLiteral("10.254.253.252"));
        int error = 0;
        // The test needs an address this machine cannot route to. RouteAddress returns a null
        // address and fills in the error code when there is no route; otherwise the test is
        // skipped.
        if (!CMeetSocket::RouteAddress(nowhere, &error).isNull())
            QSKIP("this machine has a route to the test address");
        QCOMPARE(error, 10051);
        CMeetSocket meet;
        QSignalSpy connected(&meet, &CMeetSocket::connectResult);
        // Connect returns true even without a route; the same code then arrives through
        // connectResult.
        QVERIFY(meet.Connect(nowhere, kPassword));
        QVERIFY(connected.wait(3000));
        QCOMPARE(connected.front().front().toInt(), 10051);
    }

    void meetSocketSendsThePasswordAndIgnoresOtherTypes()
    {
        QTcpServer agent;
        QVERIFY(agent.listen(device_, wire::kMeetPort));
        CMeetSocket meet;
        QSignalSpy refused(&meet, &CMeetSocket::passwordRefused);
        // Thirteen characters are given, but only "a" to "k" are sent. Eleven UTF-16 units (22
        // bytes) plus a 2-byte terminator make 24 bytes; with the 8-byte header that is the 32
        // bytes waited for below.
        QVERIFY(meet.Connect(device_, QStringLiteral("abcdefghijklm"), wire::kMeetPort, pc_));
        QVERIFY(agent.waitForNewConnection(3000));
        QTcpSocket* peer = agent.nextPendingConnection();
        QVERIFY(QTest::qWaitFor([&] { return peer->bytesAvailable() >= 32; }, 3000));
        // Eleven characters at most, the terminator in the last code unit.
        QCOMPARE(peer->readAll(), QByteArray::fromHex("0a000000 00000000") +
                                      QByteArray("a\0b\0c\0d\0e\0f\0g\0h\0i\0j\0k\0\0\0", 24));

        // An unknown type is skipped. The result split after 7 bytes must not be acted on, so the
        // meet stays open and sends nothing.
        peer->write(QByteArray::fromHex("63000000"));  // not a password result: ignored
        peer->write(agent::PassResultMessage(true).left(7));
        peer->flush();
        QTest::qWait(200);
        QCOMPARE(peer->bytesAvailable(), 0);
        QVERIFY(meet.IsOpen());
        // Once the rest of the result arrives, the meet answers with its next message, and no
        // refusal is reported.
        peer->write(agent::PassResultMessage(true).mid(7));
        QVERIFY(QTest::qWaitFor([&] { return peer->bytesAvailable() >= 8; }, 3000));
        QCOMPARE(peer->readAll(), QByteArray::fromHex("0c000000 00000000"));
        QCOMPARE(refused.size(), 0);
    }

    void cablePathConnectsStraightToThePc()
    {
        listen_->ExpectDataConnection(device_);
        // With --connect the simulator opens the data connection straight to the PC, with no
        // password and no meet. The 480 x 640 size must reach the device record.
        DevSimProcess device({QStringLiteral("--listen"), deviceListen_, QStringLiteral("--connect"),
                              pc_.toString(), QStringLiteral("--width"), QStringLiteral("480"),
                              QStringLiteral("--height"), QStringLiteral("640")},
                             QString());
        QVERIFY(!device.WaitFor(QStringLiteral("data connected")).isEmpty());
        QVERIFY(QTest::qWaitFor([] { return DeviceState.connected.load(); }, 5000));
        QCOMPARE(DeviceState.device.width, 480);
        QVERIFY(QTest::qWaitFor([this] { return ui_.areaChanges > 0; }, 5000));
        // Disconnecting with true makes the simulator end with exit code 0.
        SendDisconnect(true);
        QCOMPARE(device.WaitForExit(), 0);
    }
};

// Runs the tests under a QCoreApplication; no windows are needed.
QTEST_GUILESS_MAIN(LinkDevSimTest)
#include "link_devsim_test.moc"
