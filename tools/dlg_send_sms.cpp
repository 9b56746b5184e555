/*
 * The SMS composer builds its widgets once in the constructor and is afterwards only shown and
 * hidden. ShowNew and ShowReply both end in Present, which shows or hides the quoted pane. Send
 * plans a job from the two fields and refuses with a message box when the plan says so; otherwise
 * it runs the job through RunJob beside the progress window and merges the job's recipients into
 * the history. The history is read from the settings at construction, trimmed, rebuilt into the
 * menu after each change, and written back by SaveHistory, which both reject and a partial send
 * call.
 */
#include "tools/dlg_send_sms.h"

#include "app/language.h"
#include "app/profile.h"
#include "app/settings.h"
#include "platform/message_box.h"
#include "platform/tab_order.h"
#include "tools/dlg_contacts.h"
#include "tools/progress_thread_dlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Command ids of the history menu: the clear item, then one per entry.
constexpr int kClearHistoryId = 59400;
// Each menu action carries its id as data, and the triggered handler maps id minus kFirstHistoryId
// to an index into history_. For example, entry 0 is 59401 and entry 3 is 59404; the clear item
// sits just below, so it never falls in that range.
constexpr int kFirstHistoryId = 59401;

// The key is given as Latin-1 text and looked up in the current language.
QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

// Read and written on the user-interface thread only.
SmsJobPace& Pace()
{
    // A function-local static, so SetPace and every RunJob call share one instance, made on first
    // use.
    static SmsJobPace pace;
    return pace;
}

// The progress window's picture, with white as the transparent colour; null when the file is
// missing.
QImage SendingPicture()
{
    // A relative file under the application folder; a failed load leaves the image null, and the
    // null image goes back unchanged.
    QImage picture(AppFolder() + QStringLiteral("Config/sendmsg.bmp"));
    if (picture.isNull())
        return {};
    // ARGB32 makes each pixel one QRgb with an alpha byte, so the loop can clear it by writing 0.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // The mask ignores alpha, so only pure white (all three channels 255) becomes fully
            // transparent; a near-white pixel such as 254,255,255 stays.
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
        }
    }
    return picture;
}

}  // namespace

void CDlgSendSMS::SetPace(const SmsJobPace& value)
{
    // Replaces the shared pace; jobs started later copy the new value in RunJob.
    Pace() = value;
}

CDlgSendSMS::CDlgSendSMS(QWidget* parent)
    : QDialog(parent, Qt::Tool),
      to_(new QPushButton(Text("IDS_SENDSMS_BTN_RECEIVER"), this)),
      recipients_(new QLineEdit(this)),
      historyButton_(new QPushButton(Text("IDS_SENDSMS_BTN_HISTORY"), this)),
      historyMenu_(new QMenu(this)),
      send_(new QPushButton(Text("IDS_SENDSMS_BTN_SEND"), this)),
      message_(new QPlainTextEdit(this)),
      quoted_(new QPlainTextEdit(this)),
      counter_(new QLabel(this))
{
    setWindowTitle(Text("IDS_SENDSMS_TITLE"));
    // Modeless, so the main window stays usable while a message is written.
    setModal(false);
    historyButton_->setMenu(historyMenu_);
    auto* clearRecipients = new QPushButton(Text("IDS_SENDSMS_BTN_CLEARRECIPIENTS"), this);
    auto* clearMessage = new QPushButton(Text("IDS_SENDSMS_BTN_CLEARMSG"), this);
    auto* cancel = new QPushButton(Text("IDS_SENDSMS_BTN_CANCEL"), this);
    auto* info = new QLabel(Text("IDS_SENDSMS_INFO"), this);
    info->setWordWrap(true);
    quoted_->setReadOnly(true);
    // The received text can be neither edited nor focused, and it stays hidden until Present shows
    // it for a reply.
    quoted_->setEnabled(false);
    quoted_->hide();
    message_->setMinimumSize(320, 160);
    send_->setDefault(false);
    // Send is neither default nor auto-default, so Send is never pressed as the dialog's default
    // button.
    send_->setAutoDefault(false);

    // The message area: the message alone, or the message over the quoted text (six to four).
    auto* area = new QFrame(this);
    area->setFrameShape(QFrame::StyledPanel);
    auto* texts = new QVBoxLayout(area);
    texts->setContentsMargins(1, 1, 1, 1);
    texts->setSpacing(1);
    texts->addWidget(message_, 6);
    texts->addWidget(quoted_, 4);

    auto* grid = new QGridLayout(this);
    grid->addWidget(to_, 0, 0);
    grid->addWidget(recipients_, 0, 1);
    grid->addWidget(historyButton_, 0, 2);
    grid->addWidget(area, 1, 0, 1, 3);
    grid->addWidget(counter_, 2, 0, 1, 3);
    grid->addWidget(info, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clearRecipients);
    buttons->addWidget(clearMessage);
    buttons->addStretch(1);
    buttons->addWidget(send_);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    // Tab leaves the message (a text message has no use for tab characters).
    message_->setTabChangesFocus(true);
    SetTabOrder({to_, recipients_, historyButton_, message_, quoted_, clearRecipients, clearMessage, send_, cancel});

    connect(to_, &QPushButton::clicked, this, &CDlgSendSMS::PickContacts);
    connect(clearRecipients, &QPushButton::clicked, recipients_, &QLineEdit::clear);
    connect(clearMessage, &QPushButton::clicked, message_, &QPlainTextEdit::clear);
    connect(send_, &QPushButton::clicked, this, &CDlgSendSMS::Send);
    connect(cancel, &QPushButton::clicked, this, &CDlgSendSMS::reject);
    connect(message_, &QPlainTextEdit::textChanged, this, &CDlgSendSMS::UpdateCounter);
    connect(historyMenu_, &QMenu::triggered, this, [this](QAction* action) {
        const int id = action->data().toInt();
        if (id == kClearHistoryId) {
            history_ = {};
            RebuildHistoryMenu();
        } else if (const qsizetype i = id - kFirstHistoryId; i >= 0 && i < history_.size()) {
            // The chosen entry is added to what is already typed instead of replacing it.
            recipients_->setText(
                AppendRecipient(recipients_->text(), RecipientEntry(history_.names[i], history_.numbers[i])));
        }
    });

    // Only the parsed list is kept; names and numbers are removed from the end in step, so they
    // stay paired by index and at most kHistorySize remain.
    history_ = ParseRecipients(AppSettings.RecipientsHistory).list;
    while (history_.size() > kHistorySize) {
        history_.numbers.removeLast();
        history_.names.removeLast();
    }
    RebuildHistoryMenu();
    // Fills the counter before anything is typed.
    UpdateCounter();
}

CDlgSendSMS::~CDlgSendSMS() = default;

void CDlgSendSMS::ShowNew()
{
    quoted_->clear();
    recipients_->clear();
    Present(false);
}

void CDlgSendSMS::ShowReply(const QString& quoted, const QString& sender)
{
    quoted_->setPlainText(quoted);
    recipients_->setText(sender);
    Present(true);
}

void CDlgSendSMS::Present(bool reply)
{
    // reply_ records the layout for ReplyLayout; raise and activateWindow bring forward a window
    // that is already shown.
    reply_ = reply;
    quoted_->setVisible(reply);
    show();
    raise();
    activateWindow();
    message_->setFocus();
}

QString CDlgSendSMS::Recipients() const
{
    return recipients_->text();
}

QString CDlgSendSMS::Message() const
{
    return message_->toPlainText();
}

QString CDlgSendSMS::Quoted() const
{
    return quoted_->toPlainText();
}

QString CDlgSendSMS::CounterText() const
{
    return counter_->text();
}

void CDlgSendSMS::UpdateCounter()
{
    counter_->setText(SmsCountLabel(CountSms(message_->toPlainText())));
}

void CDlgSendSMS::RebuildHistoryMenu()
{
    // The menu is rebuilt from scratch, so each id always matches the current index into history_.
    historyMenu_->clear();
    // At most kHistorySize entries are shown, even if history_ has grown past that.
    for (qsizetype i = 0; i < std::min<qsizetype>(history_.size(), kHistorySize); ++i) {
        // "&" in a name is a character here, not a shortcut mark.
        QString label = RecipientEntry(history_.names[i], history_.numbers[i]);
        // Doubling keeps a literal ampersand: "A & B" becomes "A && B", which the menu shows as "A
        // & B". replace changes label in place.
        QAction* item = historyMenu_->addAction(label.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(kFirstHistoryId + static_cast<int>(i));
    }
    historyMenu_->addSeparator();
    historyMenu_->addAction(Text("IDS_SENDSMS_CLEAR_HISTORY"))->setData(kClearHistoryId);
}

void CDlgSendSMS::PickContacts()
{
    // The composer is disabled while the contacts picker runs, so nothing is sent or edited
    // meanwhile; the field is written back only when Pick returns true.
    setEnabled(false);
    QString recipients = recipients_->text();
    if (CDlgContacts::Pick(recipients, nullptr))
        recipients_->setText(recipients);
    setEnabled(true);
    // The composer is brought forward again after the picker has closed.
    raise();
    activateWindow();
}

void CDlgSendSMS::Send()
{
    // The plan carries either a refusal text or the job; badNumber picks an error box over an
    // information box.
    const SmsSendPlan plan = PlanSmsSend(recipients_->text(), message_->toPlainText());
    if (!plan.refusal.isEmpty()) {
        // Both texts stay for the correction.
        if (plan.badNumber) {
            ShowError(this, plan.refusal);
        } else {
            ShowInfo(this, plan.refusal);
        }
        return;
    }
    const RecipientList& job = plan.job;
    const SmsJobResult result = RunJob(job, this);

    // The history takes every recipient of the job, whether or not the message reached them.
    MergeIntoHistory(history_, job);
    RebuildHistoryMenu();
    // Only a completed job with every message sent empties the fields and hides the window through
    // reject, which also saves the history.
    if (result.end == SmsJobEnd::Completed && result.AllSent()) {
        recipients_->clear();
        message_->clear();
        UpdateCounter();
        reject();
        return;
    }
    // Whoever did not get the message stays in the field, with the text, for another try.
    recipients_->setText(UnsentRecipients(job, result));
    // The window stays open on this path, so the history is saved here rather than by reject.
    SaveHistory();
    MessageRequest summary;
    summary.owner = this;
    summary.caption = windowTitle();
    summary.icon = QMessageBox::Warning;
    summary.text = SmsJobSummary(job, result);
    ShowMessage(summary);
}

SmsJobResult CDlgSendSMS::RunJob(const RecipientList& job, QWidget* owner)
{
    SmsJobHooks hooks;
    // The picture and the pace are read anew for each job; a missing picture file gives a null
    // picture.
    hooks.picture = SendingPicture();
    hooks.pace = Pace();
    SmsJobResult result;
    // The worker fills result through a reference and ignores its item-list argument; the flags
    // make the job cancellable after a confirmation question.
    RunProgressThread([&job, &hooks, &result](const QStringList&, ProgressReporter& progress) {
        result = RunSmsJob(job, progress, hooks);
    },
                      Text("IDS_SENDSMS_PROGRESS_TITLE"), {}, kProgressCancellable | kProgressAskBeforeCancel,
                      Text("IDS_SENDSMS_WHETHERCANCEL"), owner);
    return result;
}

void CDlgSendSMS::SaveHistory()
{
    AppSettings.RecipientsHistory = JoinHistory(history_);
    // The joined history goes into the settings, which are then written out.
    SaveSettings();
}

void CDlgSendSMS::reject()
{
    // Every hide saves the history, so entries added by a send survive the end of the run.
    SaveHistory();
    hide();
}

void CDlgSendSMS::closeEvent(QCloseEvent* event)
{
    // The close is ignored so the window is never destroyed, and it takes the same path as Cancel.
    event->ignore();
    reject();
}
