#pragma once
// The incoming-SMS popup: a small frameless window that slides in at the bottom right of the
// screen and stays until closed. It shows the sender and the text (plain text, cut when long);
// a click on the text answers in the composer and tells the device the message was taken up. Its
// caption menu offers the device's resets. CSmsPopups keeps the incoming messages: none is lost,
// and one that arrives while a modal window is open or the main window is minimised waits.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>

class QLabel;
class QToolButton;

struct IncomingSms {
    QString sender;
    QString text;
    uint32_t receiveTime[2] = {0, 0};
};

// What the popups ask of the main window.
struct SmsPopupHooks {
    // Opens the composer as a reply; false when that was not possible.
    std::function<bool(const QString& quoted, const QString& sender)> reply;
    // Runs a frame command (the resets of the caption menu).
    std::function<void(int id)> command;
};

class CPopDlgSms : public QWidget {
    Q_OBJECT
public:
    CPopDlgSms(const IncomingSms& sms, const SmsPopupHooks& hooks, QWidget* owner);

    const IncomingSms& Sms() const { return sms_; }
    QString SenderText() const;
    QString MessageText() const;
    QLabel* MessageLabel() const { return text_; }
    QToolButton* MenuButton() const { return menuButton_; }
    QToolButton* CloseButton() const { return closeButton_; }
    // As a click on the text: reply, acknowledge, close.
    void Reply();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IncomingSms sms_;
    SmsPopupHooks hooks_;
    QPointer<QWidget> owner_;
    QLabel* sender_;
    QLabel* text_;
    QToolButton* menuButton_;
    QToolButton* closeButton_;
};

class CSmsPopups : public QObject {
    Q_OBJECT
public:
    CSmsPopups(QWidget* frame, SmsPopupHooks hooks);
    ~CSmsPopups() override;

    // Keeps the message and shows it once nothing stands in the way; never from inside the call.
    void Add(const IncomingSms& sms);
    std::size_t Waiting() const { return waiting_.size(); }
    QList<CPopDlgSms*> Open() const;
    // Closes the open popups (the program is ending); waiting messages stay waiting.
    void CloseAll();

private:
    bool CanShow() const;
    void ShowWaiting();
    void Restack(bool slide);

    QWidget* frame_;
    SmsPopupHooks hooks_;
    std::deque<IncomingSms> waiting_;
    QList<QPointer<CPopDlgSms>> open_;
    QTimer retry_;
};
