// SMS through the simulated device: the composer with the contact picker, the requests on the
// wire byte for byte with their result lines, the incoming-SMS popup with its reply, and messages
// that must wait or must not be interpreted.

#include "app/language.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "link/wire.h"
#include "platform/message_box.h"
#include "sim/agent_messages.h"
#include "support/box_answerer.h"
#include "support/frame_session.h"
#include "support/temp_app_folder.h"
#include "support/while_running.h"
#include "tools/dlg_contacts.h"
#include "tools/dlg_send_sms.h"
#include "tools/pop_dlg_sms.h"
#include "tools/progress_thread_dlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Used both to start the simulated device and to connect the frame to it in Connect.
const QString kPassword = QStringLiteral("text me");

// Looks the key up in the loaded language, so the expected texts follow whatever language the
// frame uses.
QString T(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

// Same as above, but with the argument filled into the translated format string.
QString T(const char* key, const QString& argument)
{
    return theLanguage.GetStringFormat(QString::fromLatin1(key), argument);
}

// The summary box of a job: its heading, then one line per recipient.
QString Summary(const char* heading, const QStringList& lines)
{
    // Example: Summary("IDS_SENDSMS_SUMMARY", {"123 → x"}) gives the translated heading, a blank
    // line, then "123 → x". With several recipients, the lines are joined by single newlines.
    return T(heading) + QStringLiteral("\n\n") + lines.join(u'\n');
}

}  // namespace

// Each test starts from a fresh frame with the job pace set in init. A test brings up its own
// device through Connect, so device options can differ per test. Tests that need slower waits call
// SetPace again after connecting.
class SmsGuiTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress deviceAddress_ = TestLoopbackAddress(2);
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<DevSimProcess> device_;
    // Set by SendAndWatch's poll once a visible progress window has a preview. It stays true once
    // set.
    bool previewShown_ = false;

    // Options are passed to the device process, for example "--no-sms". The result is false if the
    // device did not start or the frame could not connect. device_ keeps whatever StartDevice
    // returned either way.
    bool Connect(const QStringList& options = {})
    {
        device_ = StartDevice(deviceAddress_, kPassword, options);
        return device_ && ConnectFrame(*frame_, *device_, deviceAddress_, kPassword);
    }

    // Returns null when the command left no visible composer, as when the device has no SMS
    // support.
    CDlgSendSMS* OpenComposer()
    {
        frame_->Commands().Execute(cmd::kSms);
        CDlgSendSMS* composer = frame_->SmsComposer();
        return composer && composer->isVisible() ? composer : nullptr;
    }

    // Sends what the composer holds, collecting the progress window's status lines.
    QStringList SendAndWatch(CDlgSendSMS* composer)
    {
        // Both live in shared pointers, so the polling lambda, which copies them, and this
        // function see the same list and flag.
        auto lines = std::make_shared<QStringList>();
        auto done = std::make_shared<bool>(false);
        WhileRunning([this, lines, done] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* progress = qobject_cast<CProgressThreadDlg*>(w);
                    progress && progress->isVisible()) {
                    previewShown_ = previewShown_ || !progress->Preview().isNull();
                    const QString status = progress->StatusText();
                    // Only changes of status are kept. A status that stays the same across many
                    // polls is recorded once, so "init, init, sending" becomes "init, sending".
                    if (!status.isEmpty() && (lines->isEmpty() || lines->back() != status))
                        lines->append(status);
                }
            }
            return *done;
        });
        // done is set only after the click returns, so the poll keeps collecting for as long as
        // the click runs.
        QTest::mouseClick(composer->SendButton(), Qt::LeftButton);
        *done = true;
        return *lines;
    }

private slots:
    void initTestCase() { PrepareFrameTests(pc_); }

    void init()
    {
        // Short steps and waits; the device answers within the first wait.
        SmsJobPace pace;
        pace.step = 2;
        pace.sendingPause = 0;
        pace.settleStep = 2;
        pace.firstWait = 3000;
        pace.secondWait = 200;
        pace.thirdWait = 200;
        pace.longWaitPer160 = 200;
        pace.resultHold = 200;
        CDlgSendSMS::SetPace(pace);
        // Clears the contact list held in DeviceState and marks it unloaded, so no test starts
        // with a list left by the one before.
        DeviceState.contacts.clear();
        DeviceState.contactsLoaded = false;
        frame_ = ShowFreshFrame();
    }

    void cleanup()
    {
        CloseFrame(frame_);
        device_.reset();
    }

    void pickTwoContactsAndSendToBoth()
    {
        QVERIFY(Connect());
        MessageRecorder boxes;
        CDlgSendSMS* composer = OpenComposer();
        QVERIFY(composer);
        // With no text yet, the counter shows zero characters in zero messages.
        QCOMPARE(composer->CounterText(), T("IDS_SENDSMS_CHAR") + ":" + T("IDS_SENDSMS_SMSNUM", " 0 / 0 "));

        // The picker asks the device, shows its placeholder, then the list; two rows go in.
        bool picked = false;
        int rowsSeen = 0;
        int typedRow = -1;
        WhileRunning([&] {
            // Returning false keeps polling until the modal picker is up and has finished waiting
            // for the device.
            auto* picker = qobject_cast<CDlgContacts*>(QApplication::activeModalWidget());
            if (!picker || picker->Waiting())
                return false;
            rowsSeen = picker->RowCount();
            // Typing the name selects the matching row. typedRow records it only if exactly one
            // row is selected; the test expects row 2.
            picker->TypeAhead()->setText(QString::fromUtf16(u"陈"));
            QItemSelectionModel* selection = picker->List()->selectionModel();
            typedRow = selection->selectedRows().size() == 1 ? selection->selectedRows().front().row() : -1;
            // Row 0 is added to the typed row's selection, so Add takes two contacts at once.
            selection->select(picker->List()->model()->index(0, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            picker->AddButton()->click();
            picked = true;
            picker->accept();
            return true;
        });
        // The lambda runs while the picker is modal inside this click, so the values it set are
        // ready when the click returns.
        composer->ToButton()->click();
        QVERIFY(picked);
        QCOMPARE(rowsSeen, 8);
        QCOMPARE(typedRow, 2);
        QVERIFY(!device_->WaitFor(QStringLiteral("request 1005 0")).isEmpty());
        // Each picked contact becomes "Name"<number>, joined by ';' with no spaces, row 0 first.
        const QString recipients =
            QString::fromUtf16(u"\"Anna Berger\"<+41795550100>;\"陈美\"<+8613800138000>");
        QCOMPARE(composer->Recipients(), recipients);
        QVERIFY(composer->isEnabled());

        const QString text = QStringLiteral("Dinner at 8? Bring {cake} €");
        composer->MessageEdit()->setPlainText(text);
        // The text has 27 characters. The 30 counted matches the GSM 7-bit rule that {, } and €
        // each take two units, which still fits in one message.
        QCOMPARE(composer->CounterText(), T("IDS_SENDSMS_CHAR") + ":" + T("IDS_SENDSMS_SMSNUM", " 30/ 1 "));
        const QStringList lines = SendAndWatch(composer);

        // The first field counts the recipients in the order they are listed, starting at 0.
        QVERIFY(!device_->WaitFor(DeviceSmsLine(0, "+41795550100", text)).isEmpty());
        QVERIFY(!device_->WaitFor(DeviceSmsLine(1, "+8613800138000", text)).isEmpty());
        // One "init", then a "sending" and a "finished" status for each recipient in turn, named
        // by the contact's name rather than the number.
        QCOMPARE(lines, QStringList({T("IDS_SENDSMS_INIT"), T("IDS_SENDSMS_SENDING", "Anna Berger"),
                                     T("IDS_SENDSMS_SENDING_FINISH", "Anna Berger"),
                                     T("IDS_SENDSMS_SENDING", QString::fromUtf16(u"陈美")),
                                     T("IDS_SENDSMS_SENDING_FINISH", QString::fromUtf16(u"陈美"))}));
        // A job that fully succeeds raises no box at all, not even a summary.
        QVERIFY(boxes.Requests().empty());
        QVERIFY(previewShown_);
        QVERIFY(!composer->isVisible());
        QVERIFY(composer->Recipients().isEmpty());
        QVERIFY(composer->Message().isEmpty());
        // The history puts the most recent recipient first, so the order is the reverse of the
        // recipients field.
        QCOMPARE(AppSettings.RecipientsHistory,
                 QString::fromUtf16(u"\"陈美\"<+8613800138000>;\"Anna Berger\"<+41795550100>"));
        // Two history entries plus the separator and the clearing item, as historyMenu shows.
        QCOMPARE(composer->HistoryMenu()->actions().size(), 4);
    }

    void wrongEntryKeepsBothTextsAndSendsNothing()
    {
        QVERIFY(Connect());
        MessageRecorder boxes;
        CDlgSendSMS* composer = OpenComposer();
        QVERIFY(composer);
        // "Bob" is neither a number nor in the "Name"<number> form. The refusal names it, and both
        // fields stay exactly as typed.
        composer->RecipientsEdit()->setText(QStringLiteral("+4477;Bob;555"));
        composer->MessageEdit()->setPlainText(QStringLiteral("hi"));
        QTest::mouseClick(composer->SendButton(), Qt::LeftButton);
        QCOMPARE(boxes.Texts(), QStringList{T("IDS_SENDSMS_ERROR_BADRECEIVER", "Bob")});
        QCOMPARE(composer->Recipients(), QStringLiteral("+4477;Bob;555"));
        QCOMPARE(composer->Message(), QStringLiteral("hi"));
        QVERIFY(composer->isVisible());
        // Nothing may reach the device in the 300 ms after a refused send.
        QTest::qWait(300);
        QVERIFY(!device_->Saw(QStringLiteral("request 1004")));

        // The device fails the message: nothing reached anybody, so the text stays for another try.
        device_->Control(QStringLiteral("sms-result 2"));
        QVERIFY(!device_->WaitFor(QStringLiteral("ok sms-result")).isEmpty());
        composer->RecipientsEdit()->setText(QStringLiteral("+4477"));
        boxes.Clear();
        const QStringList lines = SendAndWatch(composer);
        // The last status names the recipient that failed.
        QCOMPARE(lines.back(), T("IDS_SENDSMS_SENDING_FAIL", "+4477"));
        QCOMPARE(boxes.Texts(), QStringList{Summary("IDS_SENDSMS_SUMMARY", {"+4477 \u2192 " + T("IDS_SENDSMS_RESULT_FAILED")})});
        QCOMPARE(composer->Recipients(), QStringLiteral("+4477"));
        QCOMPARE(composer->Message(), QStringLiteral("hi"));

        // One window for the run: the message survives closing and opening again.
        composer->reject();
        QVERIFY(!composer->isVisible());
        QCOMPARE(OpenComposer(), composer);
        QCOMPARE(composer->Message(), QStringLiteral("hi"));
        QVERIFY(!composer->ReplyLayout());
    }

    // Cancel or the link's end while the device keeps the first of three recipients waiting: the
    // job ends at once, one summary says what became of each recipient, and the text and the
    // recipients stay for another try.
    void jobWaitingOnTheDeviceEndsAtOnce_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("heading");
        // Each row pairs how the job is stopped with the summary heading key that stop should
        // produce.
        QTest::newRow("cancel") << true << QStringLiteral("IDS_SENDSMS_CANCEL");
        QTest::newRow("link ends") << false << QStringLiteral("IDS_MSG_CONNECTION_LOST");
    }

    void jobWaitingOnTheDeviceEndsAtOnce()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, heading);
        QVERIFY(Connect());
        // The waits of the device's own pace: the result would be given up on only after a minute.
        SmsJobPace pace;
        pace.step = 2;
        pace.sendingPause = 0;
        CDlgSendSMS::SetPace(pace);
        device_->Control(QStringLiteral("sms-result none"));
        QVERIFY(!device_->WaitFor(QStringLiteral("ok sms-result")).isEmpty());
        MessageRecorder boxes;
        // Answers the question asked on cancel with Yes; the link-end row gets no question.
        boxes.Script(QMessageBox::Yes);
        CDlgSendSMS* composer = OpenComposer();
        QVERIFY(composer);
        composer->RecipientsEdit()->setText(QStringLiteral("111;\"Bo\"<222>;333"));
        composer->MessageEdit()->setPlainText(QStringLiteral("stop me"));

        QElapsedTimer clock;
        qint64 ended = -1;
        WhileRunning([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<CProgressThreadDlg*>(w);
                // Well into the wait for the first recipient's result.
                if (progress && progress->isVisible() && progress->Position() >= 32 && !clock.isValid()) {
                    // The clock starts half a second further into the wait, so the time measured
                    // covers only the stop itself.
                    QTest::qWait(500);
                    // ended stays -1 if the progress window never finishes, which fails the check
                    // below.
                    connect(progress, &QDialog::finished, this, [&] { ended = clock.elapsed(); });
                    clock.start();
                    if (cancel)
                        progress->CancelButton()->click();
                    else
                        device_->Control(QStringLiteral("data-close"));
                    // Returning true ends the poll after this single trigger.
                    return true;
                }
            }
            return false;
        });
        QTest::mouseClick(composer->SendButton(), Qt::LeftButton);
        qInfo("%s: the job ended %lld ms after it", QTest::currentDataTag(), ended);
        QVERIFY(ended >= 0 && ended < 1000);

        // The first recipient was sent but never confirmed; the other two were never sent. The
        // named one shows as "Bo <222>".
        const QString summary = Summary(heading.toLatin1().constData(),
                                        {"111 \u2192 " + T("IDS_SENDSMS_RESULT_NOTCONFIRMED"),
                                         "Bo <222> \u2192 " + T("IDS_SENDSMS_RESULT_NOTSENT"),
                                         "333 \u2192 " + T("IDS_SENDSMS_RESULT_NOTSENT")});
        // Cancel first asks whether to stop, then gives the summary; the link's end gives only the
        // summary.
        QCOMPARE(boxes.Texts(), cancel ? QStringList({T("IDS_SENDSMS_WHETHERCANCEL"), summary}) : QStringList{summary});
        // Only the first recipient's SMS reached the device; no second one arrives within 300 ms.
        QVERIFY(!device_->WaitFor(QStringLiteral("sms 0 111 stop me")).isEmpty());
        QVERIFY(device_->WaitFor(QStringLiteral("sms 1"), 300).isEmpty());
        QCOMPARE(composer->Message(), QStringLiteral("stop me"));
        QCOMPARE(composer->Recipients(), QStringLiteral("111;\"Bo\"<222>;333"));
        QVERIFY(composer->isVisible());
    }

    void oneOfThreeFailsAndIsNamed()
    {
        QVERIFY(Connect());
        device_->Control(QStringLiteral("sms-result 1,2,3,1 50"));
        QVERIFY(!device_->WaitFor(QStringLiteral("ok sms-result")).isEmpty());
        MessageRecorder boxes;
        CDlgSendSMS* composer = OpenComposer();
        QVERIFY(composer);
        composer->RecipientsEdit()->setText(QStringLiteral("\"Ann\"<111>;222;333;444"));
        composer->MessageEdit()->setPlainText(QStringLiteral("who got it?"));
        SendAndWatch(composer);
        QCOMPARE(boxes.Texts(),
                 QStringList{Summary("IDS_SENDSMS_SUMMARY",
                                     {"Ann <111> \u2192 " + T("IDS_SENDSMS_RESULT_SENT"),
                                      "222 \u2192 " + T("IDS_SENDSMS_RESULT_FAILED"),
                                      "333 \u2192 " + T("IDS_SENDSMS_RESULT_FAILED") + " (" +
                                          T("IDS_SENDSMS_SENDING_INITFAIL") + ")",
                                      "444 \u2192 " + T("IDS_SENDSMS_RESULT_SENT")})});
        // Those who did not get it stay, and so does the text; the history has all four.
        QCOMPARE(composer->Recipients(), QStringLiteral("222;333"));
        QCOMPARE(composer->Message(), QStringLiteral("who got it?"));
        QVERIFY(composer->isVisible());
        // Four history entries (all four recipients, even the ones that failed) plus the separator
        // and the clearing item.
        QCOMPARE(composer->HistoryMenu()->actions().size(), 6);
    }

    void silentDeviceIsNamedInTheSummary()
    {
        // The real box, after the job: the time-out is said once, for the recipient it concerns.
        QVERIFY(Connect());
        device_->Control(QStringLiteral("sms-result none"));
        QVERIFY(!device_->WaitFor(QStringLiteral("ok sms-result")).isEmpty());
        CDlgSendSMS::SetPace({2, 0, 2, 100, 100, 100, 100, 0});
        CDlgSendSMS* composer = OpenComposer();
        QVERIFY(composer);
        composer->RecipientsEdit()->setText(QStringLiteral("123"));
        composer->MessageEdit()->setPlainText(QStringLiteral("anyone?"));
        // Created before the click, so it can answer the real box that appears once the job has
        // ended.
        BoxAnswerer boxes;
        QTest::mouseClick(composer->SendButton(), Qt::LeftButton);
        // The summary comes only after the job's waits run out, so the check retries.
        QTRY_COMPARE(boxes.texts,
                     QStringList{Summary("IDS_SENDSMS_SUMMARY", {"123 \u2192 " + T("IDS_SENDSMS_RESULT_NOTCONFIRMED") +
                                                                    " (" + T("IDS_SENDSMS_SENDING_TIMEOUT") + ")"})});
        // A time-out counts as not confirmed, so both fields keep their contents for another try.
        QCOMPARE(composer->Message(), QStringLiteral("anyone?"));
        QCOMPARE(composer->Recipients(), QStringLiteral("123"));
    }

    void incomingSmsPopsUpAndIsAnswered()
    {
        QVERIFY(Connect());
        MessageRecorder boxes;
        device_->Control(QStringLiteral("sms-arrive +41791234567 <b>Late</b>, sorry"));
        // Its second and third words come back unchanged in the acknowledgement checked after the
        // reply.
        const QString arrived = device_->WaitFor(QStringLiteral("sms-arrived"));
        QVERIFY(!arrived.isEmpty());
        QTRY_COMPARE(frame_->SmsPopups().Open().size(), 1);
        CPopDlgSms* popup = frame_->SmsPopups().Open().front();
        QCOMPARE(popup->SenderText(), QStringLiteral("+41791234567"));
        QCOMPARE(popup->MessageText(), QStringLiteral("<b>Late</b>, sorry"));
        // Plain text, so the markup shows literally instead of being rendered.
        QCOMPARE(popup->MessageLabel()->textFormat(), Qt::PlainText);

        // The composer holds a message being written; the reply keeps it.
        CDlgSendSMS* composer = OpenComposer();
        QVERIFY(composer);
        composer->MessageEdit()->setPlainText(QStringLiteral("On my way"));
        composer->RecipientsEdit()->setText(QStringLiteral("999"));
        // The reply keeps the message being written, replaces the recipients with the sender
        // (dropping "999") and closes the popup.
        QTest::mouseClick(popup->MessageLabel(), Qt::LeftButton);
        QTRY_VERIFY(frame_->SmsPopups().Open().isEmpty());
        QVERIFY(composer->isVisible());
        QVERIFY(composer->ReplyLayout());
        QCOMPARE(composer->Quoted(), QStringLiteral("<b>Late</b>, sorry"));
        QCOMPARE(composer->Recipients(), QStringLiteral("+41791234567"));
        QCOMPARE(composer->Message(), QStringLiteral("On my way"));
        const QStringList time = arrived.split(u' ');
        QVERIFY(!device_->WaitFor(QStringLiteral("sms-ack %1 %2 1").arg(time[1], time[2])).isEmpty());

        // The reply goes to the sender with the composer's own text, and no box is raised.
        SendAndWatch(composer);
        QVERIFY(!device_->WaitFor(DeviceSmsLine(0, "+41791234567", "On my way")).isEmpty());
        QVERIFY(boxes.Requests().empty());
    }

    void popupsStackWaitAndCloseQuietly()
    {
        QVERIFY(Connect());
        // A modal window is open: the messages wait for it to go.
        QDialog modal(frame_.get());
        modal.setModal(true);
        modal.show();
        device_->Control(QStringLiteral("sms-arrive 111 first"));
        device_->Control(QStringLiteral("sms-arrive 222 second"));
        QVERIFY(!device_->WaitFor(QStringLiteral("sms-arrived")).isEmpty());
        QVERIFY(!device_->WaitFor(QStringLiteral("sms-arrived")).isEmpty());
        QTRY_COMPARE(frame_->SmsPopups().Waiting(), std::size_t{2});
        // 700 ms later, still nothing has been shown.
        QTest::qWait(700);
        QVERIFY(frame_->SmsPopups().Open().isEmpty());
        modal.hide();
        QTRY_COMPARE(frame_->SmsPopups().Open().size(), 2);
        const QList<CPopDlgSms*> open = frame_->SmsPopups().Open();
        QCOMPARE(open[0]->SenderText(), QStringLiteral("111"));
        QCOMPARE(open[1]->SenderText(), QStringLiteral("222"));
        // The popup carries the receive time from the arrival, which is not zero in both halves.
        QVERIFY(open[0]->Sms().receiveTime[0] != 0 || open[0]->Sms().receiveTime[1] != 0);
        // Newer popups stack above older ones: the second popup's bottom edge is at or above the
        // top of the first.
        QTRY_VERIFY(open[1]->y() + open[1]->height() <= open[0]->y());
        QCOMPARE(open[0]->MenuButton()->menu()->actions().size(), 2);

        // Minimised, the next one waits too.
        frame_->showMinimized();
        device_->Control(QStringLiteral("sms-arrive 333 third"));
        QVERIFY(!device_->WaitFor(QStringLiteral("sms-arrived")).isEmpty());
        QTRY_COMPARE(frame_->SmsPopups().Waiting(), std::size_t{1});
        frame_->showNormal();
        QTRY_COMPARE(frame_->SmsPopups().Open().size(), 3);

        // Closing tells the device nothing, and the others move down into the gap.
        const int bottom = open[0]->geometry().bottom();
        open[0]->CloseButton()->click();
        QTRY_COMPARE(frame_->SmsPopups().Open().size(), 2);
        QTRY_COMPARE(frame_->SmsPopups().Open().front()->geometry().bottom(), bottom);
        QCOMPARE(frame_->SmsPopups().Open().front()->SenderText(), QStringLiteral("222"));
        // Closing with the close button sends no acknowledgement.
        QTest::qWait(300);
        QVERIFY(!device_->Saw(QStringLiteral("sms-ack")));
    }

    void strangersTextIsShownAsPlainText()
    {
        QVERIFY(Connect());
        // These two values come back as the first two numbers in the acknowledgement.
        const uint32_t time[2] = {7, 9};
        const QString text = QStringLiteral("line 1\r\nline 2\x1b[2J<img src=x>\x07") + QString(32000, u'z');
        const QByteArray message =
            agent::SmsArrivedMessage(0, time, QStringLiteral("<a href=x>bank</a>\x01"), text);
        // The message is built here and sent as raw hex, so the device passes on exactly these
        // bytes.
        device_->Control(QStringLiteral("raw ") + QString::fromLatin1(message.toHex()));
        QTRY_COMPARE(frame_->SmsPopups().Open().size(), 1);
        CPopDlgSms* popup = frame_->SmsPopups().Open().front();
        // The control character becomes a space; the link markup stays as text.
        QCOMPARE(popup->SenderText(), QStringLiteral("<a href=x>bank</a> "));
        QVERIFY(popup->MessageText().startsWith(QStringLiteral("line 1\nline 2 [2J<img src=x> zzz")));
        // The 32 000 z's are cut for display, so both the text and the window stay under 600.
        QVERIFY(popup->MessageText().size() < 600);
        QVERIFY(popup->height() < 600);
        // The reply quotes all of it.
        QTest::mouseClick(popup->MessageLabel(), Qt::LeftButton);
        QTRY_VERIFY(frame_->SmsComposer() && frame_->SmsComposer()->isVisible());
        // Only CR LF is rewritten in the quote; the rest of the text, all 32 000 z's included, is
        // kept.
        QCOMPARE(frame_->SmsComposer()->Quoted(),
                 QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QVERIFY(!device_->WaitFor(QStringLiteral("sms-ack 7 9 1")).isEmpty());
    }

    void tenThousandContacts()
    {
        QVERIFY(Connect());
        device_->Control(QStringLiteral("contacts 10000"));
        QVERIFY(!device_->WaitFor(QStringLiteral("ok contacts")).isEmpty());
        CDlgSendSMS* composer = OpenComposer();
        QVERIFY(composer);
        int rows = 0;
        QString longName;
        QString picked;
        WhileRunning([&] {
            auto* picker = qobject_cast<CDlgContacts*>(QApplication::activeModalWidget());
            if (!picker || picker->Waiting())
                return false;
            rows = picker->RowCount();
            // Row 10, column 1 holds the long name in full in the model.
            longName = picker->List()->model()->index(10, 1).data().toString();
            picker->TypeAhead()->setText(QString::fromUtf16(u"Σοφία Μαρίνου 9"));
            const QModelIndexList selected = picker->List()->selectionModel()->selectedRows();
            // Goes on only if typing the name left exactly one row selected.
            if (selected.size() == 1) {
                picker->AddButton()->click();
                // To-> adds the contacts with a number and names those it leaves out; a double
                // click on one without says so.
                QItemSelectionModel* selection = picker->List()->selectionModel();
                selection->clearSelection();
                // Of these three rows, two have no number and are named together in the first box;
                // the one with a number is added.
                for (int row : {7, 17, 18}) {
                    selection->select(picker->List()->model()->index(row, 1),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
                picker->AddButton()->click();
                // A double click on a row without a number raises the second box.
                emit picker->List()->doubleClicked(picker->List()->model()->index(7, 1));
            }
            // Read before accept, while the picker still holds its recipient list.
            picked = picker->Recipients();
            picker->accept();
            return true;
        });
        MessageRecorder boxes;
        composer->ToButton()->click();
        QCOMPARE(rows, 10000);
        QCOMPARE(longName, QStringLiteral("Maximiliane Wilhelmine von Hohenberg"));
        QCOMPARE(picked, QString::fromUtf16(u"\"Σοφία Μαρίνου 9\"<+41795550092>;\"Emma Laurent 2\"<+41795550017>"));
        // Both boxes appear, in order: first the list of skipped names, then the double click's
        // message.
        QCOMPARE(boxes.Texts(),
                 QStringList({T("IDS_CONTACT_SKIPPED_NONUMBER", "Pablo Ruiz\nPablo Ruiz 2"),
                              T("IDS_CONTACT_NONENUMBER")}));
    }

    void historyMenu()
    {
        // A name with '&' checks how the menu shows it; two entries give four actions with the
        // separator and the clearing item.
        AppSettings.RecipientsHistory = QStringLiteral("\"Tom & Jerry\"<111>;222");
        CDlgSendSMS composer;
        QMenu* menu = composer.HistoryMenu();
        QCOMPARE(menu->actions().size(), 4);
        // In menu text '&' marks a mnemonic, so it is doubled to show as a literal ampersand.
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("\"Tom && Jerry\"<111>"));
        composer.RecipientsEdit()->setText(QStringLiteral("333"));
        // Each entry is appended after what the field holds, joined by ';'.
        menu->actions()[0]->trigger();
        menu->actions()[1]->trigger();
        QCOMPARE(composer.Recipients(), QStringLiteral("333;\"Tom & Jerry\"<111>;222"));

        // Clearing empties the menu down to the separator and its own item; the setting changes
        // only when the window closes.
        menu->actions().back()->trigger();
        QCOMPARE(menu->actions().size(), 2);
        QVERIFY(menu->actions()[0]->isSeparator());
        // Clearing empties only the menu for now.
        QCOMPARE(AppSettings.RecipientsHistory, QStringLiteral("\"Tom & Jerry\"<111>;222"));
        composer.show();
        composer.close();
        QVERIFY(!composer.isVisible());
        // Once the window closes, the cleared history is stored as "none".
        QCOMPARE(AppSettings.RecipientsHistory, QStringLiteral("none"));
    }

    void deviceWithoutSms()
    {
        QVERIFY(Connect({QStringLiteral("--no-sms")}));
        MessageRecorder boxes;
        frame_->Commands().Execute(cmd::kSms);
        // The refusal comes as a box, and no composer is created.
        QCOMPARE(boxes.Texts(), QStringList{T("IDS_SENDSMS_NOSUPPORT")});
        QVERIFY(!frame_->SmsComposer());
    }

    void replyOnADeviceWithoutSmsSaysSo()
    {
        // The real box, shown from the UI queue after the click has been delivered; the message
        // still counts as taken up.
        QVERIFY(Connect({QStringLiteral("--no-sms")}));
        device_->Control(QStringLiteral("sms-arrive 123 hello"));
        // The arrival line must have three words; the last two are echoed back in the
        // acknowledgement.
        const QStringList time = device_->WaitFor(QStringLiteral("sms-arrived")).split(u' ');
        QCOMPARE(time.size(), 3);
        QTRY_COMPARE(frame_->SmsPopups().Open().size(), 1);
        BoxAnswerer boxes;
        QTest::mouseClick(frame_->SmsPopups().Open().front()->MessageLabel(), Qt::LeftButton);
        QTRY_COMPARE(boxes.texts, QStringList{T("IDS_SENDSMS_NOSUPPORT")});
        // Even without SMS support, the message is acknowledged as taken up, and its popup closes.
        QVERIFY(!device_->WaitFor(QStringLiteral("sms-ack %1 %2 1").arg(time[1], time[2])).isEmpty());
        QTRY_VERIFY(frame_->SmsPopups().Open().isEmpty());
        QVERIFY(!frame_->SmsComposer());
    }
};

// Creates the application object and runs each private slot, with init and cleanup around every
// test.
QTEST_MAIN(SmsGuiTest)
#include "sms_test.moc"
