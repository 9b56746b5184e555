/*
 * Routes every message box through one function that either shows a modal QMessageBox or, while a
 * MessageRecorder is installed, hands the request to the recorder's handler. A stack of titles
 * tracks the boxes that are open. A title is pushed before each box and popped after it, so
 * WaitingBoxTitle can name the innermost one. MessageRecorder swaps its handler into the shared
 * slot and puts the previous one back when it is destroyed, so recorders nest.
 */
#include "platform/message_box.h"

#include <QAbstractButton>
#include <QApplication>

#include <vector>

namespace {

MessageHandler& Handler()
{
    // Empty by default. An empty std::function tests false, so ShowMessage falls through to the
    // real box.
    static MessageHandler handler;
    return handler;
}

// The titles of the boxes open now, innermost last.
std::vector<QString>& OpenBoxes()
{
    static std::vector<QString> titles;
    return titles;
}

QMessageBox::StandardButton ShowModal(const MessageRequest& r)
{
    // An empty caption becomes the application's display name, which is the same title ShowMessage
    // pushes. The shown box and WaitingBoxTitle therefore agree.
    QMessageBox box(r.icon, r.caption.isEmpty() ? QApplication::applicationDisplayName() : r.caption, r.text,
                    r.buttons, r.owner);
    // Boxes name devices, tasks, files and messages: whatever they hold is shown, never interpreted.
    box.setTextFormat(Qt::PlainText);
    if (r.defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(r.defaultButton);
    }
    if (r.topMost) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    for (const auto& [button, text] : r.buttonTexts) {
        // button() gives null for a button that is not among r.buttons, so texts for absent
        // buttons are ignored.
        if (QAbstractButton* shown = box.button(button)) {
            shown->setText(text);
        }
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

MessageRequest Request(QWidget* owner, const QString& text, QMessageBox::Icon icon)
{
    MessageRequest r;
    r.owner = owner;
    r.text = text;
    r.icon = icon;
    return r;
}

}  // namespace

QMessageBox::StandardButton ShowMessage(const MessageRequest& request)
{
    OpenBoxes().push_back(request.caption.isEmpty() ? QApplication::applicationDisplayName() : request.caption);
    // The handler or box runs between the push and the pop, so a box opened from inside it stacks
    // above this title and is the one reported.
    const QMessageBox::StandardButton pressed = Handler() ? Handler()(request) : ShowModal(request);
    OpenBoxes().pop_back();
    return pressed;
}

QString WaitingBoxTitle()
{
    if (!OpenBoxes().empty()) {
        return OpenBoxes().back();
    }
    const QWidget* modal = QApplication::activeModalWidget();
    // A modal window marked with kWaitsForWork gives an empty title, as if no window were waiting.
    if (modal == nullptr || modal->property(kWaitsForWork).toBool()) {
        return {};
    }
    return modal->windowTitle().isEmpty() ? QApplication::applicationDisplayName() : modal->windowTitle();
}

QMessageBox::StandardButton ShowInfo(QWidget* owner, const QString& text)
{
    return ShowMessage(Request(owner, text, QMessageBox::Information));
}

QMessageBox::StandardButton ShowError(QWidget* owner, const QString& text)
{
    return ShowMessage(Request(owner, text, QMessageBox::Warning));
}

bool AskYesNo(QWidget* owner, const QString& text)
{
    MessageRequest r = Request(owner, text, QMessageBox::Question);
    r.buttons = QMessageBox::Yes | QMessageBox::No;
    r.defaultButton = QMessageBox::No;
    return ShowMessage(r) == QMessageBox::Yes;
}

MessageRecorder::MessageRecorder() : previous_(Handler())
{
    // The lambda captures this, so it answers only while this recorder lives. The destructor
    // restores previous_, which lets an inner recorder hand back to an outer one.
    Handler() = [this](const MessageRequest& r) {
        requests_.push_back(r);
        if (!answers_.empty()) {
            const QMessageBox::StandardButton answer = answers_.front();
            answers_.pop_front();
            return answer;
        }
        // Example: with the script empty, an AskYesNo request has No as its default, so it is
        // answered No and AskYesNo returns false.
        return r.defaultButton != QMessageBox::NoButton ? r.defaultButton : QMessageBox::Ok;
    };
}

MessageRecorder::~MessageRecorder()
{
    Handler() = previous_;
}

QStringList MessageRecorder::Texts() const
{
    QStringList texts;
    for (const MessageRequest& r : requests_) {
        texts.append(r.text);
    }
    return texts;
}
