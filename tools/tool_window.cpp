#include "tools/tool_window.h"

#include "app/help_window.h"

#include <QHideEvent>
#include <QShortcut>

CToolWindow::CToolWindow(int helpContext, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      helpContext_(helpContext)
{
    setModal(false);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &CToolWindow::OpenHelpPage);
}

void CToolWindow::ShowOnTop()
{
    if (!isVisible() && lastGeometry_.isValid())
        setGeometry(lastGeometry_);
    show();
    raise();
    activateWindow();
}

void CToolWindow::OpenHelpPage()
{
    OpenHelp(helpContext_);
}

void CToolWindow::hideEvent(QHideEvent* event)
{
    // A window manager may place a window anew each time it is mapped; the run keeps the user's.
    if (!event->spontaneous())
        lastGeometry_ = geometry();
    QDialog::hideEvent(event);
}
