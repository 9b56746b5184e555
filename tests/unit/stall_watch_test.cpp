#include "platform/stall_watch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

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

// Runs the event loop for `ms`, idle unless something was posted.
void Spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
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
    Spin(300);
    const std::vector<Stall> stalls = recorded.Stalls();
    ASSERT_EQ(stalls.size(), 1U);
    EXPECT_GE(stalls[0].milliseconds, 140.0);
    EXPECT_TRUE(stalls[0].cause.startsWith(QStringLiteral("command 58105, "))) << qPrintable(stalls[0].cause);
}

TEST(StallWatch, WaitingForEventsIsNoStall)
{
    App();
    Recorded recorded;
    StallWatch watch(std::chrono::milliseconds(20), recorded.Reporter());
    Spin(250);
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
    Spin(250);
    const std::vector<Stall> stalls = recorded.Stalls();
    ASSERT_EQ(stalls.size(), 1U);
    EXPECT_FALSE(stalls[0].cause.contains(QStringLiteral("command"))) << qPrintable(stalls[0].cause);
}

}  // namespace
