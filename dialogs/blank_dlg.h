#pragma once
// The backdrop: a borderless window of one colour over the whole screen, always kept behind the
// main window. It takes no focus and no clicks, and has no taskbar entry.

#include <QColor>
#include <QPointer>
#include <QWidget>

class CBlankDlg : public QWidget {
    Q_OBJECT
public:
    // mainWindow: the window kept above the backdrop.
    explicit CBlankDlg(QWidget* mainWindow);

    void SetColour(const QColor& colour);
    QColor Colour() const { return colour_; }
    // Covers the screen the main window is on and shows without taking the focus.
    void ShowBehind();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void KeepMainWindowAbove();

    QPointer<QWidget> mainWindow_;
    QColor colour_ = Qt::black;
};
