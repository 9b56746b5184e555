#pragma once
// ScreenSurface: the view's ScreenImage, the device screen in the current rotation, together with
// the render lock that guards it and the current frame angle.
//
// Who does what:
// - the receiver (UI thread) re-creates the image and pastes JPEG regions into it, through the
//   ScreenSink operations below, which take the render lock themselves;
// - the view (UI thread) draws it and turns it when Rotation changes (LoadSkin): it holds
//   RenderLock() while it turns the image or reads it, and keeps FrameAngle() up to date;
// - snapshots and the camera thread read it under RenderLock().
//
// An image created by the receiver is already in the current rotation (created turned, which for
// a fresh black image is the same as created and then turned) and its frame angle says so; the
// view's LoadSkin therefore turns it only when Rotation changes afterwards.
//
// One surface per program; the view owns it and hands it to the listening socket.

#include "link/receiver.h"
#include "platform/image.h"
#include "platform/jpeg_stream.h"

#include <mutex>

class ScreenSurface : public ScreenSink {
public:
    std::mutex& RenderLock() { return renderLock_; }

    // Hold RenderLock() while using these.
    // The image; null while no device screen has been received.
    ScreenPixels& Image() { return image_; }
    const ScreenPixels& Image() const { return image_; }
    // The rotation in degrees (0, 90 or 270) that the image shows.
    int FrameAngle() const { return frameAngle_; }
    void SetFrameAngle(int degrees) { frameAngle_ = degrees; }

    void Recreate(int width, int height, int rotation) override;
    QRect Paste(std::span<const uint8_t> jpeg, uint32_t x, uint32_t y, int rotation) override;

private:
    std::mutex renderLock_;
    ScreenPixels image_;
    int frameAngle_ = 0;
    JpegRegionDecoder decoder_;
};
