/*
 * Records the view as a video file: the view's thread offers snapshot frames, and a worker thread
 * started by Begin composes each one and writes it through file_ with its time since the start.
 * The mutex guards the queue, the spare frames, the offer and repeat times, the stop flag and the
 * error; the condition variable wakes the worker for a frame, a stop or a repeat that falls due.
 * Frames travel in a loop: TakeFrame hands out spare storage, Offer queues it, and the worker
 * returns the one it replaces to the spares through Recycle. Stop joins the worker, which finishes
 * the file.
 */
#include "view/screen_recorder.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

namespace {

int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The snapshot background, as for snapshot files.
const QColor kBackground(Qt::white);

}  // namespace

ScreenRecorder::ScreenRecorder(Failure failed, Clock clock)
    : failed_(std::move(failed)), clock_(clock ? std::move(clock) : Clock(SteadyMs))
{
}

ScreenRecorder::~ScreenRecorder()
{
    Stop();
}

int64_t ScreenRecorder::Now() const
{
    // Milliseconds since Begin; before the first Begin startMs_ holds its initial value.
    return clock_() - startMs_;
}

void ScreenRecorder::SetError(VideoError error, const QString& text)
{
    std::lock_guard lock(mutex_);
    error_ = error;
    errorText_ = text;
}

VideoError ScreenRecorder::Error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

QString ScreenRecorder::ErrorText() const
{
    std::lock_guard lock(mutex_);
    return errorText_;
}

bool ScreenRecorder::Start(const QString& folder, const VideoSettings& settings)
{
    // A second Start while recording keeps the recording running and reports success.
    if (Recording()) {
        return true;
    }
    SetError(VideoError::None, QString());
    if (folder.isEmpty()) {
        SetError(VideoError::Write, QString::fromLocal8Bit(std::strerror(ENOENT)));
        return false;
    }
    const QString extension = VideoFile::Extension(settings.format);
    int fd = -1;
    // The search and the exclusive open are not one step, so a name taken in between makes the
    // loop search again.
    for (;;) {
        path_ = NextNumberedPath(folder, kFilePrefix, extension, SnapshotNameTaken);
        if (path_.isEmpty()) {
            SetError(VideoError::Write, QString::fromLocal8Bit(std::strerror(EEXIST)));
            return false;
        }
        // A file that appeared since the search is never overwritten: the next number is taken.
        fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            break;
        }
        if (errno != EEXIST) {
            SetError(VideoError::Write, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return Begin(fd, settings);
}

bool ScreenRecorder::StartFile(const QString& path, const VideoSettings& settings)
{
    if (Recording()) {
        return true;
    }
    SetError(VideoError::None, QString());
    path_ = path;
    // A user's file is never replaced.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(VideoError::Write, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return Begin(fd, settings);
}

bool ScreenRecorder::Begin(int fd, const VideoSettings& settings)
{
    if (!file_.Open(fd, settings)) {
        SetError(file_.Error(), file_.ErrorText());
        // The empty file just created is removed, so a failed start leaves nothing behind.
        QFile::remove(path_);
        return false;
    }
    frameSize_ = file_.Size();
    // A cap of 30 gives 1000 / 30 = 33 ms between frames; a cap outside 1..1000 is clamped first,
    // so the interval is never 0.
    minIntervalMs_ = 1000 / std::clamp(settings.frameRateCap, 1, 1000);
    startMs_ = clock_();
    frames_ = 0;
    dropped_ = 0;
    endedMs_ = -1;
    {
        std::lock_guard lock(mutex_);
        // Set one interval back so a frame offered at time 0 is not held back by the cap.
        lastOfferMs_ = -minIntervalMs_;
        lastRepeatMs_ = -minIntervalMs_;
        stop_ = false;
        queue_.clear();
    }
    thread_ = std::thread([this] { Main(); });
    return true;
}

int64_t ScreenRecorder::NextFrameDueMs() const
{
    std::lock_guard lock(mutex_);
    // With the last offer at 100 ms, an interval of 33 ms and Now() at 120 ms, the next frame is
    // due in 13 ms; a time already past gives 0.
    return std::max<int64_t>(0, std::max(lastOfferMs_, lastRepeatMs_) + minIntervalMs_ - Now());
}

SnapshotFrame ScreenRecorder::TakeFrame()
{
    std::lock_guard lock(mutex_);
    if (spare_.empty()) {
        // With no spare, an empty frame is returned and its storage is allocated by the first copy
        // into it.
        return {};
    }
    SnapshotFrame frame = std::move(spare_.back());
    spare_.pop_back();
    return frame;
}

void ScreenRecorder::Recycle(SnapshotFrame&& frame)
{
    std::lock_guard lock(mutex_);
    // The spares are bounded by the queue length, so frames beyond it are released here.
    if (static_cast<int>(spare_.size()) <= kQueueLength) {
        spare_.push_back(std::move(frame));
    }
}

void ScreenRecorder::Offer(SnapshotFrame frame)
{
    if (!Recording()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (stop_) {
            return;
        }
        // A repeat the encoder has just made keeps the cap's distance from the frame after it.
        lastOfferMs_ = std::max(Now(), lastRepeatMs_ + minIntervalMs_);
        // A full queue drops its oldest frame rather than the new one, and counts it in dropped_.
        if (static_cast<int>(queue_.size()) >= kQueueLength) {
            spare_.push_back(std::move(queue_.front().frame));
            queue_.pop_front();
            ++dropped_;
        }
        queue_.push_back({std::move(frame), lastOfferMs_});
    }
    wake_.notify_one();
}

bool ScreenRecorder::Stop()
{
    if (!Recording()) {
        return Error() == VideoError::None;
    }
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        stopMs_ = Now();
    }
    wake_.notify_one();
    // The worker drains the queued frames, writes the last picture up to stopMs_ and finishes the
    // file before the join returns.
    thread_.join();
    thread_ = {};
    return Error() == VideoError::None;
}

ScreenRecorder::Status ScreenRecorder::CurrentStatus() const
{
    Status status;
    const int64_t ended = endedMs_;
    // Once the worker has ended, its end time stays the elapsed time; before any recording it is
    // 0.
    status.elapsedMs = ended >= 0 ? ended : (Recording() ? Now() : 0);
    status.bytes = file_.BytesWritten();
    status.frames = frames_;
    status.dropped = dropped_;
    return status;
}

void ScreenRecorder::Main()
{
    SnapshotFrame current;
    Image24 composed;
    const ImageBuffer* picture = nullptr;  // current.screen or composed
    int64_t lastMs = -1;
    bool stopped = false;
    bool ok = true;
    while (ok) {
        std::optional<Queued> next;
        int64_t repeatMs = -1;
        {
            std::unique_lock lock(mutex_);
            // The picture is repeated a second after it came, or earlier when a key frame is due,
            // so that a fragment reaches the disk at least once a second; never sooner than the
            // frame-rate cap allows.
            const int64_t repeatAt =
                std::max(std::min(lastMs + kRepeatMs, file_.NextKeyFrameMs()), lastMs + minIntervalMs_);
            // Before the first picture arrives nothing is due, so the worker only waits for a
            // frame or the stop.
            const auto due = [&] { return picture != nullptr && Now() >= repeatAt; };
            const auto ready = [&] { return !queue_.empty() || stop_ || due(); };
            if (picture != nullptr) {
                const auto deadline =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(repeatAt - Now());
                wake_.wait_until(lock, deadline, ready);
            } else {
                wake_.wait(lock, ready);
            }
            // Queued frames come before the stop, so every frame offered before Stop is still
            // written.
            if (!queue_.empty()) {
                next.emplace(std::move(queue_.front()));
                queue_.pop_front();
            } else if (stop_) {
                stopped = true;
                repeatMs = stopMs_;
            } else if (due()) {
                repeatMs = repeatAt;
                lastRepeatMs_ = repeatAt;
            } else {
                continue;
            }
        }
        if (next) {
            Recycle(std::move(current));
            current = std::move(next->frame);
            if (current.ScreenAlone()) {
                picture = &current.screen;
            } else {
                // A frame with skin or drawings is composed onto the white background; a screen
                // alone is written straight from its own storage.
                ComposeSnapshot(&composed, kBackground, current);
                picture = &composed;
            }
            lastMs = next->ms;
        } else if (stopped) {
            // The last picture lasts until the stop, so the file is as long as the recording.
            if (picture == nullptr || repeatMs <= lastMs) {
                // Nothing is written for a stop at or before the last frame's time, or when no
                // picture ever came.
                break;
            }
            // With the last frame at 900 ms, a stop at 1000 ms and an interval of 33 ms, the last
            // picture is written again at 1000 ms.
            lastMs = std::max(repeatMs, lastMs + minIntervalMs_);
        } else {
            lastMs = repeatMs;
        }
        ok = picture == &composed ? file_.Write(composed, lastMs) : file_.Write(current.screen, lastMs);
        // The count includes a write that failed; that failure ends the loop.
        ++frames_;
        if (stopped) {
            break;
        }
    }
    endedMs_ = Now();
    ok = file_.Finish() && ok;
    if (!ok) {
        SetError(file_.Error() != VideoError::None ? file_.Error() : VideoError::Write, file_.ErrorText());
        std::lock_guard lock(mutex_);
        stopped = stop_;
    }
    // The failure handler runs only for a failure the worker met on its own; after a requested
    // stop, Stop's result reports it.
    if (!ok && !stopped && failed_) {
        failed_();
    }
}
