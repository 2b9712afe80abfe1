/*
 * Tests frame pacing, the round-end reset timing, and whole headless games. The fixture runs
 * HuatuSelfTick with fakes and a VirtualClock. It swaps the opponent board step for a countdown of
 * otherDelay, so only the reset path is exercised. The headless tests run one seeded game twice
 * and compare the two logs, which checks that a game is reproducible.
 */
#include "scene/render_frame.h"

#include <gtest/gtest.h>

#include "engine/other_events.h"
#include "engine/pair_moves.h"
#include "tests/support/engine_fakes.h"
#include "tools/harness/headless_game.h"

namespace {

// The cases show that the wait is 35 less the elapsed time, never below 0. In the wrap case
// ElapsedMs counts 0xFFFFFFFE to 3 as 5 ms, which leaves 30.
TEST(FramePacing, IntervalIsThePeriodLessTheFrameAtLeastZero) {
    const std::pair<std::uint32_t, std::int32_t> cases[] = {{0, 35}, {10, 25},  {34, 1},
                                                            {35, 0}, {1000, 0}, {0xFFFFFFF0u, 0}};
    for (auto [elapsed, want] : cases)
        EXPECT_EQ(FrameIntervalAfter(elapsed), want) << elapsed;
    // Across the wrap of the counter the difference stays small.
    EXPECT_EQ(FrameIntervalAfter(ElapsedMs(0xFFFFFFFEu, 3)), 30);
}

struct RoundEndFixture : ::testing::Test {
    EngineState e;
    SceneState s;
    NullDrawer drawer;
    RecordingSound sound;
    RecordingFrameSink frames;
    VirtualClock clock;

    // Stands in for the opponent board step. It only counts a positive delay down, so the -1 set
    // by the tests stays as it is.
    static void CountOtherDelay(SceneContext& ctx) {
        if (ctx.engine.scene.otherDelay > 0)
            --ctx.engine.scene.otherDelay;
    }
    // Builds a fresh context over the fixture's shared state each frame and returns the interval
    // the tick reports.
    std::uint32_t Frame() {
        SceneContext ctx{e, s, drawer, sound, frames};
        ctx.stepOtherBoard = CountOtherDelay;
        return HuatuSelfTick(ctx, clock);
    }
};

TEST_F(RoundEndFixture, ResetFollowsSixtyFramesAfterTheOpponentQueueEmpties) {
    e.scene.ownDelay = -1;
    e.scene.otherDelay = -1;
    e.endSequence = 1;
    e.resetPending = 1;
    e.roundState = 2;
    e.pairState = PairStateNone;
    // While an opponent event is still queued, the reset stays pending; the first 100 frames
    // confirm that.
    EnqueueOtherEvent(e.otherEventQueue, WireFrame{});
    for (int f = 0; f < 100; ++f)
        Frame();
    EXPECT_EQ(e.resetPending, 1);
    EXPECT_EQ(e.endSequence, 1);
    // Emptying the queue starts the count: the reset then runs after exactly 60 frames.
    DequeueOtherEvent(e.otherEventQueue, e.currentEvent);
    int frame = 0;
    while (e.resetPending == 1 && frame < 200) {
        Frame();
        ++frame;
    }
    EXPECT_EQ(frame, 60);
    EXPECT_EQ(e.roundState, 1); // ResetGameState ran
    // It runs once: state written after it stays.
    e.roundState = 2;
    // roundState was written back to 2 by hand, and 100 more frames leave it alone; resetPending
    // reads 2 afterwards, so the reset does not repeat.
    for (int f = 0; f < 100; ++f)
        Frame();
    EXPECT_EQ(e.roundState, 2);
    EXPECT_EQ(e.resetPending, 2);
}

TEST_F(RoundEndFixture, SplitDropFastIsIgnoredOnceThePairIsCommitted) {
    s.splitDropFast = 1;
    e.pairState = PairStateSettle;
    SceneContext ctx{e, s, drawer, sound, frames};
    // With the pair already settling, the fast split drop flag is ignored and the tick returns the
    // full 35 ms.
    EXPECT_EQ(HuatuSelfTick(ctx, clock), 35u);
}

TEST(HeadlessGame, SeededGamePlaysToTheTopOutAndTheResetTheSameTwice) {
    HeadlessGameOptions o;
    o.seed = 4;
    const HeadlessGameResult a = RunHeadlessGame(o);
    const HeadlessGameResult b = RunHeadlessGame(o);
    // Seed 4 must play at least 60 pairs before the top-out and reset, and both runs must give the
    // same log.
    EXPECT_GE(a.pairs, 60);
    EXPECT_TRUE(a.toppedOut);
    EXPECT_TRUE(a.reset);
    EXPECT_GT(a.counterOrders, 0);
    EXPECT_GE(a.reports, a.pairs - 1);
    EXPECT_EQ(a.log, b.log);
    EXPECT_NE(a.log.find("game over: topped out"), std::string::npos);
    EXPECT_NE(a.log.find("sent   8 6:01 11:01"), std::string::npos);
}

TEST(HeadlessGame, SmallLayoutGameAlsoEnds) {
    HeadlessGameOptions o;
    o.seed = 2;
    o.layout = SceneLayout::Small();
    const HeadlessGameResult r = RunHeadlessGame(o);
    EXPECT_TRUE(r.toppedOut);
    EXPECT_TRUE(r.reset);
}

} // namespace
