// The user's input on the main window against the simulated device: presses on the drawn screen
// in every rotation and at two zoom steps, double clicks, keys with auto-repeat, the program's own
// keys, the device-key and reset commands, and the start screen's connect button.

#include "app/help_window.h"
#include "app/language.h"
#include "app/settings.h"
#include "dialogs/connect_dlg.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "link/remote_api.h"
#include "link/wire.h"
#include "platform/message_box.h"
#include "support/box_answerer.h"
#include "support/devsim_process.h"
#include "support/temp_app_folder.h"
#include "view/orvanta_view.h"
#include "view/view_geometry.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("Open sesame");

// What the device reports for a request with two 32-bit words.
QString Key(uint32_t type, uint32_t code)
{
    return DeviceRequestLine(type, code, 0);
}

// A looked-up text as a message box shows it.
QString BoxText(const char* key)
{
    return theLanguage.GetString(QLatin1String(key));
}

}  // namespace

class InputForwardingTest : public QObject {
    Q_OBJECT

    // A 300 x 440 handset whose screen area is (20, 60, 260, 380).
    TempAppFolder folder_{true};
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress device_ = TestLoopbackAddress(2);
    std::unique_ptr<CMainFrame> frame_;

    COrvantaView* View() const { return frame_->View(); }
    CommandTable& Commands() const { return frame_->Commands(); }

    // The simulated device, connected over TCP/IP, with the set-up request already seen.
    std::unique_ptr<DevSimProcess> Connect()
    {
        auto device = std::make_unique<DevSimProcess>(
            QStringList{QStringLiteral("--listen"), device_.toString() + QStringLiteral(":1604")}, kPassword);
        if (device->WaitFor(QStringLiteral("listening")).isEmpty() ||
            !frame_->TcpConnect(device_.toString(), kPassword) ||
            !QTest::qWaitFor([this] { return DeviceState.connected.load() && View()->Connected(); }, 5000) ||
            device->WaitFor(QStringLiteral("request %1").arg(wire::request::TransSetting)).isEmpty()) {
            return nullptr;
        }
        return device;
    }

    static QString NextRequest(DevSimProcess& device)
    {
        return device.WaitFor(QStringLiteral("request ")).trimmed();
    }

    void Click(QPoint at)
    {
        QTest::mousePress(View(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase()
    {
        QImage skin(300, 440, QImage::Format_ARGB32);
        skin.fill(QColor(60, 60, 70));
        QVERIFY(QDir().mkpath(folder_.File(QStringLiteral("DevSkin/Example"))));
        QVERIFY(skin.save(folder_.File(QStringLiteral("DevSkin/Example/Skin.png"))));
        folder_.Write(QStringLiteral("DevSkin/Example/config.ini"),
                      Utf16(QStringLiteral(
                          "[Setting]\r\nScreen=20,60,260,380\r\nDeviceWidth=300\r\nDeviceHeight=440\r\n")));
        theLanguage.LoadLanguages();
        CDeviceLink::SetLocalAddress(pc_);
    }

    void init()
    {
        ResetSettings();
        AppSettings.HideSkin = false;
        AppSettings.Device = QStringLiteral("Example");
        DeviceState.connected = false;
        frame_ = std::make_unique<CMainFrame>();
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    }

    void cleanup()
    {
        frame_.reset();
        DeviceState.connected = false;
    }

    void pressesArriveAtTheirDevicePoints()
    {
        auto device = Connect();
        QVERIFY(device);
        struct Case {
            int rotationCommand;
            int zoomStep;
            QPoint view;
            uint32_t x, y;
        };
        // The corners of the drawn screen reach the device's corner pixels in every turn.
        const Case cases[] = {
            {cmd::kPortrait, 2, {60, 90}, 0, 0},       {cmd::kPortrait, 2, {299, 409}, 239, 319},
            {cmd::kLandscapeCw, 2, {419, 50}, 0, 0},   {cmd::kLandscapeCw, 2, {100, 289}, 239, 319},
            {cmd::kLandscapeCcw, 2, {100, 309}, 0, 0}, {cmd::kLandscapeCcw, 2, {419, 70}, 239, 319},
            {cmd::kPortrait, 4, {70, 120}, 0, 0},      {cmd::kPortrait, 4, {429, 599}, 239, 319},
            {cmd::kLandscapeCw, 4, {609, 60}, 0, 0},   {cmd::kLandscapeCw, 4, {130, 419}, 239, 319},
            {cmd::kLandscapeCcw, 4, {130, 449}, 0, 0}, {cmd::kLandscapeCcw, 4, {609, 90}, 239, 319},
        };
        for (const Case& c : cases) {
            Commands().Execute(c.rotationCommand);
            Commands().Execute(cmd::kZoomStep[c.zoomStep]);
            QCOMPARE(SkinMarginX, 40);
            Click(c.view);
            QCOMPARE(NextRequest(*device), DeviceRequestLine(wire::request::MouseDown, c.x, c.y));
            QCOMPARE(NextRequest(*device), DeviceRequestLine(wire::request::MouseUp, c.x, c.y));
        }

        // A press on the bezel moves the window instead, and its release sends nothing; so does one
        // just past the drawn screen. A double click is a double tap: two taps at its point.
        Commands().Execute(cmd::kPortrait);
        Commands().Execute(cmd::kZoomStep[2]);
        for (QPoint bezel : {QPoint(59, 90), QPoint(300, 410), QPoint(5, 5)}) {
            Click(bezel);
        }
        QTest::mousePress(View(), Qt::LeftButton, {}, {61, 91});
        QTest::mouseRelease(View(), Qt::LeftButton, {}, {61, 91});
        QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(61, 91), View()->mapToGlobal(QPointF(61, 91)),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(View(), &second);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, {61, 91});
        Click({62, 92});
        for (int tap = 0; tap < 2; ++tap) {
            QCOMPARE(NextRequest(*device), DeviceRequestLine(wire::request::MouseDown, 1, 1));
            QCOMPARE(NextRequest(*device), DeviceRequestLine(wire::request::MouseUp, 1, 1));
        }
        QCOMPARE(NextRequest(*device), DeviceRequestLine(wire::request::MouseDown, 2, 2));
    }

    void stylusIsAlwaysLiftedOnce()
    {
        auto device = Connect();
        QVERIFY(device);
        // The screen rectangle is (60, 90)–(300, 410); device point = view point − (60, 90).
        struct Case {
            const char* what;
            Qt::KeyboardModifiers modifiers;
            QPoint press;
            QPoint release;
            QStringList sent;
        };
        const Case cases[] = {
            {"let go past the right edge",
             {},
             {100, 100},
             {350, 120},
             {DeviceRequestLine(wire::request::MouseDown, 40, 10),
              DeviceRequestLine(wire::request::MouseUp, 239, 30)}},
            {"let go outside the window",
             {},
             {299, 409},
             {-20, 900},
             {DeviceRequestLine(wire::request::MouseDown, 239, 319),
              DeviceRequestLine(wire::request::MouseUp, 0, 319)}},
            {"pressed on the bezel", {}, {59, 100}, {100, 100}, {}},
            {"Ctrl+click",
             Qt::ControlModifier,
             {100, 100},
             {100, 100},
             {DeviceRequestLine(wire::request::MouseDown, 40, 10),
              DeviceRequestLine(wire::request::MouseUp, 40, 10)}},
        };
        for (const Case& c : cases) {
            QTest::mousePress(View(), Qt::LeftButton, c.modifiers, c.press);
            QTest::mouseMove(View(), c.release);
            QTest::mouseRelease(View(), Qt::LeftButton, c.modifiers, c.release);
            Click({61, 91});  // the marker that ends the case
            QStringList sent;
            for (QString r = NextRequest(*device);
                 !r.isEmpty() && r != DeviceRequestLine(wire::request::MouseDown, 1, 1); r = NextRequest(*device)) {
                sent << r;
            }
            QCOMPARE(NextRequest(*device), DeviceRequestLine(wire::request::MouseUp, 1, 1));
            QVERIFY2(sent == c.sent, qPrintable(QString::fromLatin1(c.what) + QStringLiteral(": ") +
                                                sent.join(QStringLiteral(", "))));
        }

        // Held while the view loses the keyboard, or drawing starts: released at once, latest first,
        // and the user's later release sends nothing.
        frame_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
        View()->setFocus();
        QTest::keyPress(View(), Qt::Key_A);
        QTest::mousePress(View(), Qt::LeftButton, {}, {100, 100});
        QTest::mouseMove(View(), {120, 500});
        View()->clearFocus();
        QTest::mouseRelease(View(), Qt::LeftButton, {}, {120, 500});
        QTest::keyRelease(View(), Qt::Key_A);
        QTest::keyPress(View(), Qt::Key_B);
        Commands().Execute(cmd::kDraw);
        QTest::keyRelease(View(), Qt::Key_B);
        Commands().Execute(cmd::kDraw);
        Click({61, 91});
        const QStringList expected{Key(wire::request::KeyDown, 'A'),
                                   DeviceRequestLine(wire::request::MouseDown, 40, 10),
                                   DeviceRequestLine(wire::request::MouseUp, 60, 319),
                                   Key(wire::request::KeyUp, 'A'),
                                   Key(wire::request::KeyDown, 'B'),
                                   Key(wire::request::KeyUp, 'B'),
                                   DeviceRequestLine(wire::request::MouseDown, 1, 1)};
        for (const QString& request : expected) {
            QCOMPARE(NextRequest(*device), request);
        }
    }

    void keysAreReleasedBeforeBoxesAndTheDisconnect()
    {
        auto device = Connect();
        QVERIFY(device);
        AppSettings.SnapIgnoreMsg = false;
        // Ctrl+D saves a snapshot and, once the file is written, opens its real box, which gets the
        // user's releases; the Enter that closes the box is let go over the view.
        BoxAnswerer boxes({}, 200);
        boxes.whileOpen = [] {
            QWidget* box = QApplication::activeModalWidget();
            QTest::keyRelease(box, Qt::Key_D, Qt::ControlModifier);
            QTest::keyRelease(box, Qt::Key_Control);
        };
        QTest::keyPress(View(), Qt::Key_D, Qt::ControlModifier);
        QTRY_COMPARE(boxes.texts.size(), 1);
        QTest::keyRelease(View(), Qt::Key_Return);
        // The window is active again, as a window manager makes it once the box is gone.
        frame_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
        // Alt+5 presses the device's home key; Alt let go first, the 5 comes back without it.
        QTest::keyPress(View(), Qt::Key_5, Qt::AltModifier);
        QTest::keyRelease(View(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(View(), Qt::Key_5);
        // Shift+F2 disconnects: F2 stays on the PC, and Shift is let go before the link ends.
        QTest::keyClick(View(), Qt::Key_F2, Qt::ShiftModifier);
        // Ctrl+D is the program's: only Ctrl reaches the device.
        const QStringList expected{Key(wire::request::KeyDown, 17),
                                   Key(wire::request::KeyUp, 17),
                                   Key(wire::request::KeyDown, 0x5B),
                                   Key(wire::request::KeyUp, 0x5B),
                                   Key(wire::request::KeyDown, 16),
                                   Key(wire::request::KeyUp, 16),
                                   QStringLiteral("request %1 0").arg(wire::request::Disconnect)};
        for (const QString& request : expected) {
            QCOMPARE(NextRequest(*device), request);
        }
    }

    void skinFollowsEitherLandscapeTurn()
    {
        // Orientations 1 and 4 share the landscape size; the skin turns clockwise for one and
        // counter-clockwise for the other, and taps follow what is shown.
        auto device = Connect();
        QVERIFY(device);
        struct Case {
            int orientation;
            ScreenArea screen;
            QPoint topLeft;
            QPoint bottomRight;
        };
        const Case cases[] = {{1, {60, 20, 380, 260}, {100, 50}, {419, 289}},
                              {4, {60, 40, 380, 280}, {100, 70}, {419, 309}},
                              {1, {60, 20, 380, 260}, {100, 50}, {419, 289}}};
        for (const Case& c : cases) {
            device->Control(QStringLiteral("rotate %1").arg(c.orientation));
            QTRY_VERIFY(AppSettings.Screen == c.screen);
            Click(c.topLeft);
            Click(c.bottomRight);
            QCOMPARE(NextRequest(*device), DeviceRequestLine(wire::request::MouseDown, 0, 0));
            QCOMPARE(NextRequest(*device), DeviceRequestLine(wire::request::MouseUp, 0, 0));
            QCOMPARE(NextRequest(*device), DeviceRequestLine(wire::request::MouseDown, 319, 239));
            QCOMPARE(NextRequest(*device), DeviceRequestLine(wire::request::MouseUp, 319, 239));
        }
    }

    void keysReachTheDevice()
    {
        // Not connected: the device keys are disabled, and their keys press nothing.
        for (int id = cmd::kFirstDeviceKey; id <= cmd::kLastDeviceKey; ++id) {
            QVERIFY(!Commands().IsEnabled(id));
        }
        QTest::keyClick(View(), Qt::Key_F9);

        auto device = Connect();
        QVERIFY(device);
        for (int id = cmd::kFirstDeviceKey; id <= cmd::kLastDeviceKey; ++id) {
            QVERIFY(Commands().IsEnabled(id));
        }
        // F9 presses soft key 1 (112) and nothing else: the device never hears F9 itself (120).
        QTest::keyClick(View(), Qt::Key_F9);
        QCOMPARE(NextRequest(*device), Key(wire::request::KeyDown, 112));
        QCOMPARE(NextRequest(*device), Key(wire::request::KeyUp, 112));

        // Keys of the system kind stay with the PC; their accelerators still press device keys.
        QTest::keyClick(View(), Qt::Key_F10);
        QTest::keyClick(View(), Qt::Key_X, Qt::AltModifier);
        QTest::keyClick(View(), Qt::Key_Equal, Qt::AltModifier);
        QCOMPARE(NextRequest(*device), Key(wire::request::KeyDown, 113));
        QCOMPARE(NextRequest(*device), Key(wire::request::KeyUp, 113));
        QCOMPARE(NextRequest(*device), Key(wire::request::KeyDown, 117));
        QCOMPARE(NextRequest(*device), Key(wire::request::KeyUp, 117));

        // Auto-repeat arrives as release and press pairs: one KeyDown per repeat, one KeyUp, for
        // a key and for the handset button that a key presses, as a button held on the device.
        for (const auto& [key, code] :
             {std::pair{Qt::Key_A, uint32_t{'A'}}, std::pair{Qt::Key_F9, uint32_t{112}}}) {
            QTest::keyPress(View(), key);
            for (int i = 0; i < 2; ++i) {
                QTest::simulateEvent(View(), false, key, Qt::NoModifier, {}, true);
                QTest::simulateEvent(View(), true, key, Qt::NoModifier, {}, true);
            }
            QTest::keyRelease(View(), key);
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(NextRequest(*device), Key(wire::request::KeyDown, code));
            }
            QCOMPARE(NextRequest(*device), Key(wire::request::KeyUp, code));
        }
    }

    void programKeysStayWithThePc()
    {
        auto device = Connect();
        QVERIFY(device);
        QAction* copy = nullptr;
        for (QAction* a : Commands().Actions(cmd::kCaptureClipboard)) {
            if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_C)) {
                copy = a;
            }
        }
        QVERIFY(copy);
        QSignalSpy snapshots(copy, &QAction::triggered);
        // Showing the skin, turning the view and help do their job, and press nothing on the phone
        // (F3 and F4 are its talk and end keys, F1 and F2 its soft keys); so does the connect key,
        // which does nothing while connected.
        const bool hideSkin = AppSettings.HideSkin;
        QTest::keyClick(View(), Qt::Key_F3);
        QCOMPARE(AppSettings.HideSkin, !hideSkin);
        QTest::keyClick(View(), Qt::Key_F4);
        QCOMPARE(AppSettings.Rotation, 1);
        QTest::keyClick(View(), Qt::Key_F2);
        QTest::keyClick(View(), Qt::Key_F1);
        QVERIFY(HelpWindow());
        HelpWindow()->close();
        frame_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
        // Ctrl+C is the device's copy as well as the snapshot; other keys go on as they are.
        QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(snapshots.size(), 1);
        QTest::keyClick(View(), Qt::Key_Q);
        const QStringList expected{Key(wire::request::KeyDown, 17),  Key(wire::request::KeyDown, 'C'),
                                   Key(wire::request::KeyUp, 'C'),   Key(wire::request::KeyUp, 17),
                                   Key(wire::request::KeyDown, 'Q'), Key(wire::request::KeyUp, 'Q')};
        for (const QString& request : expected) {
            QCOMPARE(NextRequest(*device), request);
        }
    }

    void resetsAskFirst()
    {
        auto device = Connect();
        QVERIFY(device);
        MessageRecorder boxes;
        boxes.Script(QMessageBox::No);
        Commands().Execute(cmd::kSoftReset);
        boxes.Script(QMessageBox::Yes);
        Commands().Execute(cmd::kHardReset);
        boxes.Script(QMessageBox::Yes);
        Commands().Execute(cmd::kSoftReset);
        // The refused soft reset sent nothing: the hard reset is the first request.
        QCOMPARE(NextRequest(*device), QStringLiteral("request %1 0").arg(wire::request::HardReset));
        QCOMPARE(NextRequest(*device), QStringLiteral("request %1 0").arg(wire::request::SoftReset));

        QCOMPARE(boxes.Texts(),
                 (QStringList{BoxText("IDS_MSG_SOFTRESET_CONFIRM"), BoxText("IDS_MSG_HARDRESET_CONFIRM"),
                              BoxText("IDS_MSG_SOFTRESET_CONFIRM")}));
        const MessageRequest& box = boxes.Requests().front();
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.defaultButton, QMessageBox::No);
        QVERIFY(box.caption.isEmpty());
    }

    void connectButtonConnectsWhileDisconnected()
    {
        // No device on the USB link: the first attempt fails at once with its message; after it the
        // connect command offers the choice of connection instead, which is closed here.
        AppSettings.DefaultConn = 1;
        qputenv(kBridgeVariable, (device_.toString() + QStringLiteral(":1605")).toUtf8());
        int choices = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&choices] {
            if (auto* dialog = qobject_cast<CConnectDlg*>(QApplication::activeModalWidget())) {
                ++choices;
                dialog->reject();
            }
        });
        poll.start(10);
        MessageRecorder boxes;
        // The screen rectangle starts at (60, 90); the button covers its first 72 x 72 pixels.
        for (QPoint miss : {QPoint(59, 100), QPoint(100, 89), QPoint(132, 100), QPoint(100, 162)}) {
            Click(miss);
        }
        QCOMPARE(boxes.Requests().size(), std::size_t{0});
        for (QPoint hit : {QPoint(60, 90), QPoint(131, 161)}) {
            Click(hit);
            // The USB attempt runs beside the window.
            QVERIFY(QTest::qWaitFor([this] { return !frame_->DeviceLink().AttemptPending(); }, 10000));
        }
        QTRY_COMPARE(boxes.Texts(), QStringList{BoxText("IDS_CONNECTMSG_ACTIVESYNC_FAIL")});
        QCOMPARE(choices, 1);
    }
};

QTEST_MAIN(InputForwardingTest)
#include "input_forwarding_test.moc"
