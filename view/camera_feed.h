#pragma once
// The camera feed: one worker thread per connection that renders the camera picture five times a
// second and publishes it in the camera block, or idles while the feed is off.
//
// The block is made only once the user wants the feed: its name is the same for every user of the
// machine, and a program that never publishes must not hold it. The thread runs while a connection
// is established and the block is ours; Stop() wakes it and waits for it, so it ends at once
// rather than after its current wait. The feed's options are handed over by SetOptions(), never
// read by the thread from the settings record. The thread never waits for the UI: its waits are a
// gate that the UI opens.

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
    // Tells the user why no feed runs, once each time the feed is turned on (called on the UI
    // thread): the system's text, and whether another program or user holds the block.
    using Report = std::function<void(const QString& failure, bool heldElsewhere)>;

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

    // Turning the feed on makes the block, if it is not made yet, and starts the thread while
    // connected; turning it off marks the picture invalid at once; any change wakes the thread.
    void SetOptions(const Options& options);
    Options CurrentOptions() const;
    // A connection is established: with the feed on, as turning it on.
    void Start();
    // The connection has ended: marks the picture invalid and ends the thread, waiting for it.
    void Stop();
    bool Running() const { return running_; }
    void ClearValid();
    // Stops and removes the block; false when it could not be unmapped.
    bool Close();
    const CameraBlock& Block() const { return block_; }

private:
    // Makes the block unless it is made (a failure is reported once per turning on) and, while
    // connected, starts the thread unless it runs.
    void Launch();
    void Main();
    // Waits up to `ms` or until woken; false when the thread is to end.
    bool Wait(int ms);

    Render render_;
    Report report_;
    CameraBlock block_;
    Image24 picture_;
    std::thread thread_;
    bool connected_ = false;  // UI thread only
    bool reported_ = false;   // UI thread only: the failure since the feed was turned on is told
    std::atomic<bool> running_{false};
    std::atomic<bool> show_{false};
    std::atomic<bool> stretch_{true};
    std::atomic<bool> withDraw_{false};
    std::mutex gate_;
    std::condition_variable wake_;
    bool stop_ = false;   // under gate_
    bool woken_ = false;  // under gate_
};
