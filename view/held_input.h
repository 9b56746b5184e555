#pragma once
// What the device has been told is held down: the keys sent down and the stylus. A release goes to
// the device only for something it holds, and when the view can no longer see the user let go (it
// loses the keyboard, a box opens, drawing starts, the link is about to close) everything still
// held is released, latest first, as a remote-desktop viewer does.

#include <QPoint>

#include <cstdint>
#include <optional>
#include <vector>

class HeldInput {
public:
    struct Held {
        bool stylus = false;
        uint32_t key = 0;  // the virtual-key code, when not the stylus
        uint32_t by = 0;   // the virtual-key code of the PC key that holds it
        QPoint at;         // the stylus's last device point
    };

    // A key sent down while the PC key `by` is held: the key itself, or a device button that the
    // key presses. An auto-repeated press is held once.
    void KeyDown(uint32_t key, uint32_t by);
    // The key that the PC key `by` holds, no longer held; nothing when it holds none: only a key
    // taken here may have its release sent.
    std::optional<uint32_t> TakeKeyHeldBy(uint32_t by);

    void StylusDown(QPoint device);
    // Where a release sent now would lift it.
    void StylusMoved(QPoint device);
    bool StylusHeld() const;
    // The held stylus's point, and the stylus no longer held; nothing when it was not held.
    std::optional<QPoint> TakeStylus();

    // Everything held, latest first, and nothing held afterwards.
    std::vector<Held> TakeAll();

private:
    std::vector<Held> held_;  // in the order it was pressed
};
