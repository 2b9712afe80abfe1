/*
 * Checks the wait helpers on a virtual clock that starts at 1000 ms, with a loop timer that counts
 * a tick every 10 ms. SleepSeconds only advances the clock and runs no events, while WaitSeconds
 * and WaitMilliseconds turn the loop, so the timer fires as time passes.
 */
#include "platform/waits.h"

#include <gtest/gtest.h>

namespace {

struct WaitsFixture : ::testing::Test {
    VirtualClock clock{1000};
    EventLoop loop{clock};
    int ticks = 0;

    void StartTicking() {
        TimerId t = loop.AddTimer(10, [this] { ++ticks; });
        loop.SetTimerEnabled(t, true);
    }
    std::uint32_t Elapsed() const { return clock.Now() - 1000; }
};

TEST_F(WaitsFixture, SleepSecondsBlocksWithoutEvents) {
    StartTicking();
    struct Case {
        float seconds;
        std::uint32_t ms;
    } cases[] = {{2.0f, 2000}, {0.0005f, 0}, {0.0015f, 2}, {0.0025f, 2}, {-1.0f, 0}};
    for (const Case& c : cases) {
        std::uint32_t before = clock.Now();
        SleepSeconds(clock, c.seconds);
        EXPECT_EQ(clock.Now() - before, c.ms) << c.seconds;
    }
    EXPECT_EQ(ticks, 0);
}

TEST_F(WaitsFixture, WaitSecondsRunsEventsUntilMoreThanTheTimeHasPassed) {
    StartTicking();
    WaitSeconds(loop, 0.4f);
    // WaitSeconds runs until more than 400 ms have passed, so it stops at 401. Ticks fire at 10,
    // 20, …, 400, giving 40.
    EXPECT_EQ(Elapsed(), 401u);
    EXPECT_EQ(ticks, 40);
}

TEST_F(WaitsFixture, WaitMillisecondsRunsEventsUntilTheTimeHasPassed) {
    StartTicking();
    WaitMilliseconds(loop, 1000);
    EXPECT_EQ(Elapsed(), 1000u);
    EXPECT_EQ(ticks, 100);
}

TEST_F(WaitsFixture, NonPositiveWaitsReturnAtOnce) {
    bool ran = false;
    loop.Post([&] { ran = true; });
    WaitMilliseconds(loop, 0);
    WaitMilliseconds(loop, -5);
    WaitSeconds(loop, -1.0f);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Elapsed(), 0u);
}

TEST_F(WaitsFixture, WaitsWithNothingElseToRunStillEnd) {
    WaitMilliseconds(loop, 250);
    EXPECT_EQ(Elapsed(), 250u);
    WaitSeconds(loop, 0.25f);
    EXPECT_EQ(Elapsed(), 501u);
}

} // namespace
