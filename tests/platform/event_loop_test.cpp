/*
 * Drives EventLoop on a VirtualClock so every tick lands on an exact millisecond. Timers start off
 * and count their interval from the moment they are switched on or re-timed. A late tick fires
 * once and keeps the original grid, and a timer is never re-entered from a nested pump. The waits
 * in platform/waits.h nest pumps inside handlers, posted callbacks run first in first out, and
 * Quit ends Run and every pump. Pipes exercise descriptor watches, and one test checks the loop
 * against RealClock.
 */
#include "platform/event_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/waits.h"

namespace {

// clock is declared before loop, so it is built first and destroyed last, as loop is constructed
// from it.
struct LoopFixture : ::testing::Test {
    VirtualClock clock;
    EventLoop loop{clock};
    std::vector<std::uint32_t> times;

    // Adds a timer, left off, that appends the virtual time of each tick to times.
    TimerId Recording(std::uint32_t interval) {
        return loop.AddTimer(interval, [this] { times.push_back(clock.Now()); });
    }
};

using V = std::vector<std::uint32_t>;

TEST_F(LoopFixture, TimerTicksOnItsIntervalWhileOn) {
    TimerId t = Recording(50);
    loop.RunFor(120);
    EXPECT_TRUE(times.empty()) << "a new timer is off";
    // Switched on at 120 with a 50 ms interval, the timer first fires at 170 and then every 50 ms
    // up to 320, the end of the 200 ms run.
    loop.SetTimerEnabled(t, true);
    loop.RunFor(200);
    EXPECT_EQ(times, (V{170, 220, 270, 320}));
    loop.SetTimerEnabled(t, false);
    loop.RunFor(200);
    EXPECT_EQ(times.size(), 4u);
}

TEST_F(LoopFixture, IntervalZeroNeverFires) {
    TimerId t = Recording(0);
    loop.SetTimerEnabled(t, true);
    loop.RunFor(100);
    EXPECT_TRUE(times.empty());
    // Setting 40 at time 100 restarts the silent timer, giving 140 and 180 within the next 100 ms.
    loop.SetTimerInterval(t, 40);
    loop.RunFor(100);
    EXPECT_EQ(times, (V{140, 180}));
}

TEST_F(LoopFixture, LateTickFiresOnceAndKeepsTheGrid) {
    TimerId t = Recording(50);
    loop.SetTimerEnabled(t, true);
    // A handler that blocks for 230 ms makes the 50 ms timer miss four ticks.
    TimerId blocker = loop.AddTimer(60, [this] { clock.Sleep(230); });
    loop.SetTimerEnabled(blocker, true);
    // The timer fires at 50 and the blocker at 60 sleeps to 290, so the ticks due at 100 to 250
    // collapse into one at 290. The next tick lands at 300 on the original grid, not at 340.
    loop.RunFor(100);
    loop.SetTimerEnabled(blocker, false);
    loop.RunFor(100);
    EXPECT_EQ(times, (V{50, 290, 300, 350}));
}

TEST_F(LoopFixture, SwitchingOnOrSettingTheIntervalRestarts) {
    TimerId t = Recording(100);
    loop.SetTimerEnabled(t, true);
    loop.RunFor(70);
    // Switching off and on at 70 moves the next tick from 100 to 170.
    loop.SetTimerEnabled(t, false);
    loop.SetTimerEnabled(t, true);
    loop.RunFor(110);
    EXPECT_EQ(times, (V{170}));

    loop.RunFor(60); // 240
    // Setting the interval at 240, even to the same 100, moves the next tick from 270 to 340.
    loop.SetTimerInterval(t, 100);
    loop.RunFor(110);
    EXPECT_EQ(times, (V{170, 340}));

    loop.RunFor(50);               // 400
    loop.SetTimerEnabled(t, true); // already on: no restart
    loop.RunFor(50);
    EXPECT_EQ(times, (V{170, 340, 440}));
}

TEST_F(LoopFixture, HandlerThatSwitchesItselfOffAndOnRestartsFromItsEnd) {
    // t starts at 0 so the lambda can capture it by reference before AddTimer returns the real id.
    TimerId t = 0;
    t = loop.AddTimer(50, [&] {
        loop.SetTimerEnabled(t, false);
        times.push_back(clock.Now());
        clock.Sleep(20);
        loop.SetTimerEnabled(t, true);
    });
    loop.SetTimerEnabled(t, true);
    loop.RunFor(200);
    // Each call sleeps 20 ms before re-enabling, so the next tick counts from the handler's end:
    // 50, then 70 + 50 = 120, then 140 + 50 = 190.
    EXPECT_EQ(times, (V{50, 120, 190}));
}

TEST_F(LoopFixture, RunningTimerIsNotFiredFromANestedPump) {
    int depth = 0, maxDepth = 0, calls = 0;
    std::vector<std::uint32_t> fast;
    TimerId slow = loop.AddTimer(50, [&] {
        ++calls;
        maxDepth = std::max(maxDepth, ++depth);
        if (calls == 1) {
            // Only the first call waits, pumping from 50 to 250. Meanwhile quick keeps ticking
            // every 30 ms, but slow's own ticks are held back, so depth never passes 1.
            WaitMilliseconds(loop, 200);
        }
        --depth;
        times.push_back(clock.Now());
    });
    TimerId quick = loop.AddTimer(30, [&] { fast.push_back(clock.Now()); });
    loop.SetTimerEnabled(slow, true);
    loop.SetTimerEnabled(quick, true);
    loop.RunFor(300);
    EXPECT_EQ(maxDepth, 1);
    // Back at 250 the missed tick fires once, then the grid goes on.
    EXPECT_EQ(times, (V{250, 250, 300}));
    EXPECT_EQ(fast, (V{30, 60, 90, 120, 150, 180, 210, 240, 270, 300}));
}

TEST_F(LoopFixture, PumpsNestedThreeDeepUnwindInOrder) {
    std::vector<std::string> log;
    auto note = [&](const std::string& what) {
        log.push_back(what + "@" + std::to_string(clock.Now()));
    };
    TimerId a = 0, b = 0, c = 0;
    c = loop.AddTimer(10, [&] {
        loop.SetTimerEnabled(c, false);
        note("C+");
        WaitMilliseconds(loop, 30);
        note("C-");
    });
    b = loop.AddTimer(10, [&] {
        loop.SetTimerEnabled(b, false);
        note("B+");
        loop.SetTimerEnabled(c, true);
        WaitMilliseconds(loop, 20);
        note("B-");
    });
    a = loop.AddTimer(10, [&] {
        loop.SetTimerEnabled(a, false);
        note("A+");
        loop.SetTimerEnabled(b, true);
        WaitSeconds(loop, 0.01f);
        note("A-");
    });
    loop.SetTimerEnabled(a, true);
    // A's wait ends at 20 and B's at 40, but C's runs to 60, so B- and A- are both logged at 60.
    loop.RunFor(100);
    // Each wait is over long before the inner one returns; each still unwinds
    // only after the pump it called.
    EXPECT_EQ(log,
              (std::vector<std::string>{"A+@10", "B+@20", "C+@30", "C-@60", "B-@60", "A-@60"}));
}

TEST_F(LoopFixture, EqualDeadlinesFireInCreationOrder) {
    std::vector<int> order;
    TimerId t1 = loop.AddTimer(100, [&] { order.push_back(1); });
    TimerId t2 = loop.AddTimer(50, [&] { order.push_back(2); });
    TimerId t3 = loop.AddTimer(100, [&] { order.push_back(3); });
    loop.SetTimerEnabled(t3, true);
    loop.SetTimerEnabled(t1, true);
    loop.SetTimerEnabled(t2, true);
    // Enabling order is ignored: at 100 all three are due and go by creation order, after t2's
    // tick at 50, giving 2, 1, 2, 3.
    loop.RunFor(100);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 2, 3}));

    // When all are late, the earlier deadline goes first.
    order.clear();
    loop.SetTimerInterval(t1, 30); // due 130
    loop.SetTimerInterval(t3, 20); // due 120
    loop.SetTimerEnabled(t2, false);
    // The jump to 600 leaves both timers hundreds of milliseconds late, and one pump fires each
    // once.
    clock.Sleep(500);
    loop.PumpEvents();
    EXPECT_EQ(order, (std::vector<int>{3, 1}));
}

TEST_F(LoopFixture, ClockWrapKeepsTimersAndWaits) {
    // The clock starts 256 ms before the 32-bit counter wraps, so the tick at 300 ms lands at
    // 0x2C.
    VirtualClock late(0xFFFFFF00u);
    EventLoop wrapLoop(late);
    std::vector<std::uint32_t> at;
    TimerId t = wrapLoop.AddTimer(100, [&] { at.push_back(late.Now()); });
    wrapLoop.SetTimerEnabled(t, true);
    WaitMilliseconds(wrapLoop, 500);
    EXPECT_EQ(at, (V{0xFFFFFF64u, 0xFFFFFFC8u, 0x2Cu, 0x90u, 0xF4u}));
    EXPECT_EQ(late.Now(), 0xF4u);
    // The subtraction is modulo 2^32: 16 ms up to the wrap plus 16 after it gives 0x20.
    EXPECT_EQ(ElapsedMs(0xFFFFFFF0u, 0x10u), 0x20u);
}

TEST_F(LoopFixture, AMinuteOfGameTimers) {
    int keys = 0, drops = 0, moves = 0;
    TimerId k = loop.AddTimer(30, [&] { ++keys; });
    TimerId d = loop.AddTimer(143, [&] { ++drops; });
    TimerId m = loop.AddTimer(50, [&] { ++moves; });
    for (TimerId t : {k, d, m}) {
        loop.SetTimerEnabled(t, true);
    }
    loop.RunFor(60000);
    // 60000 / 30 and 60000 / 50 count the ticks at exactly 60000; 60000 / 143 rounds down to 419.
    EXPECT_EQ(keys, 2000);
    EXPECT_EQ(drops, 419);
    EXPECT_EQ(moves, 1200);
}

TEST_F(LoopFixture, RemovedTimersStopEvenFromTheirOwnHandler) {
    TimerId self = 0;
    int selfCalls = 0;
    self = loop.AddTimer(10, [&] {
        ++selfCalls;
        loop.RemoveTimer(self);
    });
    TimerId other = Recording(10);
    TimerId remover = loop.AddTimer(5, [&] { loop.RemoveTimer(other); });
    loop.SetTimerEnabled(self, true);
    loop.SetTimerEnabled(other, true);
    loop.SetTimerEnabled(remover, true);
    // remover at 5 ms drops other before its first tick at 10, and self removes itself inside its
    // first call.
    loop.RunFor(100);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_TRUE(times.empty());
    EXPECT_FALSE(loop.TimerEnabled(self));
    loop.SetTimerEnabled(self, true); // unknown ids are ignored
}

TEST_F(LoopFixture, PostedCallbacksRunInOrderAcrossNesting) {
    std::vector<int> order;
    loop.Post([&] {
        order.push_back(1);
        loop.Post([&] { order.push_back(4); });
        loop.PumpEvents(); // runs 2 and 3, then 4 is posted after them
        order.push_back(5);
    });
    loop.Post([&] { order.push_back(2); });
    loop.Post([&] { order.push_back(3); });
    loop.PumpEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(LoopFixture, QuitEndsRunAndEveryPump) {
    std::vector<std::string> log;
    TimerId t = loop.AddTimer(10, [&] {
        // This callback runs in the nested pump of the wait below, and Quit makes that wait return
        // at 10 instead of 1010. other, also due at 10, never runs, since pumps stop once quit is
        // requested.
        loop.Post([&] {
            loop.Quit(7);
            log.push_back("quit");
        });
        WaitMilliseconds(loop, 1000);
        log.push_back("wait over at " + std::to_string(clock.Now()));
    });
    TimerId other = loop.AddTimer(10, [&] { log.push_back("other"); });
    loop.SetTimerEnabled(t, true);
    loop.SetTimerEnabled(other, true);
    // Run returns the code given to Quit, and the request stays set afterwards.
    EXPECT_EQ(loop.Run(), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"quit", "wait over at 10"}));
    EXPECT_TRUE(loop.QuitRequested());
}

TEST_F(LoopFixture, RunWithNothingToWaitForReturns) {
    // With no timers, watches or posted work, a forever-wait returns false instead of blocking,
    // and Run reports -1.
    EXPECT_FALSE(loop.PumpEvents(WaitForever));
    EXPECT_EQ(loop.Run(), -1);
}

TEST_F(LoopFixture, PollHookRunsEveryTurn) {
    int turns = 0;
    loop.SetPollHook([&] { ++turns; }, 10);
    TimerId t = Recording(25);
    loop.SetTimerEnabled(t, true);
    loop.RunFor(100);
    EXPECT_GE(turns, 4);
    // Four ticks mean at least four loop turns, each calling the hook.
    EXPECT_EQ(times, (V{25, 50, 75, 100}));
}

// Owns a pipe and closes each end still open; a test that closes an end itself sets its slot to -1
// to avoid a second close.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        for (int fd : fds) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    int ReadEnd() const { return fds[0]; }
    int WriteEnd() const { return fds[1]; }
    // ASSERT_EQ in a void helper returns only from Put, not from the calling test.
    void Put(char c) { ASSERT_EQ(write(fds[1], &c, 1), 1); }
};

TEST_F(LoopFixture, ReadyDescriptorCallsItsHandler) {
    Pipe p;
    std::string got;
    std::vector<unsigned> bits;
    WatchId w = loop.WatchFd(p.ReadEnd(), FdRead, [&](unsigned ready) {
        bits.push_back(ready);
        char c;
        if ((ready & FdRead) && read(p.ReadEnd(), &c, 1) == 1) {
            got += c;
        }
    });
    loop.PumpEvents();
    EXPECT_TRUE(bits.empty());
    p.Put('a');
    p.Put('b');
    // The handler reads one byte per call and the read end stays ready while a byte remains, so
    // two pumps take 'a' and then 'b'.
    loop.PumpEvents();
    loop.PumpEvents();
    EXPECT_EQ(got, "ab");

    // Events 0 mutes the watch; the pending 'c' is read once FdRead is asked for again.
    loop.SetWatchEvents(w, 0);
    p.Put('c');
    loop.PumpEvents();
    EXPECT_EQ(got, "ab");
    loop.SetWatchEvents(w, FdRead);
    loop.PumpEvents();
    EXPECT_EQ(got, "abc");

    close(p.fds[1]);
    p.fds[1] = -1;
    loop.PumpEvents();
    ASSERT_FALSE(bits.empty());
    EXPECT_NE(bits.back() & FdError, 0u) << "hang-up is reported";
    loop.Unwatch(w);
}

TEST_F(LoopFixture, DescriptorHandlerIsNotReenteredAndMayUnwatchItself) {
    Pipe p;
    int calls = 0;
    WatchId w = 0;
    w = loop.WatchFd(p.WriteEnd(), FdWrite, [&](unsigned ready) {
        EXPECT_EQ(ready & FdWrite, FdWrite);
        ++calls;
        // The write end is still writable, but the nested pump must not call the running handler;
        // after Unwatch the outer pump has nothing to call.
        loop.PumpEvents(); // still writable, but this handler is running
        loop.Unwatch(w);
    });
    loop.PumpEvents();
    loop.PumpEvents();
    EXPECT_EQ(calls, 1);
}

TEST_F(LoopFixture, VirtualClockWaitsForADescriptorWhenNothingIsScheduled) {
    Pipe p;
    bool read = false;
    p.Put('x');
    loop.WatchFd(p.ReadEnd(), FdRead, [&](unsigned) { read = true; });
    // A byte is already waiting, so the forever-wait returns true after the handler runs and
    // leaves the virtual clock at 0.
    EXPECT_TRUE(loop.PumpEvents(WaitForever));
    EXPECT_TRUE(read);
    EXPECT_EQ(clock.Now(), 0u);
}

TEST(RealClockLoop, TimersRunOnTheRealClock) {
    RealClock clock;
    EventLoop loop(clock);
    int fired = 0;
    std::uint32_t start = clock.Now();
    TimerId t = loop.AddTimer(10, [&] {
        if (++fired == 3) {
            loop.Quit();
        }
    });
    loop.SetTimerEnabled(t, true);
    // The 10 s guard makes Run return 1 instead of hanging if three ticks never come.
    TimerId guard = loop.AddTimer(10000, [&] { loop.Quit(1); });
    loop.SetTimerEnabled(guard, true);
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(fired, 3);
    EXPECT_GE(ElapsedMs(start, clock.Now()), 30u);
}

} // namespace
