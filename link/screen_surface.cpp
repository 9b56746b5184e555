#include "link/screen_surface.h"

#include "app/settings.h"
#include "platform/rotation.h"

// Size check and rotation only decide the result.
void ScreenSurface::Recreate(int width, int height, int rotation)
{
    // The angle is worked out before taking the lock, so the lock is held only while the image and
    // its angle change.
    const int angle = RotationAngle(rotation);
    std::lock_guard lock(renderLock_);
    // The angle is stored even when the size is refused.
    frameAngle_ = angle;
    if (!ScreenSizeAccepted(width, height)) {
        image_.Reset();
        return;
    }
    // At a nonzero angle the sides swap: 240 by 320 at 90 degrees makes a 320-wide, 240-high
    // image. A failed create leaves the image null.
    if (angle == 0 ? !image_.Create(width, height) : !image_.Create(height, width))
        image_.Reset();
}

QRect ScreenSurface::Paste(std::span<const uint8_t> jpeg, uint32_t x, uint32_t y, int rotation)
{
    std::lock_guard lock(renderLock_);
    return decoder_.DecodeInto(jpeg, image_, x, y, rotation);
}
