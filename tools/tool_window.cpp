/*
 * Frames the modeless tool windows: the constructor binds F1 to the window's help context and
 * listens for the connection's end, while hideEvent saves the geometry that ShowOnTop puts back on
 * the next show. ReportConnectionLost builds a warning request and hands it to the UI queue
 * instead of showing it at once.
 */
#include "tools/tool_window.h"

#include "app/help_window.h"
#include "app/language.h"
#include "link/device_state.h"
#include "platform/message_box.h"
#include "platform/ui_queue.h"

#include <QHideEvent>
#include <QShortcut>

CToolWindow::CToolWindow(int helpContext, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      helpContext_(helpContext)
{
    setModal(false);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &CToolWindow::OpenHelpPage);
    // Every end of the connection clears the wait; only a lost link during a wait is reported,
    // with the window's title as the box's caption.
    connect(&TheConnectionEvents(), &ConnectionEvents::connectionEnded, this, [this](bool lost) {
        if (awaiting_ && lost)
            ReportConnectionLost(parentWidget(), windowTitle());
        awaiting_ = false;
    });
}

void CToolWindow::ShowOnTop()
{
    // A visible window keeps its place; lastGeometry_ is invalid until a non-spontaneous hide has
    // recorded one.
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

void ReportConnectionLost(QWidget* owner, const QString& caption)
{
    QueueToUi(owner, [owner, caption] {
        MessageRequest request;
        request.owner = owner;
        request.caption = caption;
        request.icon = QMessageBox::Warning;
        request.text = theLanguage.GetString(QStringLiteral("IDS_MSG_CONNECTION_LOST"));
        ShowMessage(request);
    });
}
