#pragma once
// The device image's turns, which the link (decoding into the screen image) and the view (drawing
// and turning it) must agree on.

#include <cstdint>

// Rotation 0, 1, 2 as an angle in degrees, clockwise as seen on screen: 0, 90, 270.
inline int RotationAngle(int32_t rotation)
{
    switch (rotation) {
    case 1:
        return 90;
    case 2:
        return 270;
    default:
        return 0;
    }
}

// The turn that brings an image from the angle it has to the angle it should have.
inline int TurnBetween(int fromAngle, int toAngle)
{
    return ((360 - fromAngle) + toAngle) % 360;
}
