/*
 * Shows incoming text messages as small frameless popups stacked from the bottom right corner of
 * the screen, as desktop notifications, or both, depending on the stored alert mode. CSmsPopups
 * gives each message a serial in Add, and that serial ties the message's popup to its
 * notification: closing a popup withdraws its notification, and a notification the user dismissed
 * or answered closes its popup. Queued messages become CPopDlgSms windows only while the frame can
 * show them, retried on a timer. Restack places the open popups in columns and folds the oldest
 * into a CSmsMorePopup list when they do not fit. Past a limit, notifications are likewise folded
 * into one "more" notification.
 */
#include "tools/pop_dlg_sms.h"

#include "app/alert_settings.h"
#include "app/language.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "platform/desktop_notifier.h"
#include "platform/ui_queue.h"
#include "tools/contact_list.h"
#include "tools/sms_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Pixels between popups, and between the stack and the edges of the screen's area.
constexpr int kGap = 6;
// Lines the "more messages" list shows before it scrolls.
constexpr int kMoreRows = 5;
// How often ShowWaiting tries again while CanShow() says no.
constexpr int kRetryMs = 500;
constexpr int kSlideMs = 300;
// A sliding popup starts this many pixels right of its place, moving there over kSlideMs.
constexpr int kSlideDistance = 40;
// Lengths handed to ShownSmsText for the sender and the message text.
constexpr qsizetype kShownSender = 64;
constexpr qsizetype kShownText = 480;
// Lines of the "more" notification, newest first, each of a message's start.
constexpr qsizetype kMoreNoticeLines = 5;
constexpr qsizetype kMoreNoticeLine = 80;
// The frame's reset commands.
constexpr int kSoftResetId = 58105;
constexpr int kHardResetId = 58106;

// Keys of the notification's buttons; OnNoticeAction compares the invoked key against them.
const QString kReplyAction = QStringLiteral("reply");
const QString kDismissAction = QStringLiteral("dismiss");

QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

// The sender as the user knows it: the contact's name when the device's contacts have the number.
QString SenderShown(const QString& sender)
{
    // Until the contacts are loaded, the number is shown as it came.
    const QString name =
        DeviceState.contactsLoaded ? ContactNameOf(sender, ContactRows(DeviceState.contacts)) : sender;
    // Newlines become spaces so the sender stays on one line.
    return ShownSmsText(name, kShownSender).replace(u'\n', u' ');
}

// Opens the composer with the reply and tells the device the message was taken up.
void Answer(const SmsPopupHooks& hooks, const IncomingSms& sms)
{
    // The reply hook is optional; the acknowledgement goes out either way, with the message's two
    // receive time words.
    if (hooks.reply)
        hooks.reply(sms.text, sms.sender);
    SendSmsAck(sms.receiveTime[0], sms.receiveTime[1]);
}

}  // namespace

// Parentless, so CSmsPopups deletes what is left in its destructor; WA_DeleteOnClose makes a close
// also delete the window, which is why holders keep QPointers. WA_ShowWithoutActivating keeps the
// user's current window focused.
CDesktopAlert::CDesktopAlert() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedWidth(kWidth);
}

// The caption row: the program icon, then the title (or a stretch when there is none), then the
// buttons. The last button always becomes the close button.
QHBoxLayout* CDesktopAlert::Caption(QWidget* title, const QList<QToolButton*>& buttons)
{
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(16, 16));
    auto* caption = new QHBoxLayout;
    caption->setContentsMargins(0, 0, 0, 0);
    caption->addWidget(icon);
    if (title)
        caption->addWidget(title, 1);
    else
        caption->addStretch(1);
    for (QToolButton* button : buttons) {
        button->setAutoRaise(true);
        caption->addWidget(button);
    }
    if (!buttons.isEmpty()) {
        QToolButton* close = buttons.back();
        close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        // Closing goes through closeEvent, so a click here also emits closed().
        connect(close, &QToolButton::clicked, this, &QWidget::close);
    }
    return caption;
}

void CDesktopAlert::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // One pixel smaller so that drawRect's outline falls inside the widget; the 3-pixel highlight
    // strip is drawn inside that border.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, palette().color(QPalette::Base));
    fill.setColorAt(1, palette().color(QPalette::AlternateBase));
    p.fillRect(r, fill);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r);
    p.fillRect(QRect(1, 1, width() - 2, 3), palette().color(QPalette::Highlight));
}

void CDesktopAlert::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Emitted after the base handler accepted the close; listeners run before the deferred
    // deletion that WA_DeleteOnClose brings.
    emit closed();
}

CPopDlgSms::CPopDlgSms(const IncomingSms& sms, const SmsPopupHooks& hooks, QWidget* owner)
    : sms_(sms),
      shownText_(ShownSmsText(sms.text, kShownText)),
      hooks_(hooks),
      owner_(owner),
      sender_(new QLabel(this)),
      text_(new QLabel(this)),
      menuButton_(new QToolButton(this)),
      closeButton_(new QToolButton(this))
{
    // The menu sends the frame's soft and hard reset commands; with no command hook its actions do
    // nothing.
    auto* menu = new QMenu(this);
    menu->addAction(Text("IDS_PANEL_SYSTEM_RESET_SOFT"), this, [this] {
        if (hooks_.command)
            hooks_.command(kSoftResetId);
    });
    menu->addAction(Text("IDS_PANEL_SYSTEM_RESET_HARD"), this, [this] {
        if (hooks_.command)
            hooks_.command(kHardResetId);
    });
    menuButton_->setMenu(menu);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setArrowType(Qt::DownArrow);

    // Whatever a stranger sent is shown as plain text, never interpreted, and within the width:
    // the lines are broken here, not by the label.
    for (QLabel* label : {sender_, text_}) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        label->setFixedWidth(kTextWidth);
    }
    QFont bold = sender_->font();
    bold.setWeight(QFont::Bold);
    sender_->setFont(bold);
    // Elided with the bold font's metrics, since that is the font it is drawn in.
    sender_->setText(QFontMetrics(bold).elidedText(SenderShown(sms_.sender), Qt::ElideRight, kTextWidth));
    // WrapSmsText breaks the trimmed text into lines that fit kTextWidth, at most kMaxLines of
    // them.
    text_->setText(WrapSmsText(shownText_, text_->font(), kTextWidth, kMaxLines).join(u'\n'));
    text_->setCursor(Qt::PointingHandCursor);
    text_->setForegroundRole(QPalette::Link);
    // The filter gives the text its link behaviour: underline on hover, reply on click.
    text_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 10);
    // No title, so a stretch pushes the menu button and the close button (the last one) to the
    // right.
    layout->addLayout(Caption(nullptr, {menuButton_, closeButton_}));
    layout->addWidget(sender_);
    layout->addWidget(text_);
}

QString CPopDlgSms::SenderText() const
{
    return sender_->text();
}

void CPopDlgSms::Reply()
{
    // Without an owner the click does nothing at all: no composer, no acknowledgement, and the
    // popup stays open.
    if (!owner_)
        return;
    Answer(hooks_, sms_);
    // The close emits closed(), on which CSmsPopups withdraws the message's notification and
    // restacks.
    close();
}

bool CPopDlgSms::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == text_) {
        // Underlined only while the mouse is over it, like a link.
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            QFont font = text_->font();
            font.setUnderline(event->type() == QEvent::Enter);
            text_->setFont(font);
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                   text_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            // After the click has been delivered: the window goes away in Reply(), which may also
            // show a box.
            QueueToUi(this, [this] { Reply(); });
            // The release is consumed, so the label does not handle it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

CSmsMorePopup::CSmsMorePopup() : title_(new QLabel(this)), list_(new QListWidget(this))
{
    QFont bold = title_->font();
    bold.setWeight(QFont::Bold);
    title_->setFont(bold);
    list_->setFixedWidth(kTextWidth);
    // Exactly kMoreRows text lines, plus the frame on both sides and a small margin.
    list_->setFixedHeight(list_->fontMetrics().height() * kMoreRows + 2 * list_->frameWidth() + 4);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setWordWrap(false);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setCursor(Qt::PointingHandCursor);
    // A click answers that message, as a click on its own popup would.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // value() gives a null pointer for a row out of range, and the QPointer is null once that
        // popup is gone, so stale rows are ignored.
        const QPointer<CPopDlgSms> popup = folded_.value(list_->row(item));
        if (popup)
            QueueToUi(popup, [popup] { popup->Reply(); });
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 10);
    // The one button becomes the close button; the title takes the stretch.
    layout->addLayout(Caption(title_, {new QToolButton(this)}));
    layout->addWidget(list_);
}

void CSmsMorePopup::SetMessages(const QList<CPopDlgSms*>& folded)
{
    // folded_ is filled in the same order as the rows, so a row index finds its popup. For folded
    // [A, B, C] (oldest first), both rows and folded_ read C, B, A.
    folded_.clear();
    list_->clear();
    // The newest of them first, right under the title.
    for (auto it = folded.crbegin(); it != folded.crend(); ++it) {
        folded_.append(*it);
        const QString line = SenderShown((*it)->Sms().sender) + QStringLiteral(": ") + (*it)->MessageText();
        list_->addItem(ShownSmsText(line, kShownText).replace(u'\n', u' '));
    }
    title_->setText(theLanguage.GetStringFormat(QStringLiteral("IDS_SMSPOPUP_MORE"), QString::number(folded.size())));
}

QString CSmsMorePopup::TitleText() const
{
    return title_->text();
}

CSmsPopups::CSmsPopups(QWidget* frame, SmsPopupHooks hooks, DesktopNotifier* notifier)
    : QObject(frame), frame_(frame), hooks_(std::move(hooks)), notifier_(notifier)
{
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &CSmsPopups::ShowWaiting);
    if (notifier_) {
        connect(notifier_, &DesktopNotifier::actionInvoked, this, &CSmsPopups::OnNoticeAction);
        connect(notifier_, &DesktopNotifier::closed, this, &CSmsPopups::OnNoticeClosed);
    }
}

CSmsPopups::~CSmsPopups()
{
    // The popups have no Qt parent, so deleting them here is what ends them; null QPointers are
    // windows already closed and deleted.
    for (const QPointer<CPopDlgSms>& popup : open_) {
        if (popup)
            delete popup.data();
    }
    delete more_.data();
}

void CSmsPopups::Add(IncomingSms sms)
{
    // The serial identifies this message in waiting_, open_, notices_ and foldedNotices_.
    sms.serial = ++lastSerial_;
    const AlertMode mode = LoadAlertMode();
    // NotificationsOnly makes only a notification, which falls back to a popup when refused. Both
    // adds a notification to the popup only while the frame is not the active window. Any other
    // mode gives a popup only.
    const bool popup = mode != AlertMode::NotificationsOnly;
    // The desktop's notification is for a user who is elsewhere; without popups it is the only one.
    if (notifier_ && (!popup || (mode == AlertMode::Both && !frame_->isActiveWindow())))
        Announce(sms, !popup);
    if (popup)
        Queue(sms);
}

void CSmsPopups::Queue(const IncomingSms& sms)
{
    waiting_.push_back(sms);
    // The receiver's dispatch returns first, and boxes the link queued before come first.
    QueueToUi(this, [this] { ShowWaiting(); });
}

void CSmsPopups::Announce(const IncomingSms& sms, bool popupWhenRefused)
{
    // A burst must not flood the desktop: past a few, the messages are counted instead.
    if (noticesAsked_ + notices_.size() >= kMaxNotices) {
        foldedNotices_.push_back({sms, popupWhenRefused});
        RefreshMoreNotice();
        return;
    }
    const QList<DesktopNotifier::Action> actions = {{kReplyAction, Text("IDS_SMSNOTICE_REPLY")},
                                                    {kDismissAction, Text("IDS_SMSNOTICE_DISMISS")}};
    // Held until one of the two callbacks below answers the request.
    ++noticesAsked_;
    notifier_->Notify(
        SenderShown(sms.sender), ShownSmsText(sms.text, kShownText), actions, this,
        [this, sms](uint id) {
            --noticesAsked_;
            // Recorded under the notifier's id so the action and closed signals can find the
            // message.
            notices_[id] = sms;
        },
        [this, sms, popupWhenRefused] {
            --noticesAsked_;
            // A refused notification would otherwise lose the message when there are no popups.
            if (popupWhenRefused)
                Queue(sms);
        });
}

void CSmsPopups::RefreshMoreNotice()
{
    // Only one request for the "more" notification is in flight at a time. Changes made meanwhile
    // mark it stale, and it is rebuilt once the id arrives.
    if (moreAsked_) {
        moreStale_ = true;
        return;
    }
    if (foldedNotices_.empty()) {
        // Nothing left folded: the shown "more" notification is closed, and its id reset to 0.
        if (moreNotice_ != 0)
            notifier_->Close(std::exchange(moreNotice_, 0));
        return;
    }
    QStringList lines;
    // Newest first, at most kMoreNoticeLines lines, while the title counts all of them.
    for (auto it = foldedNotices_.crbegin(); it != foldedNotices_.crend() && lines.size() < kMoreNoticeLines;
         ++it) {
        const QString line = SenderShown(it->sms.sender) + QStringLiteral(": ") + it->sms.text;
        lines << ShownSmsText(line, kMoreNoticeLine).replace(u'\n', u' ');
    }
    moreAsked_ = true;
    moreStale_ = false;
    notifier_->Notify(
        theLanguage.GetStringFormat(QStringLiteral("IDS_SMSPOPUP_MORE"),
                                    QString::number(foldedNotices_.size())),
        lines.join(u'\n'), {}, this,
        [this](uint id) {
            moreAsked_ = false;
            moreNotice_ = id;
            // Folded notices changed while this request was out; the notification is rebuilt with
            // them.
            if (moreStale_)
                RefreshMoreNotice();
        },
        [this] {
            moreAsked_ = false;
            moreNotice_ = 0;
            // A refused "more" notification drops every folded message; those announced without
            // popups become popups.
            for (const FoldedNotice& folded : std::exchange(foldedNotices_, {})) {
                if (folded.popupWhenRefused)
                    Queue(folded.sms);
            }
        },
        moreNotice_);
}

void CSmsPopups::OnNoticeAction(uint id, const QString& key)
{
    const auto found = notices_.find(id);
    // Unknown ids are ignored, among them the "more" notification, which has no buttons.
    if (found == notices_.end())
        return;
    const IncomingSms sms = found->second;
    // Erased first, so the closed signal that follows for this id finds nothing. Likewise, the
    // Withdraw run by the popup's close finds no notification to close.
    notices_.erase(found);
    if (key == kReplyAction) {
        // The reply may show a box: not from inside the bus's delivery.
        QueueToUi(this, [this, sms] {
            // Forget closes the message's popup as well, so the answer is taken up only once.
            Forget(sms.serial);
            Answer(hooks_, sms);
        });
    } else if (key == kDismissAction) {
        Forget(sms.serial);
    }
}

void CSmsPopups::OnNoticeClosed(uint id, uint reason)
{
    if (id == moreNotice_) {
        moreNotice_ = 0;
        // An update on its way may bring the notification back; it is then withdrawn.
        moreStale_ = moreAsked_;
        for (const FoldedNotice& folded : std::exchange(foldedNotices_, {})) {
            // Only a close by the user also closes the folded messages' popups; otherwise they are
            // just dropped from the notification.
            if (reason == DesktopNotifier::Dismissed)
                Forget(folded.sms.serial);
        }
        return;
    }
    const auto found = notices_.find(id);
    if (found == notices_.end())
        return;
    const uint64_t serial = found->second.serial;
    notices_.erase(found);
    // Closed by the user there is closed here; one that merely timed out stays in its popup.
    if (reason == DesktopNotifier::Dismissed)
        Forget(serial);
}

void CSmsPopups::Forget(uint64_t serial)
{
    // Drops any copy still waiting for a popup.
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                  [serial](const IncomingSms& sms) { return sms.serial == serial; }),
                   waiting_.end());
    // A copy is walked because each close runs the closed handler, which removes the popup from
    // open_.
    for (const QPointer<CPopDlgSms>& popup : QList<QPointer<CPopDlgSms>>(open_)) {
        if (popup && popup->Sms().serial == serial)
            popup->close();
    }
}

// Run when a popup closes: takes the message out of the "more" notification, or closes its own
// notification. The entry is erased, so the notifier's closed signal finds nothing to forget.
void CSmsPopups::Withdraw(uint64_t serial)
{
    const auto folded =
        std::find_if(foldedNotices_.begin(), foldedNotices_.end(),
                     [serial](const FoldedNotice& notice) { return notice.sms.serial == serial; });
    if (folded != foldedNotices_.end()) {
        foldedNotices_.erase(folded);
        RefreshMoreNotice();
        return;
    }
    for (auto it = notices_.begin(); it != notices_.end(); ++it) {
        if (it->second.serial == serial) {
            notifier_->Close(it->first);
            notices_.erase(it);
            return;
        }
    }
}

QList<CPopDlgSms*> CSmsPopups::Open() const
{
    QList<CPopDlgSms*> open;
    // Hidden popups are left out: the folded ones and any that found no place.
    for (const QPointer<CPopDlgSms>& popup : open_) {
        if (popup && popup->isVisible())
            open.append(popup.data());
    }
    return open;
}

void CSmsPopups::CloseAll()
{
    // A copy, as in Forget. Closing more_ also queues CloseFolded.
    for (const QPointer<CPopDlgSms>& popup : QList<QPointer<CPopDlgSms>>(open_)) {
        if (popup)
            popup->close();
    }
    if (more_)
        more_->close();
}

void CSmsPopups::CloseFolded()
{
    QList<QPointer<CPopDlgSms>> folded;
    for (const QPointer<CPopDlgSms>& popup : open_) {
        // Hidden popups are those Restack folded or could not place.
        if (popup && popup->isHidden())
            folded.append(popup);
    }
    // Removed from open_ before they close, so the Restack run by each closed handler lays out
    // only the remaining ones.
    open_.removeIf([](const QPointer<CPopDlgSms>& popup) { return popup.isNull() || popup->isHidden(); });
    for (const QPointer<CPopDlgSms>& popup : folded) {
        if (popup)
            popup->close();
    }
    Restack(false);
}

CSmsMorePopup* CSmsPopups::More() const
{
    // Null while the list is hidden or not yet made.
    return more_ && more_->isVisible() ? more_.data() : nullptr;
}

bool CSmsPopups::CanShow() const
{
    // A modal window would block the popup's reply; a minimised program would hide where it came from.
    return frame_->isVisible() && !frame_->isMinimized() && QApplication::activeModalWidget() == nullptr;
}

void CSmsPopups::ShowWaiting()
{
    // Nothing waiting: the retry timer stops.
    if (waiting_.empty()) {
        retry_.stop();
        return;
    }
    if (!CanShow()) {
        retry_.start();
        return;
    }
    retry_.stop();
    // Every waiting message becomes a popup at once, and a single Restack places them, sliding the
    // new ones in.
    while (!waiting_.empty()) {
        // The frame goes in only as owner; the popup has no Qt parent.
        auto* popup = new CPopDlgSms(waiting_.front(), hooks_, frame_);
        waiting_.pop_front();
        connect(popup, &CPopDlgSms::closed, this, [this, popup] {
            // popup is still valid while closed() is emitted; deletion follows later.
            Withdraw(popup->Sms().serial);
            open_.removeAll(popup);
            Restack(false);
        });
        open_.append(popup);
    }
    Restack(true);
}

void CSmsPopups::Restack(bool slide)
{
    // Entries whose window is already deleted are dropped first, so every pointer below is valid.
    open_.removeIf([](const QPointer<CPopDlgSms>& popup) { return popup.isNull(); });
    const QScreen* screen = frame_->screen() ? frame_->screen() : QGuiApplication::primaryScreen();
    // A fixed area is used only when no screen is found.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    std::vector<int> heights;
    for (const QPointer<CPopDlgSms>& popup : open_)
        heights.push_back(popup->sizeHint().height());
    // As few of the oldest as need be go into the "more" popup, which then takes the first place.
    std::size_t folded = 0;
    std::vector<QPoint> places = StackInColumns(area, heights);
    if (places.size() < heights.size()) {
        if (!more_) {
            more_ = new CSmsMorePopup;
            // Closing the list closes the messages in it, quietly, as their own close buttons would.
            connect(more_, &CDesktopAlert::closed, this, [this] { QueueToUi(this, [this] { CloseFolded(); }); });
        }
        const int moreHeight = more_->sizeHint().height();
        // Folds one more of the oldest each round, with the list's height in first place, until
        // the rest fit or one popup is left. Say the area holds three alerts and four are open:
        // folding one still needs four places; folding two needs three and fits.
        while (folded + 1 < heights.size()) {
            ++folded;
            std::vector<int> rest{moreHeight};
            rest.insert(rest.end(), heights.begin() + static_cast<std::ptrdiff_t>(folded), heights.end());
            places = StackInColumns(area, rest);
            if (places.size() == rest.size())
                break;
        }
    }

    QList<CPopDlgSms*> foldedPopups;
    for (std::size_t i = 0; i < folded; ++i) {
        foldedPopups.append(open_[static_cast<qsizetype>(i)]);
        // Folded popups stay open but hidden; their closed handlers still work.
        open_[static_cast<qsizetype>(i)]->hide();
    }
    if (folded > 0 && !places.empty()) {
        more_->SetMessages(foldedPopups);
        Place(more_, places.front(), area, false);
        places.erase(places.begin());
    } else if (more_) {
        more_->hide();
    }
    // Should even one popup not fit the screen, the newest still comes first.
    for (std::size_t i = folded; i < heights.size(); ++i) {
        const std::size_t slot = i - folded;
        const bool placed = slot < places.size();
        CPopDlgSms* popup = open_[static_cast<qsizetype>(i)];
        // A popup without a place is hidden, except the newest (the last), which goes to the
        // area's top right corner.
        if (!placed && i + 1 < heights.size()) {
            popup->hide();
            continue;
        }
        Place(popup, placed ? places[slot] : QPoint(area.right() - CDesktopAlert::kWidth + 1, area.top()), area, slide);
    }
}

std::vector<QPoint> CSmsPopups::StackInColumns(const QRect& area, const std::vector<int>& heights)
{
    // Bottom up from the bottom right corner; a column that is full continues to the left of it.
    std::vector<QPoint> places;
    // left is the x of the current column; bottom is the lowest free y. With an area of 0 to 1079
    // and a height of 100, the first place is at y 974, and the next bottom is 967.
    int left = area.right() - kGap - CDesktopAlert::kWidth + 1;
    int bottom = area.bottom() - kGap;
    for (const int height : heights) {
        // A column that is full starts over at the bottom, one alert width and a gap to the left.
        if (bottom - height + 1 < area.top() + kGap) {
            left -= CDesktopAlert::kWidth + kGap;
            bottom = area.bottom() - kGap;
        }
        // Out of room: the places found so far are returned, fewer than the heights. A height
        // taller than the whole area stops the search at once.
        if (left < area.left() + kGap || bottom - height + 1 < area.top() + kGap)
            break;
        places.emplace_back(left, bottom - height + 1);
        bottom -= height + kGap;
    }
    return places;
}

void CSmsPopups::Place(CDesktopAlert* popup, QPoint target, const QRect& area, bool slide)
{
    // A slide still running would carry the window past its new place.
    for (auto* animation : popup->findChildren<QPropertyAnimation*>())
        animation->stop();
    popup->resize(CDesktopAlert::kWidth, popup->sizeHint().height());
    // A popup taller than the area keeps its top edge visible.
    target.setX(std::max(target.x(), area.left()));
    target.setY(std::max(target.y(), area.top()));
    // A popup that is already shown moves at once; only a new one slides.
    if (popup->isVisible() || !slide) {
        popup->move(target);
        popup->show();
        return;
    }
    // In from the right, inside the screen's area all the way.
    popup->move(std::min(target.x() + kSlideDistance, area.right() - CDesktopAlert::kWidth + 1), target.y());
    popup->show();
    auto* animation = new QPropertyAnimation(popup, "pos", popup);
    animation->setDuration(kSlideMs);
    animation->setEndValue(target);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
