#pragma once
// CProgressThreadDlg: a modal window beside one worker thread. The window shows a status line, a
// preview picture, a progress bar with the remaining time and, when asked for, a Cancel button
// whose press may first ask a yes/no question. The worker reports only through ProgressReporter
// (tools/progress_reporter.h), which is safe from its thread; while the question is open the
// worker waits at the gate on its next call. The window closes itself when the worker returns;
// Cancel never closes it early, so the worker always ends on its own terms.
//
// Typical use from a command handler (user-interface thread, never from a socket or timer
// callback, because it runs a modal loop):
//
//     const bool done = RunProgressThread(
//         [](const QStringList& files, ProgressReporter& progress) {
//             for (const QString& file : files) {
//                 if (progress.IsCancelled()) return;
//                 progress.SetStatusText(file);
//                 ...
//                 progress.SetProgress(percent);
//             }
//         },
//         title, files, kProgressCancellable | kProgressAskBeforeCancel, question, this);

#include "tools/progress_reporter.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>

#include <functional>
#include <future>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

class CProgressThreadDlg : public QDialog {
    Q_OBJECT
public:
    // options: ProgressOption flags.
    explicit CProgressThreadDlg(uint8_t options, QWidget* parent = nullptr);
    ~CProgressThreadDlg() override;

    void SetTitle(const QString& title);
    void SetCancelQuestion(const QString& question) { question_ = question; }

    // The worker's side; valid as long as the window lives.
    ProgressReporter& Reporter();
    // Called (through the reporter's thread) when the worker has returned: the window closes.
    void WorkerFinished();

    bool Cancelled() const { return gate_.Cancelled(); }
    // Ends the work as Cancel does, without the question.
    void CancelWithoutAsking() { gate_.Cancel(); }
    bool Cancellable() const { return (options_ & kProgressCancellable) != 0; }

    // What the window shows, for tests and accessibility.
    QString StatusText() const;
    QString RemainingText() const;
    int Position() const { return position_; }
    QImage Preview() const;
    QPushButton* CancelButton() const { return cancelButton_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class QueuedReporter;
    class PreviewArea;

    void ApplyStatus(const QString& text);
    void ApplyPreview(const QImage& picture);
    void ApplyProgress(int percent);
    // Shows the replace question (after any open cancel question) and hands the answer over.
    void AskReplace(const QString& question, const std::shared_ptr<std::promise<ReplaceChoice>>& answer);

    uint8_t options_;
    QString question_;
    ProgressGate gate_;
    std::unique_ptr<QueuedReporter> reporter_;
    QLabel* status_ = nullptr;
    PreviewArea* preview_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* remaining_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QElapsedTimer started_;
    int position_ = 0;
    bool initialised_ = false;
    bool closing_ = false;
    bool asking_ = false;
    std::function<void()> pendingReplace_;  // a replace question behind the cancel question
};

// The Cancel of the progress windows that code of others runs on a caller's behalf: while a
// ProgressCancel::Scope lives, each progress window run on this thread answers to that cancel, and
// Cancel() ends its work as the window's Cancel would, without the question (also before the
// window has opened).
class ProgressCancel {
public:
    void Cancel();

    class Scope {
    public:
        explicit Scope(ProgressCancel& cancel);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ProgressCancel* previous_;
    };

private:
    friend bool RunProgressThread(const ProgressWorker&, const QString&, const QStringList&, uint8_t,
                                  const QString&, QWidget*);
    bool cancelled_ = false;
    QPointer<CProgressThreadDlg> window_;
};

// Runs `worker(files, reporter)` on a thread of its own beside a modal CProgressThreadDlg with the
// given title and cancel question, and returns once the worker has ended: true unless the user
// cancelled; false at once when no thread can be started.
bool RunProgressThread(const ProgressWorker& worker, const QString& title, const QStringList& files,
                       uint8_t options, const QString& cancelQuestion, QWidget* parent);
