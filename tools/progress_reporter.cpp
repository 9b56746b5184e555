/*
 * Implements the gate as a closed flag under a mutex: Pass() waits on the condition variable until
 * Open() clears the flag. Beside it is a cancelled flag that stays set, and the remaining-time
 * text is computed here too.
 */
#include "tools/progress_reporter.h"

void ProgressGate::Close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
}

void ProgressGate::Open()
{
    {
        std::lock_guard lock(mutex_);
        closed_ = false;
    }
    opened_.notify_all();
}

void ProgressGate::Pass()
{
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return !closed_; });
}

void ProgressGate::Cancel()
{
    std::lock_guard lock(mutex_);
    cancelled_ = true;
}

bool ProgressGate::Cancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

QString RemainingTimeText(int64_t elapsedSeconds, int percent)
{
    if (percent <= 0 || elapsedSeconds < 0) {
        return {};
    }
    // Worked: 30 s at 20 % gives 30 × 80 / 20 = 120 s, shown as 2 minute(s).
    const int64_t remaining = elapsedSeconds * (100 - percent) / percent;
    if (remaining >= 60) {
        return QStringLiteral("%1 minute(s) remaining").arg(remaining / 60);
    }
    if (remaining >= 1) {
        return QStringLiteral("%1 second(s) remaining").arg(remaining);
    }
    return {};
}
