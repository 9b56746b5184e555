#pragma once
// Help in a window of the program's own: the shipped HTML pages below Help/, with back and forward,
// links between pages, and a button that hands the page to the desktop's browser. It needs no
// browser and no network, so F1 always shows something.

#include <QDialog>
#include <QUrl>

class QPushButton;
class QTextBrowser;

class CHelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* parent = nullptr);

    void ShowPage(const QUrl& page);

    QTextBrowser* Browser() const { return browser_; }
    QPushButton* BackButton() const { return back_; }
    QPushButton* ForwardButton() const { return forward_; }
    QPushButton* BrowserButton() const { return inBrowser_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void SetTexts();
    void OpenInBrowser();

    QPushButton* back_;
    QPushButton* forward_;
    QPushButton* inBrowser_;
    QTextBrowser* browser_;
};

// The program's one help window, or nullptr before the first F1 (and after its owner closed).
CHelpWindow* HelpWindow();

// Shows the page of `context` in the current language in the help window, brought to the front.
// While a modal window runs, the help window belongs to it, so that it can be used beside it.
void OpenHelp(int context);

class QObject;
// F1 in the window (a QWidget or QWindow) opens the page of `context`.
void BindHelpKey(QObject* window, int context);
