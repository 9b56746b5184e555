#pragma once
// What a worker thread beside a progress window may do: report status, a preview and the
// percentage, and learn whether the user cancelled. Implementations are safe to call from any
// thread; a worker never touches the window itself.
//
// While the user is being asked whether to cancel, every call waits at a gate (mutex + condition
// variable) until the question is answered, so the worker pauses at a well-defined point and never
// holds a lock of its own while it waits. Workers stop before their next file once IsCancelled()
// reports true.

#include <QImage>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// The answers to "replace the existing file?".
enum class ReplaceChoice { Replace, Skip, ReplaceAll, SkipAll, Cancel };

class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;
    virtual void SetStatusText(const QString& text) = 0;
    // Drawn into the preview area, fitted with its proportions kept.
    virtual void SetPreview(const QImage& picture) = 0;
    // 0..100; a repeated value is ignored.
    virtual void SetProgress(int percent) = 0;
    virtual bool IsCancelled() = 0;
    // The cancelled flag without waiting at the gate: for checks made while a call waits on the
    // device.
    virtual bool CancelledNow() { return IsCancelled(); }
    // Asks the user the question about an existing file and waits for the answer. A reporter that
    // cannot ask keeps the file.
    virtual ReplaceChoice AskReplace(const QString& question)
    {
        static_cast<void>(question);
        return ReplaceChoice::Skip;
    }
};

// The worker of a progress window: runs on its own thread with the list it was given.
using ProgressWorker = std::function<void(const QStringList& files, ProgressReporter& progress)>;

// Options of a progress window (one byte of flags).
enum ProgressOption : uint8_t {
    kProgressCancellable = 0x01,      // the window has a Cancel button
    kProgressAskBeforeCancel = 0x02,  // Cancel asks a yes/no question first
};

// The gate and the cancelled flag shared by the window (user-interface thread) and its worker.
class ProgressGate {
public:
    // The question is open: Pass() blocks from now on.
    void Close();
    // The question is answered: waiting workers go on.
    void Open();
    // Returns at once while open; waits while closed.
    void Pass();
    void Cancel();
    bool Cancelled() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    bool closed_ = false;
    bool cancelled_ = false;
};

// The remaining-time line for `percent` done after `elapsedSeconds`: r = elapsed × (100 − p) / p;
// "%d minute(s) remaining" with whole minutes from 60 seconds on, "%d second(s) remaining" for 1
// to 59 seconds, empty otherwise (and for p ≤ 0).
QString RemainingTimeText(int64_t elapsedSeconds, int percent);
