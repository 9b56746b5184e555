// Incoming-SMS popups on a small screen (1366 × 768): every popup has its width and keeps to the
// screen's available area whatever the text, the newest is always in view, and the messages that
// no longer fit fold into one "more" popup that still answers each of them.

#include "app/language.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "platform/message_box.h"
#include "support/frame_session.h"
#include "support/temp_app_folder.h"
#include "tools/dlg_send_sms.h"
#include "tools/pop_dlg_sms.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Passed to ConnectToDevice in init as the password for the link to the simulated device.
const QString kPassword = QStringLiteral("small");

}  // namespace

// Each test gets a fresh frame and a connected device from init and loses both in cleanup. Init
// also checks that the screen's available area is exactly 1366 × 768, because every placement
// check below measures against that area.
class SmsPopupGuiTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    // Index 1 is the PC side, handed to PrepareFrameTests once per run; index 2 is the device's
    // own address, so the two ends of the link differ.
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress deviceAddress_ = TestLoopbackAddress(2);
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<DevSimProcess> device_;

    // Every popup in view, the "more" popup included.
    QList<QWidget*> Shown() const
    {
        // Open popups come first, in the order SmsPopups().Open() gives them, and the "more"
        // popup, when there is one, comes last.
        QList<QWidget*> shown;
        for (CPopDlgSms* popup : frame_->SmsPopups().Open())
            shown.append(popup);
        // More() is null while nothing has been folded, so the list then holds only the open
        // popups.
        if (CSmsMorePopup* more = frame_->SmsPopups().More())
            shown.append(more);
        return shown;
    }

    // Counts messages, not windows: each open popup is one message and each row of the "more"
    // popup's list is another. For example, 15 open popups and 45 folded rows give 60.
    int Listed() const
    {
        CSmsMorePopup* more = frame_->SmsPopups().More();
        return static_cast<int>(frame_->SmsPopups().Open().size()) + (more ? more->List()->count() : 0);
    }

    // Inside the available area, not overlapping one another.
    bool AllPlaced() const
    {
        // The available geometry leaves out what the platform reserves, such as a taskbar, so a
        // popup under it counts as misplaced.
        const QRect area = frame_->screen()->availableGeometry();
        const QList<QWidget*> shown = Shown();
        // Each pair is compared once, since j starts after i. A popup that is not exactly
        // CDesktopAlert::kWidth wide fails at once, even when it sits inside the area.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (!area.contains(shown[i]->geometry()) || shown[i]->width() != CDesktopAlert::kWidth)
                return false;
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    return false;
            }
        }
        return true;
    }

    // Sends all count messages before waiting for any of them, so they arrive close together.
    // Sender and text share the number: Arrive(9, 8) sends 1008 … 1016, each with the text
    // "message" and its own number.
    void Arrive(int count, int from)
    {
        for (int i = from; i < from + count; ++i)
            device_->Control(QStringLiteral("sms-arrive %1 message %1").arg(1000 + i));
        // The waits are only counted and not matched to senders; each must still see one
        // "sms-arrived" line.
        for (int i = 0; i < count; ++i)
            QVERIFY(!device_->WaitFor(QStringLiteral("sms-arrived")).isEmpty());
    }

private slots:
    void initTestCase() { PrepareFrameTests(pc_); }

    void init()
    {
        frame_ = ShowFreshFrame();
        device_ = ConnectToDevice(*frame_, deviceAddress_, kPassword);
        QVERIFY(device_);
        // Placement and folding depend on this screen size, so a different screen fails here
        // before any test runs.
        QCOMPARE(frame_->screen()->availableGeometry().size(), QSize(1366, 768));
    }

    void cleanup()
    {
        CloseFrame(frame_);
        device_.reset();
    }

    void twentyMessagesStayOnTheScreen()
    {
        // Long unbroken runs: a link, a hundred letters, and 32 768 units.
        const QString link = QStringLiteral("https://example.org/") + QString(120, u'q');
        const QString huge = QString(32768, u'x');
        // 8 + 3 + 9 messages make the 20 that Listed() must reach. The 9 from Arrive(9, 8) end
        // with sender 1016, the newest.
        Arrive(8, 0);
        device_->Control(QStringLiteral("sms-arrive 2000 ") + link);
        device_->Control(QStringLiteral("sms-arrive 2001 ") + QString(100, u'x'));
        device_->Control(QStringLiteral("sms-arrive 2002 ") + huge);
        // One wait for each of the three Control lines just above.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!device_->WaitFor(QStringLiteral("sms-arrived")).isEmpty());
        Arrive(9, 8);
        // Popups appear asynchronously, so both checks retry until they hold or time out.
        QTRY_COMPARE(Listed(), 20);
        QTRY_VERIFY(AllPlaced());

        const QList<CPopDlgSms*> open = frame_->SmsPopups().Open();
        // The last popup in Open() is the newest message.
        QCOMPARE(open.back()->SenderText(), QStringLiteral("1016"));
        CPopDlgSms* longest = nullptr;
        for (CPopDlgSms* popup : open) {
            if (popup->SenderText() == u"2002")
                longest = popup;
        }
        QVERIFY(longest);
        // The 32 768 x's are cut to CPopDlgSms::kMaxLines lines, the last one ending in an
        // ellipsis (U+2026). The label's width stays within the alert's text width, even for a run
        // with no break in it.
        const QStringList lines = longest->MessageLabel()->text().split(u'\n');
        QCOMPARE(lines.size(), CPopDlgSms::kMaxLines);
        QVERIFY(lines.back().endsWith(QChar(0x2026)));
        QVERIFY(longest->MessageLabel()->sizeHint().width() <= CDesktopAlert::kTextWidth);

        // The reply has all of it.
        MessageRecorder boxes;
        // A click on the message answers it. The composer quotes the whole text, not the cut
        // label, and the popup leaves, so 20 becomes 19.
        QTest::mouseClick(longest->MessageLabel(), Qt::LeftButton);
        QTRY_VERIFY(frame_->SmsComposer() && frame_->SmsComposer()->isVisible());
        QCOMPARE(frame_->SmsComposer()->Quoted(), huge);
        QCOMPARE(frame_->SmsComposer()->Recipients(), QStringLiteral("2002"));
        QTRY_COMPARE(Listed(), 19);
        QTRY_VERIFY(AllPlaced());
    }

    void aFullScreenFoldsTheOldest()
    {
        Arrive(60, 0);
        QTRY_COMPARE(Listed(), 60);
        QTRY_VERIFY(AllPlaced());
        CSmsMorePopup* more = frame_->SmsPopups().More();
        QVERIFY(more);
        // The oldest messages are the ones folded.
        const int folded = more->List()->count();
        QVERIFY(folded > 0);
        QCOMPARE(more->TitleText(),
                 theLanguage.GetStringFormat(QStringLiteral("IDS_SMSPOPUP_MORE"), QString::number(folded)));
        // The newest is in view; the list begins with the newest of the folded ones.
        QCOMPARE(frame_->SmsPopups().Open().back()->SenderText(), QStringLiteral("1059"));
        QCOMPARE(frame_->SmsPopups().Open().front()->SenderText(), QString::number(1000 + folded));
        QVERIFY(more->List()->item(0)->text().startsWith(QString::number(1000 + folded - 1)));

        // A line of the list answers its message.
        MessageRecorder boxes;
        QListWidgetItem* oldest = more->List()->item(folded - 1);
        QVERIFY(oldest->text().startsWith(QStringLiteral("1000: message 1000")));
        // Item views take mouse input on their viewport, so the click lands there at the centre of
        // the oldest row.
        QTest::mouseClick(more->List()->viewport(), Qt::LeftButton, {},
                          more->List()->visualItemRect(oldest).center());
        QTRY_VERIFY(frame_->SmsComposer() && frame_->SmsComposer()->isVisible());
        QCOMPARE(frame_->SmsComposer()->Recipients(), QStringLiteral("1000"));
        // Answering from the list acknowledges the message to the device, as a popup's reply does;
        // 60 becomes 59.
        QVERIFY(!device_->WaitFor(QStringLiteral("sms-ack")).isEmpty());
        QTRY_COMPARE(Listed(), 59);
        QTRY_VERIFY(AllPlaced());

        // Closing the list closes what it holds, quietly; the rest stays.
        const int open = static_cast<int>(frame_->SmsPopups().Open().size());
        // The last tool button on the "more" popup is taken as its close button.
        QTest::mouseClick(frame_->SmsPopups().More()->findChildren<QToolButton*>().back(), Qt::LeftButton);
        QTRY_VERIFY(!frame_->SmsPopups().More());
        QTRY_COMPARE(Listed(), open);
        QTRY_VERIFY(AllPlaced());
        // After a 300 ms pause, a further 300 ms with no "sms-ack" shows that closing the list
        // told the device nothing.
        QTest::qWait(300);
        QVERIFY(device_->WaitFor(QStringLiteral("sms-ack"), 300).isEmpty());
    }
};

// QTEST_MAIN creates the application object and runs each private slot in turn, with init and
// cleanup around every test.
QTEST_MAIN(SmsPopupGuiTest)
#include "sms_popup_test.moc"
