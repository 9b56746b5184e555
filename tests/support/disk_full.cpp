#include "support/disk_full.h"

#include <csignal>

DiskFull::DiskFull(rlim_t room)
{
    if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0 || previous_.rlim_max < room) {
        return;
    }
    // The signal would end the process; ignored, the write fails with EFBIG instead.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = room;
    active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!active_) {
        std::signal(SIGXFSZ, previousHandler_);
    }
}

DiskFull::~DiskFull()
{
    if (active_) {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
}
