#pragma once
// CDlgSendSMS: the modeless SMS composer. One window for the whole run, only shown and hidden, so
// a message being written survives closing and reopening. It checks and splits the recipients,
// sends through the device beside a progress window, keeps a history of ten recipients, and
// doubles as the reply window of the incoming-SMS popup (the received text under the new one).

#include "tools/sms_job.h"
#include "tools/sms_text.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class CDlgSendSMS : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSendSMS(QWidget* parent = nullptr);
    ~CDlgSendSMS() override;

    // A new message: no quoted text, no recipients (the message text stays).
    void ShowNew();
    // An answer to `sender`, with the received text quoted below the message.
    void ShowReply(const QString& quoted, const QString& sender);

    // Sends the checked job beside the progress window (cancellable, as from the composer); a
    // modal loop, so never called from inside a callback.
    static SmsJobResult RunJob(const RecipientList& job, QWidget* owner);
    // The job's waits; tests shorten them.
    static void SetPace(const SmsJobPace& pace);

    QString Recipients() const;
    QString Message() const;
    QString Quoted() const;
    bool ReplyLayout() const { return reply_; }
    QString CounterText() const;
    QMenu* HistoryMenu() const { return historyMenu_; }
    QLineEdit* RecipientsEdit() const { return recipients_; }
    QPlainTextEdit* MessageEdit() const { return message_; }
    QPushButton* SendButton() const { return send_; }
    QPushButton* ToButton() const { return to_; }

public slots:
    // Cancel and the close button: store the history and hide.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Present(bool reply);
    void UpdateCounter();
    void RebuildHistoryMenu();
    void PickContacts();
    void Send();
    void SaveHistory();

    QPushButton* to_;
    QLineEdit* recipients_;
    QPushButton* historyButton_;
    QMenu* historyMenu_;
    QPushButton* send_;
    QPlainTextEdit* message_;
    QPlainTextEdit* quoted_;
    QLabel* counter_;
    RecipientList history_;
    bool reply_ = false;
};
