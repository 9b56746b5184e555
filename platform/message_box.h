#pragma once
// Every message box of the program goes through ShowMessage, so that tests can replace the modal
// box with a recorder that answers from a script and never blocks.

#include <QMessageBox>
#include <QString>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

struct MessageRequest {
    QWidget* owner = nullptr;
    QString caption;  // empty: the application title
    QString text;     // plain text with real line breaks
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool topMost = false;
    // Own texts for some of the buttons (for answers the standard texts do not name).
    std::vector<std::pair<QMessageBox::StandardButton, QString>> buttonTexts;
};

// Shows the box modally, its text as plain text, and returns the button pressed.
QMessageBox::StandardButton ShowMessage(const MessageRequest& request);

// Convenience forms used by most callers.
QMessageBox::StandardButton ShowInfo(QWidget* owner, const QString& text);
QMessageBox::StandardButton ShowError(QWidget* owner, const QString& text);
// Yes/No with No as the default answer.
bool AskYesNo(QWidget* owner, const QString& text);

// The title of the innermost box, or else of the modal window, that waits for the user's answer;
// empty when nothing does. A modal window that waits for work rather than for the user (a progress
// window) carries the property kWaitsForWork and does not count.
QString WaitingBoxTitle();
inline constexpr char kWaitsForWork[] = "waitsForWork";

using MessageHandler = std::function<QMessageBox::StandardButton(const MessageRequest&)>;

// While alive, every box is recorded instead of shown and answered from the script (first in,
// first out); with the script empty the default button (or Ok) answers.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void Script(QMessageBox::StandardButton answer) { answers_.push_back(answer); }
    const std::vector<MessageRequest>& Requests() const { return requests_; }
    QStringList Texts() const;
    void Clear() { requests_.clear(); }

private:
    std::deque<QMessageBox::StandardButton> answers_;
    std::vector<MessageRequest> requests_;
    MessageHandler previous_;
};
