#pragma once
// The main window: the view, and the closing path that every way out of the program takes.

#include <QMainWindow>

class COrvantaView;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);

    COrvantaView* View() const { return view_; }
    // Restores a minimised window and brings it, or the dialog it has open, to the front.
    void BringToFront();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    COrvantaView* view_ = nullptr;
};
