// Desktop notifications over a private session bus with a notification service of the test's own:
// an incoming SMS while the window is in the background reaches the service with the sender's
// name, its text and the Reply and Dismiss actions; Reply answers it as the popup does; the alert
// mode decides between popups and notifications; without a service the popup shows it anyway;
// and a link that is lost is told to the desktop, a disconnect the user asked for is not.

#include "app/alert_settings.h"
#include "app/language.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "link/wire.h"
#include "platform/desktop_notifier.h"
#include "platform/message_box.h"
#include "support/frame_session.h"
#include "support/notification_service.h"
#include "support/temp_app_folder.h"
#include "tools/dlg_send_sms.h"
#include "tools/pop_dlg_sms.h"

#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("notices");

QString Text(const char* key)
{
    return theLanguage.GetString(QLatin1String(key));
}

QString MoreText(qsizetype count)
{
    return theLanguage.GetStringFormat(QStringLiteral("IDS_SMSPOPUP_MORE"), QString::number(count));
}

}  // namespace

class DesktopNotificationGuiTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    PrivateSessionBus bus_;
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress deviceAddress_ = TestLoopbackAddress(2);
    NotificationService* service_ = nullptr;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<DevSimProcess> device_;
    std::unique_ptr<QWidget> elsewhere_;  // the window of another program, to be active instead

    void SetActive(bool active)
    {
        if (active) {
            frame_->activateWindow();
            QTRY_VERIFY(frame_->isActiveWindow());
        } else {
            QVERIFY(ActivateInstead(*elsewhere_, *frame_));
        }
    }

    // The device's answer to the control line: the message's receive time.
    QStringList Arrive(const QString& sender, const QString& text)
    {
        device_->Control(QStringLiteral("sms-arrive %1 %2").arg(sender, text));
        return device_->WaitFor(QStringLiteral("sms-arrived")).split(u' ');
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed");
        // Before anything of the program opens the session bus.
        QVERIFY(bus_.Start());
        PrepareFrameTests(pc_);
        elsewhere_ = std::make_unique<QWidget>();
        elsewhere_->resize(200, 100);
    }

    void init()
    {
        service_ = bus_.Register();
        QVERIFY(service_);
        SaveAlertMode(AlertMode::Both);
        frame_ = ShowFreshFrame();
        device_ = ConnectToDevice(*frame_, deviceAddress_, kPassword);
        QVERIFY(device_);
    }

    void cleanup()
    {
        CloseFrame(frame_);
        device_.reset();
        elsewhere_->hide();
        bus_.Unregister();
        DeviceState.contacts.clear();
        DeviceState.contactsLoaded = false;
    }

    // One message in two places: whichever way it is answered or put aside, it goes from both.
    void aMessageInTheBackgroundIsNotifiedAndAnswered_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("markup");
        QTest::newRow("reply there") << "reply" << false;
        QTest::newRow("dismiss there") << "dismiss" << true;
        QTest::newRow("closed there") << "closed" << false;
        QTest::newRow("popup answered") << "popup" << false;
        QTest::newRow("popup closed") << "popup closed" << false;
    }

    void aMessageInTheBackgroundIsNotifiedAndAnswered()
    {
        QFETCH(QString, how);
        QFETCH(bool, markup);
        if (markup)
            service_->capabilities << QStringLiteral("body-markup");
        // The device's contacts know the number, written their own way.
        wire::ContactRecord anna{};
        wire::WriteText(anna.name, QStringLiteral("Anna"));
        wire::WriteText(anna.phone, QStringLiteral("+41 79 555 01 00"));
        DeviceState.contacts = {anna};
        DeviceState.contactsLoaded = true;
        SetActive(false);

        const QStringList time = Arrive(QStringLiteral("+41795550100"), QStringLiteral("<b>Late</b> & sorry"));
        QCOMPARE(time.size(), 3);
        QTRY_COMPARE(service_->shown.size(), 1);
        const NotificationService::Shown notice = service_->shown.front();
        QCOMPARE(notice.summary, QStringLiteral("Anna"));
        // A stranger's text is never markup, whatever the service reads.
        QCOMPARE(notice.body, markup ? QStringLiteral("&lt;b&gt;Late&lt;/b&gt; &amp; sorry")
                                     : QStringLiteral("<b>Late</b> & sorry"));
        QCOMPARE(notice.actions, QStringList({QStringLiteral("reply"), Text("IDS_SMSNOTICE_REPLY"),
                                              QStringLiteral("dismiss"), Text("IDS_SMSNOTICE_DISMISS")}));
        // The popup shows it too, under the same name.
        QTRY_COMPARE(frame_->SmsPopups().Open().size(), 1);
        CPopDlgSms* popup = frame_->SmsPopups().Open().front();
        QCOMPARE(popup->SenderText(), QStringLiteral("Anna"));

        // The service tells every listener of every program's notifications: others' are not ours.
        service_->Invoke(notice.id + 1, QStringLiteral("reply"));
        QTest::qWait(200);
        QVERIFY(!frame_->SmsComposer());
        QCOMPARE(frame_->SmsPopups().Open().size(), 1);

        MessageRecorder boxes;
        const QString ack = QStringLiteral("sms-ack %1 %2 1").arg(time[1], time[2]);
        if (how == u"reply") {
            service_->Invoke(notice.id, QStringLiteral("reply"));
        } else if (how == u"dismiss") {
            service_->Invoke(notice.id, QStringLiteral("dismiss"));
        } else if (how == u"closed") {
            service_->Close(notice.id, 2);
        } else if (how == u"popup") {
            QTest::mouseClick(popup->MessageLabel(), Qt::LeftButton);
        } else {
            popup->CloseButton()->click();
        }
        QTRY_VERIFY(frame_->SmsPopups().Open().isEmpty());
        const bool answered = how == u"reply" || how == u"popup";
        if (answered) {
            QTRY_VERIFY(frame_->SmsComposer() && frame_->SmsComposer()->isVisible());
            QCOMPARE(frame_->SmsComposer()->Recipients(), QStringLiteral("+41795550100"));
            QCOMPARE(frame_->SmsComposer()->Quoted(), QStringLiteral("<b>Late</b> & sorry"));
            QVERIFY(!device_->WaitFor(ack).isEmpty());
        } else {
            QVERIFY(device_->WaitFor(QStringLiteral("sms-ack"), 300).isEmpty());
            QVERIFY(!frame_->SmsComposer());
        }
        // Answered or closed here, the desktop's notification is withdrawn.
        const bool hereFirst = how.startsWith(u"popup");
        QTRY_COMPARE(service_->closeCalls, hereFirst ? QList<uint>{notice.id} : QList<uint>{});
        QVERIFY(boxes.Texts().isEmpty());
    }

    // Which of the two shows a message, by the alert mode, the window and the service.
    void theAlertModeChooses_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<bool>("notice");
        const int popups = static_cast<int>(AlertMode::PopupsOnly);
        const int notices = static_cast<int>(AlertMode::NotificationsOnly);
        const int both = static_cast<int>(AlertMode::Both);
        QTest::newRow("both, window active") << both << true << true << true << false;
        QTest::newRow("popups only, window elsewhere") << popups << false << true << true << false;
        QTest::newRow("notifications only, window active") << notices << true << true << false << true;
        QTest::newRow("notifications only, no service") << notices << false << false << true << false;
        QTest::newRow("both, no service") << both << false << false << true << false;
    }

    void theAlertModeChooses()
    {
        QFETCH(int, mode);
        QFETCH(bool, active);
        QFETCH(bool, service);
        QFETCH(bool, popup);
        QFETCH(bool, notice);
        SaveAlertMode(static_cast<AlertMode>(mode));
        if (!service)
            bus_.Unregister();
        SetActive(active);
        QVERIFY(Arrive(QStringLiteral("5550100"), QStringLiteral("hello")).size() == 3);
        if (notice)
            QTRY_COMPARE(service_->shown.size(), 1);
        if (popup)
            QTRY_COMPARE(frame_->SmsPopups().Open().size(), 1);
        // Time for whatever should not come.
        QTest::qWait(300);
        QCOMPARE(service_->shown.size(), notice ? 1 : 0);
        QCOMPARE(frame_->SmsPopups().Open().size(), popup ? 1 : 0);
        QCOMPARE(frame_->SmsPopups().Waiting(), size_t{0});
    }

    // A burst of messages: a few notifications of their own, then one that counts the rest and is
    // updated, not repeated.
    void aBurstFoldsIntoOneCountingNotification()
    {
        SaveAlertMode(AlertMode::NotificationsOnly);
        constexpr int kBurst = 500;
        for (int i = 0; i < kBurst; ++i)
            frame_->SmsPopups().Add({QStringLiteral("555%1").arg(i), QStringLiteral("message %1").arg(i)});
        const auto single = static_cast<qsizetype>(CSmsPopups::kMaxNotices);
        const QString more = MoreText(kBurst - single);
        QTRY_VERIFY(!service_->shown.isEmpty() && service_->shown.back().summary == more);
        QCOMPARE(service_->mostOpen, single + 1);
        for (qsizetype i = 0; i < single; ++i)
            QCOMPARE(service_->shown[i].summary, QStringLiteral("555%1").arg(i));
        // The newest first, as in the popup that lists them.
        QVERIFY2(service_->shown.back().body.startsWith(
                     QStringLiteral("555499: message 499\n555498: message 498")),
                 qPrintable(service_->shown.back().body));
        QVERIFY(service_->shown.back().actions.isEmpty());
        QVERIFY(frame_->SmsPopups().Open().isEmpty());
    }

    // The counted messages have popups too: answered there, they leave the count; the counting
    // notification dismissed, they leave the screen; a notification withdrawn makes room for the
    // next message's own.
    void countedMessagesGoWithTheCountingNotification()
    {
        SetActive(false);
        const auto single = static_cast<int>(CSmsPopups::kMaxNotices);
        for (int i = 0; i < single + 3; ++i)
            frame_->SmsPopups().Add({QStringLiteral("555%1").arg(i), QStringLiteral("message %1").arg(i)});
        QTRY_COMPARE(frame_->SmsPopups().Open().size(), single + 3);
        QTRY_VERIFY(!service_->shown.isEmpty() && service_->shown.back().summary == MoreText(3));
        const uint moreId = service_->shown.back().id;

        frame_->SmsPopups().Open().back()->CloseButton()->click();
        QTRY_COMPARE(service_->shown.back().summary, MoreText(2));
        QCOMPARE(service_->shown.back().id, moreId);
        QVERIFY(service_->shown.back().body.startsWith(QStringLiteral("555%1: ").arg(single + 1)));

        service_->Close(moreId, DesktopNotifier::Dismissed);
        QTRY_COMPARE(frame_->SmsPopups().Open().size(), single);

        const uint firstId = service_->shown.front().id;
        frame_->SmsPopups().Open().front()->CloseButton()->click();
        QTRY_COMPARE(service_->closeCalls, QList<uint>{firstId});
        frame_->SmsPopups().Add({QStringLiteral("5559"), QStringLiteral("the next one")});
        QTRY_COMPARE(service_->shown.back().summary, QStringLiteral("5559"));
        QCOMPARE(service_->open.size(), qsizetype{single});
    }

    // A link that is lost goes to the desktop with the text the user is shown; a disconnect the
    // user asked for does not.
    void aLostLinkIsNotified_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::newRow("link lost") << true;
        QTest::newRow("user disconnects") << false;
    }

    void aLostLinkIsNotified()
    {
        QFETCH(bool, lost);
        SetActive(false);
        MessageRecorder boxes;
        if (lost)
            device_->Control(QStringLiteral("agent-close"));
        else
            frame_->Commands().Execute(cmd::kDisconnect);
        QTRY_VERIFY(!DeviceState.connected);
        if (lost) {
            QTRY_COMPARE(service_->shown.size(), 1);
            QCOMPARE(service_->shown.front().summary, QStringLiteral("Orvanta"));
            QCOMPARE(service_->shown.front().body, Text("IDS_MSG_CONNECTION_LOST"));
            QVERIFY(service_->shown.front().actions.isEmpty());
        }
        QTest::qWait(300);
        QCOMPARE(service_->shown.size(), lost ? 1 : 0);
    }
};

QTEST_MAIN(DesktopNotificationGuiTest)
#include "desktop_notification_test.moc"
