#pragma once
// The incoming-SMS popup: a small frameless window of a fixed width that slides in at the bottom
// right of the main window's screen and stays until closed. It shows the sender and the text
// (plain text, wrapped anywhere a line must break, a few lines at most); a click on the text
// answers in the composer, which quotes the whole message, and tells the device the message was
// taken up. Its caption menu offers the device's resets. CSmsPopups keeps the incoming messages:
// none is lost, and one that arrives while a modal window is open or the main window is
// minimised waits. Popups stack upwards in columns from the right; when the screen is full the
// oldest fold into one "N more messages" popup that lists them, so the newest is always in view.
// While the main window is not the active one a message also goes to the desktop's notification
// area (by the alert mode of the options), whose "Reply" answers it as a click on the popup does;
// answered or dismissed in one place, it leaves the other. The desktop gets a few such notifications
// at a time; the messages after them are counted in one "N more messages" notification, updated as
// they come. Should the desktop have no notification service, the popup shows the message whatever
// the mode says.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QHBoxLayout;

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

class DesktopNotifier;

class QLabel;
class QListWidget;
class QToolButton;

struct IncomingSms {
    QString sender;
    QString text;
    uint32_t receiveTime[2] = {0, 0};
    // Given by CSmsPopups: the one message, in however many places it is shown.
    uint64_t serial = 0;
};

// What the popups ask of the main window.
struct SmsPopupHooks {
    // Opens the composer as a reply; false when that was not possible.
    std::function<bool(const QString& quoted, const QString& sender)> reply;
    // Runs a frame command (the resets of the caption menu).
    std::function<void(int id)> command;
};

// The frame shared by the popups: frameless, above other windows, never taking the focus, of the
// fixed width, freed when closed.
class CDesktopAlert : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    // The width left for text inside the margins.
    static constexpr int kTextWidth = kWidth - 16;

    CDesktopAlert();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The first row of the window: the icon, then `title` (or a space), then `buttons`, of which
    // the last is made the close button.
    QHBoxLayout* Caption(QWidget* title, const QList<QToolButton*>& buttons);
};

class CPopDlgSms : public CDesktopAlert {
    Q_OBJECT
public:
    // Lines of the text shown at most; the composer shows all of it.
    static constexpr int kMaxLines = 6;

    CPopDlgSms(const IncomingSms& sms, const SmsPopupHooks& hooks, QWidget* owner);

    const IncomingSms& Sms() const { return sms_; }
    QString SenderText() const;
    // The message as shown, before it is laid out in lines.
    QString MessageText() const { return shownText_; }
    QLabel* MessageLabel() const { return text_; }
    QToolButton* MenuButton() const { return menuButton_; }
    QToolButton* CloseButton() const { return closeButton_; }
    // As a click on the text: reply, acknowledge, close.
    void Reply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IncomingSms sms_;
    QString shownText_;
    SmsPopupHooks hooks_;
    QPointer<QWidget> owner_;
    QLabel* sender_;
    QLabel* text_;
    QToolButton* menuButton_;
    QToolButton* closeButton_;
};

// The oldest messages that no longer fit on the screen, one line each; a click on a line answers
// that message, the close button closes them all.
class CSmsMorePopup : public CDesktopAlert {
    Q_OBJECT
public:
    CSmsMorePopup();
    void SetMessages(const QList<CPopDlgSms*>& folded);
    QString TitleText() const;
    QListWidget* List() const { return list_; }

private:
    QLabel* title_;
    QListWidget* list_;
    QList<QPointer<CPopDlgSms>> folded_;
};

class CSmsPopups : public QObject {
    Q_OBJECT
public:
    // Notifications of single messages on the desktop at once.
    static constexpr std::size_t kMaxNotices = 3;

    // `notifier`: the desktop's notifications, or null for popups alone.
    CSmsPopups(QWidget* frame, SmsPopupHooks hooks, DesktopNotifier* notifier);
    ~CSmsPopups() override;

    // Keeps the message and shows it once nothing stands in the way, and announces it on the
    // desktop as the alert mode asks; never from inside the call.
    void Add(IncomingSms sms);
    std::size_t Waiting() const { return waiting_.size(); }
    // The popups in view, oldest first; folded ones are not among them.
    QList<CPopDlgSms*> Open() const;
    // The "N more messages" popup while some are folded into it, else null.
    CSmsMorePopup* More() const;
    // Closes the open popups (the program is ending); waiting messages stay waiting.
    void CloseAll();

private:
    void Queue(const IncomingSms& sms);
    // To the desktop's notifications; to a popup after all when `popupWhenRefused` and the desktop
    // has no service that takes it.
    void Announce(const IncomingSms& sms, bool popupWhenRefused);
    // The "more" notification counts the folded messages (and goes when none is left); at most one
    // update is on its way to the service, the last one carries the latest count.
    void RefreshMoreNotice();
    void OnNoticeAction(uint id, const QString& key);
    void OnNoticeClosed(uint id, uint reason);
    // The message leaves the popups, waiting or open.
    void Forget(uint64_t serial);
    // The message leaves the desktop's notifications.
    void Withdraw(uint64_t serial);
    bool CanShow() const;
    void ShowWaiting();
    void Restack(bool slide);
    // The folded messages go with the "more" popup that listed them.
    void CloseFolded();
    // Top-left corners for windows of these heights, bottom up in columns from the bottom right of
    // `area`; fewer than asked when the area is full.
    static std::vector<QPoint> StackInColumns(const QRect& area, const std::vector<int>& heights);
    static void Place(CDesktopAlert* popup, QPoint target, const QRect& area, bool slide);

    QWidget* frame_;
    SmsPopupHooks hooks_;
    DesktopNotifier* notifier_;
    uint64_t lastSerial_ = 0;
    std::map<uint, IncomingSms> notices_;  // by the notification service's id
    std::size_t noticesAsked_ = 0;         // sent to the service, its id not yet known
    struct FoldedNotice {
        IncomingSms sms;
        bool popupWhenRefused;
    };
    std::vector<FoldedNotice> foldedNotices_;  // oldest first
    uint moreNotice_ = 0;                      // the service's id of the "more" notification, or 0
    bool moreAsked_ = false;
    bool moreStale_ = false;  // the folded messages changed while an update was on its way
    std::deque<IncomingSms> waiting_;
    QList<QPointer<CPopDlgSms>> open_;  // oldest first, folded ones included
    QPointer<CSmsMorePopup> more_;
    QTimer retry_;
};
