#pragma once
// The camera feed: one worker thread per connection that renders the camera picture five times a
// second and publishes it in the camera block, or idles while the feed is off.
//
// The UI thread starts the thread when a connection is established and stops it when the
// connection ends (Stop() wakes it and waits for it, so it ends at once rather than after its
// current wait). The feed's options are handed over by SetOptions(), never read by the thread
// from the settings record. The thread never waits for the UI: its waits are a gate that the UI
// opens.

#include "platform/camera_block.h"
#include "platform/image.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CameraFeed {
public:
    // Draws one picture (called on the camera thread; takes whatever locks it needs).
    using Render = std::function<void(Image24& picture, bool stretch, bool withDraw)>;
    // Tells the user why no feed runs (called on the thread that called Start()).
    using Report = std::function<void(const QString& text)>;

    struct Options {
        bool show = false;
        bool stretch = true;
        bool withDraw = false;
    };

    static constexpr int kPictureIntervalMs = 200;
    static constexpr int kIdleIntervalMs = 2000;

    // Clears a picture that a crashed feed left marked valid in the block.
    CameraFeed(Render render, Report report);
    ~CameraFeed();  // stops the thread; the block stays until Close()
    CameraFeed(const CameraFeed&) = delete;
    CameraFeed& operator=(const CameraFeed&) = delete;

    // Turning the feed off marks the picture invalid at once; any change wakes the thread.
    void SetOptions(const Options& options);
    Options CurrentOptions() const;
    // Maps the block on first use (reporting a failure, after which no thread runs) and starts
    // the thread; nothing when it runs already.
    void Start();
    // Marks the picture invalid and ends the thread, waiting for it.
    void Stop();
    bool Running() const { return running_; }
    void ClearValid();
    // Stops and removes the block; false when it could not be unmapped.
    bool Close();
    const CameraBlock& Block() const { return block_; }

private:
    void Main();
    // Waits up to `ms` or until woken; false when the thread is to end.
    bool Wait(int ms);

    Render render_;
    Report report_;
    CameraBlock block_;
    Image24 picture_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> show_{false};
    std::atomic<bool> stretch_{true};
    std::atomic<bool> withDraw_{false};
    std::mutex gate_;
    std::condition_variable wake_;
    bool stop_ = false;   // under gate_
    bool woken_ = false;  // under gate_
};
