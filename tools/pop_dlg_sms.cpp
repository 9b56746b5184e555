#include "tools/pop_dlg_sms.h"

#include "app/language.h"
#include "link/requests.h"
#include "platform/ui_queue.h"
#include "tools/sms_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 300;
constexpr int kGap = 6;
constexpr int kRetryMs = 500;
constexpr int kSlideMs = 300;
constexpr qsizetype kShownSender = 64;
constexpr qsizetype kShownText = 480;
// The frame's reset commands.
constexpr int kSoftResetId = 58105;
constexpr int kHardResetId = 58106;

QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

}  // namespace

CPopDlgSms::CPopDlgSms(const IncomingSms& sms, const SmsPopupHooks& hooks, QWidget* owner)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      sms_(sms),
      hooks_(hooks),
      owner_(owner),
      sender_(new QLabel(this)),
      text_(new QLabel(this)),
      menuButton_(new QToolButton(this)),
      closeButton_(new QToolButton(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedWidth(kWidth);

    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(16, 16));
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
    menuButton_->setAutoRaise(true);
    menuButton_->setArrowType(Qt::DownArrow);
    closeButton_->setAutoRaise(true);
    closeButton_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(closeButton_, &QToolButton::clicked, this, &QWidget::close);

    // Whatever a stranger sent is shown as plain text, never interpreted.
    for (QLabel* label : {sender_, text_}) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    QFont bold = sender_->font();
    bold.setWeight(QFont::Bold);
    sender_->setFont(bold);
    sender_->setText(ShownSmsText(sms_.sender, kShownSender));
    text_->setWordWrap(true);
    text_->setText(ShownSmsText(sms_.text, kShownText));
    text_->setCursor(Qt::PointingHandCursor);
    text_->setForegroundRole(QPalette::Link);
    text_->installEventFilter(this);

    auto* caption = new QHBoxLayout;
    caption->setContentsMargins(0, 0, 0, 0);
    caption->addWidget(icon);
    caption->addStretch(1);
    caption->addWidget(menuButton_);
    caption->addWidget(closeButton_);
    auto* body = new QVBoxLayout;
    body->addWidget(sender_);
    body->addWidget(text_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 10);
    layout->addLayout(caption);
    layout->addLayout(body);
}

QString CPopDlgSms::SenderText() const
{
    return sender_->text();
}

QString CPopDlgSms::MessageText() const
{
    return text_->text();
}

void CPopDlgSms::Reply()
{
    if (!owner_)
        return;
    if (hooks_.reply)
        hooks_.reply(sms_.text, sms_.sender);
    SendSmsAck(sms_.receiveTime[0], sms_.receiveTime[1]);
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
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CPopDlgSms::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, palette().color(QPalette::Base));
    fill.setColorAt(1, palette().color(QPalette::AlternateBase));
    p.fillRect(r, fill);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r);
    p.fillRect(QRect(1, 1, width() - 2, 3), palette().color(QPalette::Highlight));
}

void CPopDlgSms::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}

CSmsPopups::CSmsPopups(QWidget* frame, SmsPopupHooks hooks)
    : QObject(frame), frame_(frame), hooks_(std::move(hooks))
{
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &CSmsPopups::ShowWaiting);
}

CSmsPopups::~CSmsPopups()
{
    for (const QPointer<CPopDlgSms>& popup : open_) {
        if (popup)
            delete popup.data();
    }
}

void CSmsPopups::Add(const IncomingSms& sms)
{
    waiting_.push_back(sms);
    // The receiver's dispatch returns first, and boxes the link queued before come first.
    QueueToUi(this, [this] { ShowWaiting(); });
}

QList<CPopDlgSms*> CSmsPopups::Open() const
{
    QList<CPopDlgSms*> open;
    for (const QPointer<CPopDlgSms>& popup : open_) {
        if (popup && popup->isVisible())
            open.append(popup.data());
    }
    return open;
}

void CSmsPopups::CloseAll()
{
    for (CPopDlgSms* popup : Open())
        popup->close();
}

bool CSmsPopups::CanShow() const
{
    // A modal window would block the popup's reply; a minimised program would hide where it came from.
    return frame_->isVisible() && !frame_->isMinimized() && QApplication::activeModalWidget() == nullptr;
}

void CSmsPopups::ShowWaiting()
{
    if (waiting_.empty()) {
        retry_.stop();
        return;
    }
    if (!CanShow()) {
        retry_.start();
        return;
    }
    retry_.stop();
    while (!waiting_.empty()) {
        auto* popup = new CPopDlgSms(waiting_.front(), hooks_, frame_);
        waiting_.pop_front();
        connect(popup, &CPopDlgSms::closed, this, [this, popup] {
            open_.removeAll(popup);
            Restack(false);
        });
        open_.append(popup);
        popup->adjustSize();
    }
    Restack(true);
}

void CSmsPopups::Restack(bool slide)
{
    open_.removeIf([](const QPointer<CPopDlgSms>& popup) { return popup.isNull(); });
    QScreen* screen = frame_->screen() ? frame_->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The oldest at the bottom, each newer one above it.
    int bottom = area.bottom() - kGap;
    for (const QPointer<CPopDlgSms>& popup : open_) {
        const QSize size = popup->sizeHint().expandedTo(QSize(kWidth, 0));
        const QPoint target(area.right() - kGap - size.width() + 1, bottom - size.height() + 1);
        bottom -= size.height() + kGap;
        if (!popup->isVisible()) {
            popup->resize(size);
            popup->move(slide ? QPoint(area.right() + 1, target.y()) : target);
            popup->show();
            if (slide) {
                auto* animation = new QPropertyAnimation(popup, "pos", popup);
                animation->setDuration(kSlideMs);
                animation->setEndValue(target);
                animation->setEasingCurve(QEasingCurve::OutCubic);
                animation->start(QAbstractAnimation::DeleteWhenStopped);
            }
        } else {
            popup->move(target);
        }
    }
}
