/*
 * Keeps a list of held keys and the stylus, in press order. Every Take removes what it returns, so
 * each held item yields its release at most once.
 */
#include "view/held_input.h"

#include <algorithm>

void HeldInput::KeyDown(uint32_t key, uint32_t by)
{
    // A key that is already held is not added again, so auto-repeated presses leave a single
    // entry.
    const bool held =
        std::any_of(held_.begin(), held_.end(), [key](const Held& h) { return !h.stylus && h.key == key; });
    if (!held) {
        held_.push_back({false, key, by, {}});
    }
}

std::optional<uint32_t> HeldInput::TakeKeyHeldBy(uint32_t by)
{
    const auto it =
        std::find_if(held_.begin(), held_.end(), [by](const Held& h) { return !h.stylus && h.by == by; });
    if (it == held_.end()) {
        return std::nullopt;
    }
    const uint32_t key = it->key;
    // Only the first entry held by `by` is taken.
    held_.erase(it);
    return key;
}

void HeldInput::StylusDown(QPoint device)
{
    // A new press replaces any stylus still held, so at most one stylus entry exists.
    TakeStylus();
    held_.push_back({true, 0, 0, device});
}

void HeldInput::StylusMoved(QPoint device)
{
    for (Held& h : held_) {
        if (h.stylus) {
            h.at = device;
        }
    }
}

bool HeldInput::StylusHeld() const
{
    return std::any_of(held_.begin(), held_.end(), [](const Held& h) { return h.stylus; });
}

std::optional<QPoint> HeldInput::TakeStylus()
{
    const auto it = std::find_if(held_.begin(), held_.end(), [](const Held& h) { return h.stylus; });
    if (it == held_.end()) {
        return std::nullopt;
    }
    const QPoint at = it->at;
    held_.erase(it);
    return at;
}

std::vector<HeldInput::Held> HeldInput::TakeAll()
{
    // Reverse iterators put the latest press first.
    std::vector<Held> all(held_.rbegin(), held_.rend());
    held_.clear();
    return all;
}
