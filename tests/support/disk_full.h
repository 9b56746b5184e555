#pragma once
// Plays a full disk for this process without special rights: while the object lives, a write that
// would make any regular file larger than `room` bytes fails (EFBIG, "File too large") and nothing
// of it lands, as on a disk with that little room left. It is a resource limit of the process, so
// writes of every thread meet it; keep its life short.

#include <sys/resource.h>

class DiskFull {
public:
    explicit DiskFull(rlim_t room = 0);
    ~DiskFull();
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

    // False where the limit could not be set (the test should then be skipped).
    bool Active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};
