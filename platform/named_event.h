#pragma once
// Manual-reset events registered under a name, so that the receiver and the windows or workers
// waiting for its replies find the same event without holding a reference to each other.
// Events live until the program ends; a pointer to one stays valid.

#include <QString>

#include <condition_variable>
#include <mutex>

class NamedEvent {
public:
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until the event is set or the time runs out; true when it is set.
    bool Wait(int milliseconds) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_ = false;
};

// The event of that name, created non-signalled on first use; later calls return the same event
// in whatever state it is.
NamedEvent* OpenNamedEvent(const QString& name);
