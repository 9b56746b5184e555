/*
 * Implements the named manual-reset events as a flag under a mutex, with a condition variable that
 * wakes waiters. A process-wide registry creates each name's event once and never removes it,
 * which keeps the returned pointers valid.
 */
#include "platform/named_event.h"

#include <chrono>
#include <map>
#include <memory>

void NamedEvent::Set()
{
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    // Every waiter is woken, and the event stays set until Reset.
    changed_.notify_all();
}

void NamedEvent::Reset()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool NamedEvent::IsSet() const
{
    std::lock_guard lock(mutex_);
    return set_;
}

bool NamedEvent::Wait(int milliseconds) const
{
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakeups and returns true at once when the event is already
    // set.
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return set_; });
}

NamedEvent* OpenNamedEvent(const QString& name)
{
    static std::mutex registryMutex;
    static std::map<QString, std::unique_ptr<NamedEvent>> registry;
    std::lock_guard lock(registryMutex);
    auto& slot = registry[name];
    if (!slot)
        slot = std::make_unique<NamedEvent>();
    return slot.get();
}
