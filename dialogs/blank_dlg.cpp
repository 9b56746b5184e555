#include "dialogs/blank_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

CBlankDlg::CBlankDlg(QWidget* mainWindow)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      mainWindow_(mainWindow)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Orvanta"));
}

void CBlankDlg::SetColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

void CBlankDlg::ShowBehind()
{
    // The screen the main window is on, so that on several monitors the backdrop stands where
    // the user looks.
    QScreen* display = mainWindow_ && mainWindow_->screen() ? mainWindow_->screen() : screen();
    if (display) {
        setGeometry(display->geometry());
    }
    show();
    KeepMainWindowAbove();
}

void CBlankDlg::KeepMainWindowAbove()
{
    if (mainWindow_ && mainWindow_->isVisible()) {
        mainWindow_->raise();
    }
}

bool CBlankDlg::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
        KeepMainWindowAbove();
    }
    return handled;
}

void CBlankDlg::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), colour_);
}

// A click on the backdrop is discarded; the window manager may have raised it, so the main window
// goes back on top.
void CBlankDlg::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    KeepMainWindowAbove();
}

void CBlankDlg::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CBlankDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}
