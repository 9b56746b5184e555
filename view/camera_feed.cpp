#include "view/camera_feed.h"

#include <chrono>

CameraFeed::CameraFeed(Render render, Report report) : render_(std::move(render)), report_(std::move(report))
{
    // A feed of ours that ended in a crash left its last picture marked valid; readers that know
    // only that field would show it until the next connection.
    CameraBlock::ClearStale(camera::BlockName());
}

CameraFeed::~CameraFeed()
{
    Stop();
}

void CameraFeed::SetOptions(const Options& options)
{
    const bool turnedOn = options.show && !show_;
    stretch_ = options.stretch;
    withDraw_ = options.withDraw;
    {
        // Under the gate, so that a picture being published cannot mark the block valid again.
        std::lock_guard lock(gate_);
        show_ = options.show;
        if (!options.show) {
            block_.ClearValid();
        }
        woken_ = true;
    }
    wake_.notify_all();
    if (turnedOn) {
        reported_ = false;
        Launch();
    }
}

CameraFeed::Options CameraFeed::CurrentOptions() const
{
    return {show_, stretch_, withDraw_};
}

void CameraFeed::Start()
{
    connected_ = true;
    if (show_) {
        Launch();
    }
}

void CameraFeed::Launch()
{
    if (!block_.IsMapped()) {
        QString failure;
        if (!block_.Create(camera::BlockName(), failure)) {
            // No feed until it is turned on again or the next connection finds the block free;
            // said once, not at every connection.
            if (!reported_) {
                reported_ = true;
                report_(failure, block_.HeldElsewhere());
            }
            return;
        }
    }
    if (!connected_ || thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(gate_);
        stop_ = false;
        woken_ = false;
    }
    running_ = true;
    thread_ = std::thread([this] { Main(); });
}

void CameraFeed::Stop()
{
    connected_ = false;
    {
        std::lock_guard lock(gate_);
        stop_ = true;
        block_.ClearValid();
    }
    if (!thread_.joinable()) {
        return;
    }
    wake_.notify_all();
    thread_.join();
    thread_ = {};
}

void CameraFeed::ClearValid()
{
    std::lock_guard lock(gate_);
    block_.ClearValid();
}

bool CameraFeed::Close()
{
    Stop();
    return block_.Remove();
}

bool CameraFeed::Wait(int ms)
{
    std::unique_lock lock(gate_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_ || woken_; });
    woken_ = false;
    return !stop_;
}

void CameraFeed::Main()
{
    bool go = true;
    while (go) {
        if (!show_) {
            block_.ClearValid();
            go = Wait(kIdleIntervalMs);
            continue;
        }
        render_(picture_, stretch_, withDraw_);
        {
            // The feed may have been turned off while the picture was drawn; it stays invalid then.
            std::lock_guard lock(gate_);
            if (show_ && !stop_) {
                block_.Publish(picture_);
            }
        }
        go = Wait(kPictureIntervalMs);
    }
    running_ = false;
}
