#pragma once
// CToolWindow: the frame of the modeless device-tool windows. Each is made once, shown again by
// its command, hidden by its Exit button, Escape or the close button, and keeps its size and
// place for the run. F1 opens its help page. While a request waits for the device's answer, the
// end of the connection ends the wait at once and says so.

#include <QDialog>
#include <QRect>

class CToolWindow : public QDialog {
    Q_OBJECT
public:
    CToolWindow(int helpContext, QWidget* owner);

    // Shows the window (where it was last) and brings it to the top.
    void ShowOnTop();
    int HelpContext() const { return helpContext_; }
    // A request went out and its answer is awaited; any answer of the window's family ends that.
    void AwaitAnswer() { awaiting_ = true; }
    void AnswerArrived() { awaiting_ = false; }
    bool AwaitingAnswer() const { return awaiting_; }

public slots:
    void OpenHelpPage();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    int helpContext_;
    bool awaiting_ = false;
    QRect lastGeometry_;
};

// Tells the user, from the UI queue, that the connection ended before the device answered what
// `owner` asked; the box goes with `owner`.
void ReportConnectionLost(QWidget* owner, const QString& caption);
