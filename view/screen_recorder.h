#pragma once
// Screen recording: the view's pictures into a numbered video file in the snapshot folder,
// encoded on a thread of its own.
//
// The UI thread copies each new picture's sources (TakeFrame, fill, Offer) and is done: composing,
// letter-boxing and encoding happen on the encoder thread. Frames are time-stamped on arrival in
// milliseconds from the start. A bounded queue sits between the two; when the encoder falls behind,
// the oldest waiting frame is dropped and counted. While nothing arrives the last picture is
// repeated once a second (as a key frame, so the file on disk is never more than a second behind),
// so that players keep showing it, and Stop() shows it until the stop. Repeats keep to the
// frame-rate cap as the offered frames do.
//
// The encoder thread never waits for the UI: a failure of the file is reported through the callback
// (on the encoder thread) and the thread finishes the file as far as it can and ends.

#include "platform/video_file.h"
#include "view/snapshot.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ScreenRecorder {
public:
    using Clock = std::function<int64_t()>;  // milliseconds, monotonic
    using Failure = std::function<void()>;

    static constexpr int kQueueLength = 4;
    static constexpr int64_t kRepeatMs = 1000;
    static inline const QString kFilePrefix = QStringLiteral("Record");

    explicit ScreenRecorder(Failure failed, Clock clock = {});
    ~ScreenRecorder();  // stops a recording
    ScreenRecorder(const ScreenRecorder&) = delete;
    ScreenRecorder& operator=(const ScreenRecorder&) = delete;

    // Creates the first free folder + "Record" + "001" … "999" + extension (never an existing
    // file) and starts encoding into it. False, with Error() and ErrorText(), when the file cannot
    // be created or the encoder cannot start; no file is left behind then.
    bool Start(const QString& folder, const VideoSettings& settings);
    // The same into `path`, which must not exist yet.
    bool StartFile(const QString& path, const VideoSettings& settings);
    bool Recording() const { return thread_.joinable(); }
    QString Path() const { return path_; }
    QSize FrameSize() const { return frameSize_; }

    // Milliseconds until the frame-rate cap lets the next frame in (0: now).
    int64_t NextFrameDueMs() const;
    // A frame to fill, with storage of an earlier one where there is one.
    SnapshotFrame TakeFrame();
    void Offer(SnapshotFrame frame);

    // Shows the last picture until now, finishes the file and ends the thread; false when the file
    // failed (now or earlier).
    bool Stop();

    struct Status {
        int64_t elapsedMs = 0;
        int64_t bytes = 0;
        int64_t frames = 0;   // encoded, repeats included
        int64_t dropped = 0;  // lost because the encoder fell behind
    };
    Status CurrentStatus() const;
    // The failure of the last Start() or of the file while it was written.
    VideoError Error() const;
    QString ErrorText() const;

private:
    struct Queued {
        SnapshotFrame frame;
        int64_t ms;
    };
    // Encoding into the new file `fd` at path_.
    bool Begin(int fd, const VideoSettings& settings);
    void Main();
    int64_t Now() const;
    void Recycle(SnapshotFrame&& frame);
    void SetError(VideoError error, const QString& text);

    Failure failed_;
    Clock clock_;
    VideoFile file_;
    QString path_;
    QSize frameSize_;
    int64_t startMs_ = 0;
    int64_t minIntervalMs_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Queued> queue_;             // under mutex_
    std::vector<SnapshotFrame> spare_;     // under mutex_
    bool stop_ = false;                    // under mutex_
    int64_t stopMs_ = 0;                   // under mutex_
    int64_t lastOfferMs_ = 0;              // under mutex_
    int64_t lastRepeatMs_ = 0;             // under mutex_
    VideoError error_ = VideoError::None;  // under mutex_
    QString errorText_;                    // under mutex_
    std::atomic<int64_t> frames_{0};
    std::atomic<int64_t> dropped_{0};
    std::atomic<int64_t> endedMs_{-1};  // the elapsed time frozen when the thread ended
};
