#include "frame/main_frame.h"

#include "app/help.h"
#include "app/settings.h"
#include "view/orvanta_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>

namespace {
constexpr int kMainHelpContext = 1001;
}

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), view_(new COrvantaView(this))
{
    setWindowTitle(QStringLiteral("Orvanta"));
    setCentralWidget(view_);
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this, [] { OpenHelp(kMainHelpContext); });
    addAction(help);
}

void CMainFrame::BringToFront()
{
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    SaveSettings();
    event->accept();
}
