#pragma once
// CToolWindow: the frame of the modeless device-tool windows. Each is made once, shown again by
// its command, hidden by its Exit button, Escape or the close button, and keeps its size and
// place for the run. F1 opens its help page.

#include <QDialog>
#include <QRect>

class CToolWindow : public QDialog {
    Q_OBJECT
public:
    CToolWindow(int helpContext, QWidget* owner);

    // Shows the window (where it was last) and brings it to the top.
    void ShowOnTop();
    int HelpContext() const { return helpContext_; }

public slots:
    void OpenHelpPage();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    int helpContext_;
    QRect lastGeometry_;
};
