// Scripted calls: the real program run with an option talks to a running window (this test's, with
// the simulated device behind it) over the single-instance channel, prints the answer and exits
// with its code; it never opens a window of its own.

#include "app/language.h"
#include "app/settings.h"
#include "frame/device_link.h"
#include "frame/main_frame.h"
#include "frame/remote_control.h"
#include "link/device_state.h"
#include "link/remote_api.h"
#include "link/wire.h"
#include "platform/image_codecs.h"
#include "platform/channel_request.h"
#include "platform/library_info.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "platform/socket_errors.h"
#include "platform/ui_queue.h"
#include "support/box_answerer.h"
#include "support/frame_session.h"
#include "support/temp_app_folder.h"
#include "support/while_running.h"
#include "tools/dlg_send_sms.h"
#include "tools/progress_thread_dlg.h"
#include "view/orvanta_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

const QString kPassword = QStringLiteral("Open sesame");

struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress deviceAddress_ = TestLoopbackAddress(2);
    QTemporaryDir runtime_;  // private (0700): the channel's folder
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<SingleInstance> channel_;

    // The built program with `arguments`, started; the caller's event loop answers it.
    std::unique_ptr<QProcess> Start(const QStringList& arguments, const QString& runtime = {},
                                    const QString& password = {})
    {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.isEmpty() ? runtime_.path() : runtime);
        env.remove(QStringLiteral("ORVANTA_PASSWORD"));
        if (!password.isEmpty()) {
            env.insert(QStringLiteral("ORVANTA_PASSWORD"), password);
        }
        // No display at all: a scripted call must not need one.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        program->setProcessEnvironment(env);
        program->setWorkingDirectory(folder_.File(QString()));
        program->start(BuiltProgramFolder() + QStringLiteral("orvanta"), arguments);
        return program;
    }

    static Outcome Finish(QProcess& program)
    {
        (void)QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 30000);
        Outcome outcome;
        if (program.exitStatus() == QProcess::NormalExit && program.state() == QProcess::NotRunning) {
            outcome.code = program.exitCode();
        }
        outcome.out = QString::fromLocal8Bit(program.readAllStandardOutput());
        outcome.err = QString::fromLocal8Bit(program.readAllStandardError());
        return outcome;
    }

    // The built program with `arguments`, run while this test's event loop answers it.
    Outcome Run(const QStringList& arguments, const QString& runtime = {}, const QString& password = {})
    {
        return Finish(*Start(arguments, runtime, password));
    }

    // Run(), with the time from the start to the answer told.
    Outcome Timed(const char* what, const QStringList& arguments, const QString& password = {})
    {
        QElapsedTimer clock;
        clock.start();
        Outcome outcome = Run(arguments, {}, password);
        qInfo("%s: answered after %lld ms", what, clock.elapsed());
        return outcome;
    }

    // A box the window raised itself, from its queue of work, as the link's messages are.
    void RaiseOwnBox(const QString& caption)
    {
        QueueToUi(frame_.get(), [owner = frame_.get(), caption] {
            MessageRequest request;
            request.owner = owner;
            request.caption = caption;
            request.text = QStringLiteral("Something the user should read");
            ShowMessage(request);
        });
    }

    static bool ProgressWindowOpen()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](QWidget* w) {
            return qobject_cast<CProgressThreadDlg*>(w) != nullptr && w->isVisible();
        });
    }

    static void FastSms(int firstWait = 10000)
    {
        SmsJobPace pace;
        pace.step = 2;
        pace.sendingPause = 0;
        pace.settleStep = 2;
        pace.resultHold = 10;
        pace.firstWait = firstWait;
        CDlgSendSMS::SetPace(pace);
    }

    QJsonObject Status()
    {
        const Outcome status = Run({QStringLiteral("--status")});
        if (status.code != 0 || status.out.count(QLatin1Char('\n')) != 1) {
            qWarning() << status.code << status.out << status.err;
            return {};
        }
        return QJsonDocument::fromJson(status.out.toUtf8()).object();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(runtime_.isValid());
        QVERIFY(WriteExampleSkin(folder_));
        PrepareFrameTests(pc_);
    }

    void init()
    {
        frame_ = ShowFreshFrame(UseExampleSkin);
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        channel_ = std::make_unique<SingleInstance>(QStringLiteral("orvanta"), runtime_.path());
        QVERIFY(channel_->Claim());
        new RemoteControl(*frame_, *channel_);
    }

    void cleanup()
    {
        CloseFrame(frame_);
        channel_.reset();
    }

    void usageErrorsAndHelpNeedNoRunningCopy_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");  // in the output of 0, else in the error output
        const QString help = QStringLiteral("--help");
        QTest::newRow("help") << QStringList{"--help"} << 0 << QStringLiteral("--snapshot FILE");
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << help;
        QTest::newRow("two commands") << QStringList{"--status", "--disconnect"} << 2 << help;
        QTest::newRow("value missing") << QStringList{"--tap", "10"} << 2 << help;
        QTest::newRow("negative point") << QStringList{"--tap", "-1", "10"} << 2 << help;
        QTest::newRow("unknown key") << QStringList{"--key", "escape"} << 2 << help;
        QTest::newRow("snapshot format") << QStringList{"--snapshot", "shot.gif"} << 2 << help;
        QTest::newRow("flag alone") << QStringList{"--with-skin"} << 2 << help;
        QTest::newRow("flag with status") << QStringList{"--status", "--with-skin"} << 2 << help;
        QTest::newRow("SMS without text") << QStringList{"--send-sms", "123", ""} << 2 << QStringLiteral("text is empty");
        QTest::newRow("SMS to nobody") << QStringList{"--send-sms", "", "Hi"} << 2 << QStringLiteral("recipients are empty");
        QTest::newRow("empty address") << QStringList{"--connect", ""} << 2 << QStringLiteral("empty");
        // The text is bounded in characters, whatever their script: these pass the check and find
        // nobody to ask.
        QTest::newRow("4000 CJK characters") << QStringList{"--send-sms", "123", QString(4000, QChar(0x77ED))} << 3
                                             << QStringLiteral("not running");
        QTest::newRow("4001 characters") << QStringList{"--send-sms", "123", QString(4001, QLatin1Char('a'))} << 2
                                         << QStringLiteral("4000 characters");
    }
    void usageErrorsAndHelpNeedNoRunningCopy()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, says);
        QTemporaryDir nobody;  // no copy listens there
        const Outcome outcome = Run(arguments, nobody.path());
        QCOMPARE(outcome.code, code);
        QVERIFY2((code == 0 ? outcome.out : outcome.err).contains(says), qPrintable(outcome.out + outcome.err));
        if (code != 0) {
            QVERIFY(outcome.out.isEmpty());
        }
    }

    void versionNamesTheLicenceAndEveryLibrary()
    {
        QTemporaryDir nobody;
        const Outcome outcome = Run({QStringLiteral("--version")}, nobody.path());
        QCOMPARE(outcome.code, 0);
        QVERIFY2(outcome.out.contains(QStringLiteral("Orvanta %1\n").arg(ProgramVersion())), qPrintable(outcome.out));
        QVERIFY(outcome.out.contains(QLatin1String("Licence: GPL-3.0-or-later")));
        for (const LibraryInfo& library : UsedLibraries()) {
            QVERIFY2(outcome.out.contains(library.name) && outcome.out.contains(library.licence),
                     qPrintable(library.name));
        }
        QCOMPARE(Run({QStringLiteral("--version"), QStringLiteral("1")}, nobody.path()).code, 2);
    }

    void withoutARunningCopyItSaysSoAndExits3()
    {
        QTemporaryDir nobody;
        const Outcome outcome = Run({QStringLiteral("--status")}, nobody.path());
        QCOMPARE(outcome.code, 3);
        QVERIFY(outcome.err.contains(QLatin1String("not running")));
    }

    void malformedRequestsChangeNothing()
    {
        bool listening = false;
        for (const QByteArray& line : {QByteArray("connect 127.0.0.1%"), QByteArray("disconnect  x"),
                                       QByteArray("tap 5"), QByteArray("launch x")}) {
            std::optional<QByteArray> answer;
            std::atomic<bool> done{false};
            // Answered from this thread's loop while the asker waits beside it.
            std::thread asker([&] {
                answer = SingleInstance(QStringLiteral("orvanta"), runtime_.path()).Ask(line, 5000, &listening);
                done = true;
            });
            QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 6000));
            asker.join();
            QVERIFY2(answer && answer->startsWith("error "), line.constData());
        }
        QVERIFY(!frame_->DeviceLink().AttemptPending());
        QVERIFY(!DeviceState.connected);
    }

    void statusSnapshotKeysAndDisconnectOverAConnection()
    {
        QJsonObject status = Status();
        QCOMPARE(status.value("connected").toBool(true), false);
        QCOMPARE(status.value("connection").toString(), QString("none"));
        QCOMPARE(Run({"--snapshot", "early.png"}).code, 1);

        auto device = StartDevice(deviceAddress_, kPassword);
        QVERIFY(device);
        {
            MessageRecorder boxes;  // no box may wait for a click
            QCOMPARE(Run({"--connect", deviceAddress_.toString()}, {}, QStringLiteral("wrong")).code, 1);
            QVERIFY(!DeviceState.connected);
        }
        const Outcome connected = Run({"--connect", deviceAddress_.toString()}, {}, kPassword);
        QCOMPARE(connected.code, 0);
        QVERIFY(DeviceState.connected);
        QVERIFY(!device->WaitFor(QStringLiteral("request %1").arg(wire::request::TransSetting)).isEmpty());

        status = Status();
        QCOMPARE(status.value("connected").toBool(), true);
        QCOMPARE(status.value("connection").toString(), QString("tcpip"));
        QCOMPARE(status.value("width").toInt(), DeviceState.device.width);
        QCOMPARE(status.value("height").toInt(), DeviceState.device.height);
        QVERIFY(status.value("width").toInt() > 0);
        QCOMPARE(status.value("device").toString(), wire::ReadText(DeviceState.device.deviceName));
        QVERIFY(!status.value("device").toString().isEmpty());
        QVERIFY(status.contains("oem") && status.contains("os"));

        // A relative name is the caller's, not the running copy's.
        const Outcome plain = Run({"--snapshot", "shot.png"});
        QCOMPARE(plain.code, 0);
        const QImage shot(folder_.File("shot.png"));
        QCOMPARE(shot.size(), QSize(DeviceState.device.width, DeviceState.device.height));
        QVERIFY(Run({"--snapshot", "skin.bmp", "--with-skin"}).code == 0);
        QCOMPARE(QImage(folder_.File("skin.bmp")).size(), QSize(300, 440));
        // An existing file stays as it is.
        const QByteArray before = folder_.Read("shot.png");
        const Outcome again = Run({"--snapshot", "shot.png", "--with-drawings"});
        QCOMPARE(again.code, 1);
        QVERIFY(again.err.contains(QLatin1String("exists")));
        QCOMPARE(folder_.Read("shot.png"), before);

        QCOMPARE(Run({"--tap", "10", "20"}).code, 0);
        QCOMPARE(device->WaitFor(QStringLiteral("request ")).trimmed(), DeviceRequestLine(wire::request::MouseDown, 10, 20));
        QCOMPARE(device->WaitFor(QStringLiteral("request ")).trimmed(), DeviceRequestLine(wire::request::MouseUp, 10, 20));
        QCOMPARE(Run({"--tap", QString::number(DeviceState.device.width), "0"}).code, 1);
        QCOMPARE(Run({"--key", "soft1"}).code, 0);
        QCOMPARE(device->WaitFor(QStringLiteral("request ")).trimmed(), DeviceRequestLine(wire::request::KeyDown, 0x70, 0));

        QCOMPARE(Run({"--disconnect"}).code, 0);
        QTRY_VERIFY(!DeviceState.connected);
        QCOMPARE(Status().value("connected").toBool(true), false);
        QCOMPARE(Run({"--disconnect"}).code, 1);
    }

    // SMS and the recording: each item's fate in the answer, and the exit code of the whole.
    void jobsOnTheDeviceAnswerForEachItem()
    {
        auto device = StartDevice(deviceAddress_, kPassword);
        QVERIFY(device);
        QCOMPARE(Run({"--connect", deviceAddress_.toString()}, {}, kPassword).code, 0);
        FastSms();
        MessageRecorder boxes;  // no box may wait for a click

        // The composer's checks: nothing goes out while an entry is wrong.
        const Outcome wrong = Run({"--send-sms", "+41795550100;12ab", "Hi"});
        QCOMPARE(wrong.code, 1);
        QVERIFY2(wrong.err.contains(QLatin1String("12ab")), qPrintable(wrong.err));
        const QString text = QStringLiteral("Back at 6 \u20ac");
        const Outcome sms = Run({"--send-sms", "+41795550100;\"Ann\"<0795550101>", text});
        QCOMPARE(sms.code, 0);
        QVERIFY(!device->WaitFor(DeviceSmsLine(0, "+41795550100", text)).isEmpty());
        QVERIFY(!device->WaitFor(DeviceSmsLine(1, "0795550101", text)).isEmpty());
        const QStringList lines = sms.out.trimmed().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("+41795550100 \u2192 ")));
        QVERIFY(lines[1].startsWith(QStringLiteral("Ann <0795550101> \u2192 ")));

        QCOMPARE(Status().value("recording").toBool(true), false);
        QCOMPARE(Run({"--record", "session.mp4"}).code, 0);
        const QJsonObject recording = Status();
        QCOMPARE(recording.value("recording").toBool(), true);
        QCOMPARE(recording.value("recordingFile").toString(), folder_.File("session.mp4"));
        QCOMPARE(Run({"--record", "other.mp4"}).code, 1);
        QCOMPARE(Run({"--stop-record"}).code, 0);
        QVERIFY(QFileInfo(folder_.File("session.mp4")).size() > 0);
        QCOMPARE(Run({"--stop-record"}).code, 1);
        QVERIFY(boxes.Texts().isEmpty());

        // The link's end ends a job that waits on the device, and the answer says so.
        device->Control(QStringLiteral("sms-result none"));
        QVERIFY(!device->WaitFor(QStringLiteral("ok sms-result")).isEmpty());
        FastSms(60000);
        bool dropped = false;
        // Checked without running the event loop: the job's own window loop must not run inside
        // this step, or the step could not go on until the job had ended.
        WhileRunning([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<CProgressThreadDlg*>(w);
                // Well into the wait for the first recipient's result.
                if (progress && progress->isVisible() && progress->Position() >= 32) {
                    device->Control(QStringLiteral("data-close"));
                    dropped = true;
                }
            }
            return dropped;
        });
        // Without the link's end the job would wait a minute, longer than Run() waits for the answer.
        const Outcome cut = Run({"--send-sms", "111;222", "stop me"});
        QVERIFY(dropped);
        QCOMPARE(cut.code, 1);
        QCOMPARE(cut.err.trimmed().split(u'\n').size(), 2);
        QVERIFY(!DeviceState.connected);
    }

    // A scripted connect that fails hears why, at once, and the window opens no box for it; an
    // address that cannot be used is refused inside the channel's own callback.
    void scriptedConnectFailuresAreAnsweredNotBoxed_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("withDevice");
        QTest::addColumn<QString>("deviceControl");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        const QString device = TestLoopbackAddress(2).toString();
        QTest::newRow("not an address")
            << "notanip" << false << QString() << "x" << SocketCreateErrorText(10047);
        QTest::newRow("nothing listens") << TestLoopbackAddress(3).toString() << false << QString() << "x"
                                         << SocketConnectErrorText(10061);
        QTest::newRow("wrong password") << device << true << QString() << "wrong"
                                        << theLanguage.GetString(QStringLiteral("IDS_MSG_WIFICONN_FAILPASS"));
        QTest::newRow("agent never connects back")
            << device << true << "connect-back off" << kPassword
            << theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_AGENT_NOT_CONNECTED"),
                                           QStringLiteral("1"));
    }
    void scriptedConnectFailuresAreAnsweredNotBoxed()
    {
        QFETCH(QString, address);
        QFETCH(bool, withDevice);
        QFETCH(QString, deviceControl);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        AppSettings.ConnTimeout = 1;
        std::unique_ptr<DevSimProcess> device;
        if (withDevice) {
            device = StartDevice(deviceAddress_, kPassword);
            QVERIFY(device);
        }
        if (!deviceControl.isEmpty()) {
            device->Control(deviceControl);
            QVERIFY(!device->WaitFor(QStringLiteral("ok ")).isEmpty());
        }
        BoxAnswerer boxes;
        const Outcome outcome = Timed(QTest::currentDataTag(), {"--connect", address}, password);
        QCOMPARE(outcome.code, 1);
        QVERIFY2(outcome.err.contains(reason.replace(QStringLiteral("\\n"), QStringLiteral("\n")).trimmed()),
                 qPrintable(outcome.err));
        QCOMPARE(boxes.texts, QStringList());
        QTRY_VERIFY(!frame_->DeviceLink().AttemptPending() && !frame_->DeviceLink().MeetSocketOpen());
        QVERIFY(!DeviceState.connected);
    }

    // A scripted USB attempt never asks nor opens a box: what it would have said or asked is the
    // script's answer.
    void scriptedUsbFailuresAreAnsweredNotBoxed_data()
    {
        QTest::addColumn<QString>("agent");  // empty: no device
        QTest::addColumn<QString>("reasonKey");
        QTest::newRow("no device") << QString() << "IDS_CONNECTMSG_ACTIVESYNC_FAIL";
        QTest::newRow("no agent") << "none"
                                  << "IDS_INSTALLAGENT_MSG_RUNAGENT_FAIL";
    }
    void scriptedUsbFailuresAreAnsweredNotBoxed()
    {
        QFETCH(QString, agent);
        QFETCH(QString, reasonKey);
        QString reason = theLanguage.GetString(reasonKey);
        const QString bridge = deviceAddress_.toString() + QStringLiteral(":1605");
        qputenv(kBridgeVariable, bridge.toUtf8());
        QTemporaryDir deviceRoot;
        std::unique_ptr<DevSimProcess> device;
        if (!agent.isEmpty()) {
            device = std::make_unique<DevSimProcess>(
                QStringList{"--listen", deviceAddress_.toString() + ":1604", "--bridge", bridge,
                            "--device-root", deviceRoot.path(), "--agent", agent},
                kPassword);
            QVERIFY(!device->WaitFor(QStringLiteral("bridge-listening")).isEmpty());
        }
        BoxAnswerer boxes;
        const Outcome outcome = Timed(QTest::currentDataTag(), {"--connect-usb"});
        QCOMPARE(outcome.code, 1);
        QVERIFY2(outcome.err.contains(reason.replace(QStringLiteral("\\n"), QStringLiteral("\n")).trimmed()),
                 qPrintable(outcome.err));
        QCOMPARE(boxes.texts, QStringList());
        QVERIFY(!frame_->DeviceLink().AttemptPending());
        QVERIFY(!DeviceState.connected);
    }

    // While a box waits for the user, what needs the window is told so at once and the rest runs:
    // the status, a connection, a tap; a scripted failure adds no box of its own.
    void aBoxInTheWindowIsToldAtOnce()
    {
        auto device = StartDevice(deviceAddress_, kPassword);
        QVERIFY(device);
        const QString title = QStringLiteral("A question of the window");
        const QString waiting = QStringLiteral("Orvanta is waiting for an answer in its window: ") + title;
        BoxAnswerer boxes;
        bool ran = false;
        bool done = false;
        const auto steps = [&] {
            const Outcome usb = Timed("--connect-usb behind a box", {"--connect-usb"});
            QCOMPARE(usb.code, 1);
            QCOMPARE(usb.err.trimmed(), waiting);
            QCOMPARE(
                Timed("--connect behind a box", {"--connect", deviceAddress_.toString()}, kPassword).code, 0);
            QCOMPARE(Status().value("connected").toBool(), true);
            const Outcome sms = Timed("--send-sms behind a box", {"--send-sms", "+41795550100", "Hi"});
            QCOMPARE(sms.code, 1);
            QCOMPARE(sms.err.trimmed(), waiting);
            QCOMPARE(Run({"--tap", "10", "20"}).code, 0);
            QVERIFY(!device->WaitFor(DeviceRequestLine(wire::request::MouseDown, 10, 20)).isEmpty());
            const Outcome record = Run({"--record", folder_.File("missing/session.mp4")});
            QCOMPARE(record.code, 1);
            QVERIFY(!record.err.isEmpty());
            done = true;
        };
        boxes.whileOpen = [&] {
            steps();
            ran = true;
        };
        RaiseOwnBox(title);
        QVERIFY(QTest::qWaitFor([&] { return ran; }, 120000));
        QVERIFY(done);
        QTRY_COMPARE(boxes.texts.size(), 1);  // the window's own box alone
        QVERIFY(!device->Saw(DeviceSmsLine(0, "+41795550100", "Hi")));
    }

    // The asker goes away: its job is cancelled as the window's Cancel would (nothing more goes to
    // the device) and its request still waiting for its turn is dropped.
    void aJobEndsWithItsAsker()
    {
        auto device = StartDevice(deviceAddress_, kPassword);
        QVERIFY(device);
        QCOMPARE(Run({"--connect", deviceAddress_.toString()}, {}, kPassword).code, 0);
        FastSms(60000);
        device->Control(QStringLiteral("sms-result none"));
        QVERIFY(!device->WaitFor(QStringLiteral("ok sms-result")).isEmpty());
        MessageRecorder boxes;
        const auto running = Start({"--send-sms", "111;222", "first"});
        QLocalSocket queued;
        QElapsedTimer clock;
        // Inside the job's window loop, well into the wait for the first recipient's result.
        WhileRunning([&] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            const bool waiting = std::any_of(windows.begin(), windows.end(), [](QWidget* w) {
                auto* progress = qobject_cast<CProgressThreadDlg*>(w);
                return progress && progress->isVisible() && progress->Position() >= 32;
            });
            if (!waiting) {
                return false;
            }
            // A request that surely arrived before its asker went: its line is written first.
            queued.connectToServer(runtime_.path() + QStringLiteral("/orvanta.sock"));
            if (queued.waitForConnected(5000)) {
                queued.write(channel::EncodeRequest({"send-sms", "333", "second"}) + '\n');
                queued.waitForBytesWritten(5000);
            }
            queued.abort();
            clock.start();
            running->kill();
            return true;
        });
        QVERIFY(QTest::qWaitFor([&] { return clock.isValid() && !ProgressWindowOpen(); }, 30000));
        qInfo("the job ended %lld ms after its asker went away", clock.elapsed());
        QTRY_COMPARE(running->state(), QProcess::NotRunning);
        // The tap goes out after anything a job would still send.
        QCOMPARE(Run({"--tap", "10", "20"}).code, 0);
        QVERIFY(!device->WaitFor(DeviceRequestLine(wire::request::MouseDown, 10, 20)).isEmpty());
        QVERIFY(!device->Saw(DeviceSmsLine(1, "222", "first")));
        QVERIFY(!device->Saw(DeviceSmsLine(0, "333", "second")));
        QVERIFY(DeviceState.connected);
    }

    // Several scripted SMS at once run one after the other, each with its own result.
    void severalScriptedSmsRunInTurn()
    {
        auto device = StartDevice(deviceAddress_, kPassword);
        QVERIFY(device);
        QCOMPARE(Run({"--connect", deviceAddress_.toString()}, {}, kPassword).code, 0);
        FastSms();
        MessageRecorder boxes;
        const QStringList numbers{"+41795550100", "+41795550101", "+41795550102", "+41795550103"};
        std::vector<std::unique_ptr<QProcess>> askers;
        for (const QString& number : numbers) {
            askers.push_back(Start({"--send-sms", number, "At once"}));
        }
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            const Outcome outcome = Finish(*askers[static_cast<std::size_t>(i)]);
            QCOMPARE(outcome.code, 0);
            QVERIFY2(outcome.out.startsWith(numbers[i] + QStringLiteral(" \u2192 ")),
                     qPrintable(outcome.out));
        }
        // The tap goes out after every message.
        QCOMPARE(Run({"--tap", "10", "20"}).code, 0);
        QVERIFY(!device->WaitFor(DeviceRequestLine(wire::request::MouseDown, 10, 20)).isEmpty());
        for (const QString& number : numbers) {
            QVERIFY(device->Saw(DeviceSmsLine(0, number, "At once")));
        }
        QVERIFY(boxes.Texts().isEmpty());
    }

    // The link's end is processed when it happens, also behind a box the window raised itself.
    void theLinkEndIsNoticedBehindABox()
    {
        auto device = StartDevice(deviceAddress_, kPassword);
        QVERIFY(device);
        QCOMPARE(Run({"--connect", deviceAddress_.toString()}, {}, kPassword).code, 0);
        BoxAnswerer boxes;
        bool ran = false;
        bool done = false;
        const auto steps = [&] {
            QElapsedTimer clock;
            clock.start();
            device->Control(QStringLiteral("data-close"));
            const bool ended =
                QTest::qWaitFor([&] { return !Status().value("connected").toBool(true); }, 10000);
            qInfo("--status said connected:false %lld ms after the link dropped", clock.elapsed());
            QVERIFY(ended);
            const Outcome again =
                Timed("--connect after the link's end", {"--connect", deviceAddress_.toString()}, kPassword);
            QCOMPARE(again.code, 0);
            QVERIFY(DeviceState.connected);
            done = true;
        };
        boxes.whileOpen = [&] {
            steps();
            ran = true;
        };
        RaiseOwnBox(QStringLiteral("Error create memory file"));
        QVERIFY(QTest::qWaitFor([&] { return ran; }, 120000));
        QVERIFY(done);
    }

    // Pictures and cabinets go over USB only. There the agent is given the PC's address on the
    // device link, which a test cannot choose: the window listens on every address, as it does for
    // a device on USB.
    void picturesAndCabinetsOverUsb()
    {
        QTemporaryDir deviceRoot;
        auto device = StartBridgedDevice(deviceAddress_, kPassword, deviceRoot.path());
        QVERIFY(device);
        QCOMPARE(Run({"--connect", deviceAddress_.toString()}, {}, kPassword).code, 0);
        Image24 picture(200, 100, {40, 120, 200});
        QVERIFY(SaveImage(picture, folder_.File("pic.png"), ImageType::Png));
        const Outcome refused = Run({"--push", "pic.png"});
        QCOMPARE(refused.code, 1);
        QVERIFY(!refused.err.isEmpty());
        QCOMPARE(Run({"--connect-usb"}).code, 1);  // one connection at a time
        QCOMPARE(Run({"--disconnect"}).code, 0);
        QTRY_VERIFY(!DeviceState.connected);

        CloseFrame(frame_);
        channel_.reset();
        CDeviceLink::SetLocalAddress(QHostAddress());
        init();
        CDeviceLink::SetLocalAddress(pc_);
        MessageRecorder boxes;  // no box may wait for a click
        QCOMPARE(Run({"--connect-usb"}).code, 0);
        QCOMPARE(Status().value("connection").toString(), QString("usb"));
        const Outcome pushed = Run({"--push", "pic.png", "missing.png"});
        QCOMPARE(pushed.code, 1);
        QVERIFY2(pushed.err.contains(QLatin1String("pic.png")) && pushed.err.contains(QLatin1String("missing.png")),
                 qPrintable(pushed.err));
        QVERIFY(QFile::exists(deviceRoot.filePath("My Documents/My Pictures/pic.jpg")));

        // One line per cabinet. What was not copied installs nothing, not even the device's own
        // cabinet of that name; what the device refused is removed from it.
        QVERIFY(QFile::copy(BuiltProgramFolder() + QStringLiteral("DevFile/OV_WM5_PPC.ARM.CAB"), folder_.File("agent.cab")));
        const Outcome installed = Run({"--install", "agent.cab"});
        QCOMPARE(installed.code, 0);
        QCOMPARE(installed.out.trimmed(), folder_.File("agent.cab") + QStringLiteral(": installed"));
        QVERIFY(!QFile::exists(deviceRoot.filePath("agent.cab")));
        QFile cab(folder_.File("tool.cab"));
        QVERIFY(cab.open(QIODevice::WriteOnly));
        cab.write(QByteArray(5000, 'k'));
        cab.close();
        QVERIFY(QFile::copy(folder_.File("agent.cab"), deviceRoot.filePath("mine.cab")));
        const Outcome mixed = Run({"--install", "tool.cab", "mine.cab"});
        QCOMPARE(mixed.code, 1);
        const QStringList lines = mixed.err.trimmed().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(folder_.File("tool.cab") + QStringLiteral(": refused")) &&
                     lines[0].contains(QLatin1String("not a cabinet")),
                 qPrintable(mixed.err));
        QVERIFY2(lines[1].startsWith(folder_.File("mine.cab") + QStringLiteral(": not copied")), qPrintable(mixed.err));
        QVERIFY(!QFile::exists(deviceRoot.filePath("tool.cab")));
        QFile kept(deviceRoot.filePath("mine.cab"));
        QFile package(folder_.File("agent.cab"));
        QVERIFY(kept.open(QIODevice::ReadOnly) && package.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), package.readAll());
        QVERIFY(boxes.Texts().isEmpty());
    }
};

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
