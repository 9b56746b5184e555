/*
 * Runs one non-modal help window, held in a static QPointer that empties itself when the window is
 * deleted on close or along with its owner. OpenHelp creates the window on first use, moves it
 * under whichever modal window is active, loads the context's page and brings it forward.
 * BindHelpKey wires F1 of any window to OpenHelp. The buttons and title are relabelled from the
 * language file whenever the page or the language changes.
 */
#include "app/help_window.h"

#include "app/help.h"
#include "app/language.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QString Text(const char* key)
{
    return theLanguage.GetString(QLatin1String(key));
}

QPointer<CHelpWindow>& HelpWindowStore()
{
    static QPointer<CHelpWindow> window;
    return window;
}

}  // namespace

CHelpWindow::CHelpWindow(QWidget* parent)
    : QDialog(parent, Qt::Window), back_(new QPushButton(this)), forward_(new QPushButton(this)),
      inBrowser_(new QPushButton(this)), browser_(new QTextBrowser(this))
{
    setModal(false);
    // With delete-on-close, the store empties when the user closes the window, and the next F1
    // builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 560);
    back_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    forward_->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    back_->setEnabled(false);
    forward_->setEnabled(false);
    for (QPushButton* button : {back_, forward_, inBrowser_}) {
        // Keeps Enter from pressing a button, which a dialog's push buttons would otherwise do as
        // they take focus.
        button->setAutoDefault(false);
    }
    // Pages of other sites go to the browser; the help pages stay here.
    browser_->setOpenExternalLinks(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    buttons->addStretch(1);
    buttons->addWidget(inBrowser_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);

    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, &CHelpWindow::SetTexts);
    connect(inBrowser_, &QPushButton::clicked, this, &CHelpWindow::OpenInBrowser);
    for (const QKeySequence& key : {QKeySequence(QKeySequence::Back), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        connect(new QShortcut(key, this), &QShortcut::activated, browser_, &QTextBrowser::backward);
    }
    for (const QKeySequence& key : {QKeySequence(QKeySequence::Forward), QKeySequence(Qt::ALT | Qt::Key_Right)}) {
        connect(new QShortcut(key, this), &QShortcut::activated, browser_, &QTextBrowser::forward);
    }
    SetTexts();
}

void CHelpWindow::ShowPage(const QUrl& page)
{
    browser_->setSource(page);
}

void CHelpWindow::SetTexts()
{
    // The title is the help title alone, or "help title - page title" once the loaded page has a
    // title.
    const QString page = browser_->documentTitle();
    setWindowTitle(page.isEmpty() ? Text("IDS_HELPWND_TITLE")
                                  : QStringLiteral("%1 - %2").arg(Text("IDS_HELPWND_TITLE"), page));
    back_->setText(Text("IDS_HELPWND_BTN_BACK"));
    forward_->setText(Text("IDS_HELPWND_BTN_FORWARD"));
    inBrowser_->setText(Text("IDS_HELPWND_BTN_BROWSER"));
}

void CHelpWindow::OpenInBrowser()
{
    const QUrl page = browser_->source();
    // Hands the local file URL to the desktop; when nothing takes it, the error names the file's
    // path.
    if (!QDesktopServices::openUrl(page)) {
        ShowError(this, theLanguage.GetStringFormat("IDS_HELPWND_MSG_NOBROWSER", page.toLocalFile()));
    }
}

void CHelpWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // LanguageChange reaches every widget when a translator is installed or removed, as
    // UseQtTranslation does.
    if (event->type() == QEvent::LanguageChange) {
        SetTexts();
    }
}

CHelpWindow* HelpWindow()
{
    return HelpWindowStore();
}

void OpenHelp(int context)
{
    // A window that a modal one does not own cannot take input while it runs.
    QWidget* owner = QApplication::activeModalWidget();
    QPointer<CHelpWindow>& window = HelpWindowStore();
    if (window && window->parentWidget() != owner) {
        // setParent hides the window and may move it, so the position is kept and restored.
        // Passing the current flags keeps it a separate window rather than a child widget.
        const QPoint at = window->pos();
        window->setParent(owner, window->windowFlags());
        window->move(at);
    }
    if (!window) {
        // When no modal window runs, the owner is null and the window is top-level; with an owner,
        // it is destroyed along with that owner.
        window = new CHelpWindow(owner);
    }
    window->ShowPage(HelpPageUrl(context));
    window->show();
    window->raise();
    window->activateWindow();
}

void BindHelpKey(QObject* window, int context)
{
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), window);
    QObject::connect(help, &QShortcut::activated, window, [context] { OpenHelp(context); });
}
