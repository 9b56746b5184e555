/*
 * Tests a watcher that reports when the Qt event loop's thread stays busy longer than a threshold,
 * naming the command a StallScope had open at that time. Each test starts a StallWatch with a
 * threshold and a reporter that records stalls under a mutex. It then spins the event loop for a
 * fixed time and looks through what was recorded.
 */
#include "platform/stall_watch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// One QCoreApplication serves every test, created on the first call; argc and argv are static
// because the application keeps referring to them.
QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "stall_watch_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class Recorded {
public:
    StallWatch::Reporter Reporter()
    {
        return [this](const Stall& stall) {
            std::lock_guard lock(mutex_);
            stalls_.push_back(stall);
        };
    }
    std::vector<Stall> Stalls()
    {
        std::lock_guard lock(mutex_);
        return stalls_;
    }

private:
    std::mutex mutex_;
    std::vector<Stall> stalls_;
};

// The stall of at least `ms`; on a busy machine other, shorter ones may be reported besides it.
const Stall* Longest(const std::vector<Stall>& stalls, double ms)
{
    // Returns null when no stall reaches ms; on equal lengths the earlier stall is kept.
    const Stall* longest = nullptr;
    for (const Stall& stall : stalls) {
        if (stall.milliseconds >= ms && (longest == nullptr || stall.milliseconds > longest->milliseconds)) {
            longest = &stall;
        }
    }
    return longest;
}

// Runs the event loop for `ms`, idle unless something was posted.
void Spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // WaitForMoreEvents blocks until an event arrives or the remaining time runs out, so the
        // loop sleeps instead of spinning the thread.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, static_cast<int>(deadline.remainingTime()));
    }
}

TEST(StallWatch, ReportsABusyHandlerWithTheCommandItRan)
{
    App();
    Recorded recorded;
    StallWatch watch(std::chrono::milliseconds(30), recorded.Reporter());
    QTimer::singleShot(0, [] {
        StallScope scope("command", 58105);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    });
    Spin(500);
    const std::vector<Stall> stalls = recorded.Stalls();
    // The bound of 140 sits below the 150 ms sleep, leaving room for timer granularity.
    const Stall* stall = Longest(stalls, 140);
    ASSERT_NE(stall, nullptr);
    EXPECT_TRUE(stall->cause.startsWith(QStringLiteral("command 58105, "))) << qPrintable(stall->cause);
}

TEST(StallWatch, WaitingForEventsIsNoStall)
{
    App();
    Recorded recorded;
    // Far above any pause a loaded machine puts between two waits.
    StallWatch watch(std::chrono::milliseconds(150), recorded.Reporter());
    Spin(600);
    EXPECT_TRUE(recorded.Stalls().empty());
}

TEST(StallWatch, TheCommandEndsWithItsScope)
{
    App();
    Recorded recorded;
    StallWatch watch(std::chrono::milliseconds(30), recorded.Reporter());
    QTimer::singleShot(0, [] {
        { StallScope scope("command", 1); }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    Spin(500);
    const std::vector<Stall> stalls = recorded.Stalls();
    const Stall* stall = Longest(stalls, 90);
    ASSERT_NE(stall, nullptr);
    EXPECT_FALSE(stall->cause.contains(QStringLiteral("command"))) << qPrintable(stall->cause);
}

}  // namespace
