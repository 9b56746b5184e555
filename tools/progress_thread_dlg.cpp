/*
 * Builds the progress window, the reporter its worker uses, and RunProgressThread, which ties them
 * to a thread. Each worker call passes the gate, then posts a queued call whose Apply method
 * updates a widget on the window's thread; AskReplace instead blocks the worker on a promise the
 * window fulfils. reject() turns Cancel into the cancelled flag, closing the gate while the yes/no
 * question is open. WorkerFinished sets closing_, after which the window accepts. A thread-local
 * ProgressCancel pointer lets an outer Scope cancel whichever window runs on its thread.
 */
#include "tools/progress_thread_dlg.h"

#include "app/language.h"
#include "platform/message_box.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <future>

#include <system_error>
#include <thread>
#include <utility>

// Hands every report to the window's thread as a queued call; waits at the gate first.
class CProgressThreadDlg::QueuedReporter : public ProgressReporter {
public:
    explicit QueuedReporter(CProgressThreadDlg* dialog) : dialog_(dialog) {}

    void SetStatusText(const QString& text) override
    {
        // Passing the gate first is what holds the worker while the cancel question is open; the
        // report is posted only after the answer.
        dialog_->gate_.Pass();
        QMetaObject::invokeMethod(dialog_, [d = dialog_, text] { d->ApplyStatus(text); }, Qt::QueuedConnection);
    }
    void SetPreview(const QImage& picture) override
    {
        dialog_->gate_.Pass();
        QMetaObject::invokeMethod(dialog_, [d = dialog_, picture] { d->ApplyPreview(picture); },
                                  Qt::QueuedConnection);
    }
    void SetProgress(int percent) override
    {
        dialog_->gate_.Pass();
        QMetaObject::invokeMethod(dialog_, [d = dialog_, percent] { d->ApplyProgress(percent); },
                                  Qt::QueuedConnection);
    }
    bool IsCancelled() override
    {
        // Waits at the gate first, so a cancel chosen in the open question is what this check
        // returns.
        dialog_->gate_.Pass();
        return dialog_->gate_.Cancelled();
    }
    // No gate here, so a check made while waiting on the device does not block behind the
    // question.
    bool CancelledNow() override { return dialog_->gate_.Cancelled(); }
    ReplaceChoice AskReplace(const QString& question) override
    {
        dialog_->gate_.Pass();
        // Shared, so the queued call and a pendingReplace_ deferred behind the cancel question
        // both set the same promise.
        auto answer = std::make_shared<std::promise<ReplaceChoice>>();
        std::future<ReplaceChoice> future = answer->get_future();
        QMetaObject::invokeMethod(dialog_, [d = dialog_, question, answer] { d->AskReplace(question, answer); },
                                  Qt::QueuedConnection);
        // The worker blocks here until the window's AskReplace sets the answer, either at once or
        // after the cancel question.
        return future.get();
    }

private:
    CProgressThreadDlg* dialog_;
};

// A one-pixel black frame, white inside, the picture fitted with its proportions kept and centred.
class CProgressThreadDlg::PreviewArea : public QWidget {
public:
    explicit PreviewArea(QWidget* parent) : QWidget(parent) { setFixedSize(200, 150); }
    void SetPicture(const QImage& picture)
    {
        picture_ = picture;
        update();
    }
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        // Inside the one-pixel border: a 400×100 picture in the 198×148 area scales to 198×49 and
        // is centred vertically.
        const QRect inside = rect().adjusted(1, 1, -1, -1);
        painter.fillRect(inside, Qt::white);
        if (picture_.isNull() || inside.isEmpty()) {
            return;
        }
        const QSize fitted = picture_.size().scaled(inside.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), fitted);
        target.moveCenter(inside.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture_);
    }

private:
    QImage picture_;
};

CProgressThreadDlg::CProgressThreadDlg(uint8_t options, QWidget* parent)
    : QDialog(parent), options_(options), reporter_(std::make_unique<QueuedReporter>(this))
{
    setModal(true);
    setProperty(kWaitsForWork, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    status_ = new QLabel(this);
    // It names the files being copied.
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setMinimumWidth(320);
    preview_ = new PreviewArea(this);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    remaining_ = new QLabel(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(preview_, 0, Qt::AlignHCenter);
    layout->addWidget(bar_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(remaining_, 1);
    // Only with kProgressCancellable; the button goes through reject(), the same path as Escape
    // and the title bar's close.
    if (Cancellable()) {
        cancelButton_ = new QPushButton(theLanguage.GetString(QStringLiteral("IDS_PROGRESS_BTN_CANCEL")), this);
        connect(cancelButton_, &QPushButton::clicked, this, &CProgressThreadDlg::reject);
        bottom->addWidget(cancelButton_);
    }
    layout->addLayout(bottom);
}

CProgressThreadDlg::~CProgressThreadDlg() = default;

void CProgressThreadDlg::SetTitle(const QString& title)
{
    if (!title.isEmpty()) {
        setWindowTitle(title);
    }
}

ProgressReporter& CProgressThreadDlg::Reporter()
{
    return *reporter_;
}

QString CProgressThreadDlg::StatusText() const
{
    return status_->text();
}

QString CProgressThreadDlg::RemainingText() const
{
    return remaining_->text();
}

QImage CProgressThreadDlg::Preview() const
{
    return preview_->Picture();
}

void CProgressThreadDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show starts the clock and zeroes the bar; ApplyProgress drops reports that
    // arrive earlier, so the remaining time counts from the window's appearance.
    if (!initialised_) {
        bar_->setValue(0);
        position_ = 0;
        started_.start();
        initialised_ = true;
    }
}

void CProgressThreadDlg::ApplyStatus(const QString& text)
{
    status_->setText(text);
}

void CProgressThreadDlg::ApplyPreview(const QImage& picture)
{
    preview_->SetPicture(picture);
}

void CProgressThreadDlg::ApplyProgress(int percent)
{
    // A repeat of the shown value changes nothing and is ignored.
    if (!initialised_ || percent == position_) {
        return;
    }
    position_ = percent;
    bar_->setValue(percent);
    if (percent > 0) {
        // Whole seconds: 45 000 ms at 30 % gives 45 × 70 / 30 = 105 s, "1 minute(s) remaining".
        remaining_->setText(RemainingTimeText(started_.elapsed() / 1000, percent));
    }
}

void CProgressThreadDlg::AskReplace(const QString& question, const std::shared_ptr<std::promise<ReplaceChoice>>& answer)
{
    // One box at a time: the cancel question is answered first, and asks this one afterwards.
    if (asking_) {
        // The answer stays unset, so the worker keeps waiting on its future until then.
        pendingReplace_ = [this, question, answer] { AskReplace(question, answer); };
        return;
    }
    if (gate_.Cancelled()) {
        answer->set_value(ReplaceChoice::Cancel);
        return;
    }
    const auto text = [](const char* key) { return theLanguage.GetString(QString::fromLatin1(key)); };
    MessageRequest request;
    request.owner = this;
    request.text = question;
    request.icon = QMessageBox::Question;
    request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::NoToAll |
                      QMessageBox::Cancel;
    request.defaultButton = QMessageBox::No;
    request.buttonTexts = {{QMessageBox::Yes, text("IDS_REPLACE_BTN_REPLACE")},
                           {QMessageBox::No, text("IDS_REPLACE_BTN_SKIP")},
                           {QMessageBox::YesToAll, text("IDS_REPLACE_BTN_REPLACEALL")},
                           {QMessageBox::NoToAll, text("IDS_REPLACE_BTN_SKIPALL")},
                           {QMessageBox::Cancel, text("IDS_PROGRESS_BTN_CANCEL")}};
    // While the box's modal loop runs, asking_ makes reject() ignore Cancel and the close button,
    // and keeps WorkerFinished from closing.
    asking_ = true;
    const QMessageBox::StandardButton pressed = ShowMessage(request);
    asking_ = false;
    ReplaceChoice choice = ReplaceChoice::Cancel;
    switch (pressed) {
    case QMessageBox::Yes:
        choice = ReplaceChoice::Replace;
        break;
    case QMessageBox::No:
        choice = ReplaceChoice::Skip;
        break;
    case QMessageBox::YesToAll:
        choice = ReplaceChoice::ReplaceAll;
        break;
    case QMessageBox::NoToAll:
        choice = ReplaceChoice::SkipAll;
        break;
    // Cancel, or any other result such as a box closed without a button, cancels the whole job and
    // not only this file.
    default:
        gate_.Cancel();
        break;
    }
    answer->set_value(choice);
}

void CProgressThreadDlg::WorkerFinished()
{
    // Set first, so any later Cancel press, Escape or close just accepts the window instead of
    // asking.
    closing_ = true;
    // While the cancel question is open the answer comes first; reject() closes afterwards.
    if (!asking_) {
        done(Accepted);
    }
}

void CProgressThreadDlg::reject()
{
    if (closing_) {
        if (!asking_) {
            done(Accepted);
        }
        return;
    }
    // Nothing happens without a Cancel button, while a question is already open, or once the work
    // is cancelled.
    if (!Cancellable() || asking_ || gate_.Cancelled()) {
        return;
    }
    if ((options_ & kProgressAskBeforeCancel) == 0) {
        // Without the question only the flag is set; the window stays until the worker returns.
        gate_.Cancel();
        return;
    }
    asking_ = true;
    gate_.Close();
    // The worker waits at the gate on its next report while the user decides.
    if (AskYesNo(this, question_)) {
        gate_.Cancel();
    }
    gate_.Open();
    asking_ = false;
    if (pendingReplace_) {
        // Not inside this call: a button's notification.
        QMetaObject::invokeMethod(this, std::exchange(pendingReplace_, nullptr), Qt::QueuedConnection);
    }
    // The worker ended while the question was open, and WorkerFinished left the closing to here.
    if (closing_) {
        done(Accepted);
    }
}

void CProgressThreadDlg::closeEvent(QCloseEvent* event)
{
    // The window closes when the worker ends; the title bar's close button counts as Cancel.
    if (!closing_) {
        event->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(event);
}

namespace {

// Each thread has its own current cancel, null while no Scope lives on it; Scopes nest through
// previous_.
ProgressCancel*& CurrentCancel()
{
    thread_local ProgressCancel* current = nullptr;
    return current;
}

}  // namespace

void ProgressCancel::Cancel()
{
    cancelled_ = true;
    if (window_) {
        window_->CancelWithoutAsking();
    }
}

ProgressCancel::Scope::Scope(ProgressCancel& cancel) : previous_(std::exchange(CurrentCancel(), &cancel))
{
}

ProgressCancel::Scope::~Scope()
{
    CurrentCancel() = previous_;
}

bool RunProgressThread(const ProgressWorker& worker, const QString& title, const QStringList& files,
                       uint8_t options, const QString& cancelQuestion, QWidget* parent)
{
    CProgressThreadDlg dialog(options, parent);
    dialog.SetTitle(title);
    dialog.SetCancelQuestion(cancelQuestion);
    if (ProgressCancel* cancel = CurrentCancel()) {
        cancel->window_ = &dialog;
        // A cancel made before the window existed is passed on, so the worker's first
        // IsCancelled() reports true.
        if (cancel->cancelled_) {
            dialog.CancelWithoutAsking();
        }
    }
    std::thread thread;
    try {
        // The dialog and worker are taken by reference, which holds because join() below runs
        // before either leaves scope; the list is copied.
        thread = std::thread([&dialog, &worker, files] {
            worker(files, dialog.Reporter());
            QMetaObject::invokeMethod(&dialog, [d = &dialog] { d->WorkerFinished(); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return false;
    }
    // This window calls done() only once WorkerFinished has set closing_, so exec() ends after the
    // worker has returned.
    dialog.exec();
    thread.join();
    return !dialog.Cancelled();
}
