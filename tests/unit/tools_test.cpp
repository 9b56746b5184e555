// The pure side of the device tools: the progress gate and the remaining-time line.

#include "tools/progress_reporter.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

TEST(RemainingTime, WholeMinutesSecondsOrNothing)
{
    struct Case {
        int64_t elapsed;
        int percent;
        const char* text;
    };
    const Case cases[] = {
        {30, 50, "30 second(s) remaining"},  // r = 30
        {60, 50, "1 minute(s) remaining"},   // r = 60
        {100, 40, "2 minute(s) remaining"},  // r = 150 → 2 whole minutes
        {1, 50, "1 second(s) remaining"},    // r = 1
        {1, 60, ""},                         // r = 0 (integer)
        {10, 100, ""},                       // done
        {10, 0, ""},                         // no estimate without progress
        {0, 10, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemainingTimeText(c.elapsed, c.percent).toStdString(), c.text)
            << c.elapsed << " s at " << c.percent << " %";
    }
}

TEST(ProgressGate, HoldsTheWorkerWhileClosedAndCarriesTheCancel)
{
    ProgressGate gate;
    gate.Pass();  // open: no wait
    gate.Close();
    std::atomic<bool> passed{false};
    std::thread worker([&] {
        gate.Pass();
        passed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(passed);
    EXPECT_FALSE(gate.Cancelled());
    gate.Cancel();
    gate.Open();
    worker.join();
    EXPECT_TRUE(passed);
    EXPECT_TRUE(gate.Cancelled());
}
