/*
 * Exercises StepOwnBoard, together with the TimerLuotiTick and HuatuSelfTick ticks, on the local
 * player's well. The cases are chain snapshots replayed and reported step by step, counter expiry
 * after the lock delay, the pause and fast fall of a split pair, a falling pair's row rate,
 * gravity at the floor and an animated turn. OwnStepFixture holds engine and scene state plus a
 * recording drawer, sound and frame sink, and Ctx bundles them into a SceneContext for each call.
 * SetPair copies the pair's gems out of ownBoard, so the board must already hold them.
 */
#include "scene/own_well_step.h"

#include <gtest/gtest.h>

#include "engine/frames.h"
#include "engine/game_timers.h"
#include "engine/pair_moves.h"
#include "engine/resolve.h"
#include "scene/render_frame.h"
#include "tests/support/board_text.h"
#include "tests/support/engine_fakes.h"

namespace {

struct OwnStepFixture : ::testing::Test {
    EngineState e;
    SceneState s;
    RecordingDrawer drawer;
    RecordingSound sound;
    RecordingFrameSink frames;

    OwnStepFixture() {
        // These starting values are relied on by every test. The fall-rate test restores ownDelay
        // to -1 after clearing e.
        e.link.playerSlots[0].seat = 1;
        e.scene.ownDelay = -1;
    }
    SceneContext Ctx() { return SceneContext{e, s, drawer, sound, frames}; }
    void Frame() {
        SceneContext ctx = Ctx();
        StepOwnBoard(ctx);
    }
    // Each gem is read from its cell of ownBoard, gem B is made the pivot, and both get their
    // sprites set.
    void SetPair(int rowA, int colA, int rowB, int colB) {
        e.fallingGemA = LandedGem(e.ownBoard, rowA, colA);
        e.fallingGemB = LandedGem(e.ownBoard, rowB, colB);
        e.fallingGemB.pivot = 1;
        for (PairGem* g : {&e.fallingGemA, &e.fallingGemB})
            SetGemSprite(*g);
    }
};

TEST_F(OwnStepFixture, ThreeStepChainIsReplayedAndReportedStepByStep) {
    e.ownBoard = BoardFromText(R"(
        x3 .  . . . .
        x2 4  . . . .
        1  x1 . . . .
        2  4  . . . .
        3  4  . . . .)");
    SetPair(12, 2, 13, 2);
    e.fallingGemA.landed = e.fallingGemB.landed = 1;
    e.pairState = PairStateSettle;
    // ResolveBoard computes the whole chain at once: nine snapshots, three per step, and no frame
    // sent yet. The reports must therefore come from replaying the snapshots.
    ResolveBoard(e, e.ownBoard, e.fallingGemA, e.fallingGemB, PlayerOwn, 1, frames);
    ASSERT_EQ(e.snapshotBase[0], 9);
    ASSERT_EQ(e.chainCount, 3);
    ASSERT_TRUE(frames.frames.empty());
    e.stepStarted = 1;

    std::vector<int> popFrames;
    std::vector<std::pair<int, int>> reports; // frame, step
    int before = e.ownSnapshots.count;
    // Runs until the snapshots are used up and three reports have arrived, with 300 frames as a
    // bound.
    for (int f = 1; f <= 300 && (e.ownSnapshots.count > 0 || reports.size() < 3); ++f) {
        const std::size_t sent = frames.frames.size();
        Frame();
        if (e.ownSnapshots.count != before) {
            popFrames.push_back(f);
            before = e.ownSnapshots.count;
        }
        for (std::size_t i = sent; i < frames.frames.size(); ++i) {
            const ChainReportFrame r = ReadChainReport(frames.frames[i]);
            reports.push_back({f, r.step});
            EXPECT_EQ(r.last, r.step == 3);
            EXPECT_GT(r.removed, 0);
            // Reported in the frame that applies the step's third snapshot.
            EXPECT_EQ(e.ownSnapshots.count, 9 - 3 * r.step);
            EXPECT_EQ(f, popFrames.back());
        }
    }
    ASSERT_EQ(popFrames.size(), 9u);
    EXPECT_EQ(popFrames[0], 4); // settled in frame 1, delay 3
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].second, 1);
    EXPECT_EQ(reports[1].second, 2);
    EXPECT_EQ(reports[2].second, 3);
    EXPECT_LT(reports[0].first, reports[1].first);
    EXPECT_LT(reports[1].first, reports[2].first);
    // After the last report the well waits for a reply, and chainCount is cleared.
    EXPECT_EQ(e.awaitingReply, 1);
    EXPECT_EQ(e.chainCount, 0);
    // The explosions were sounded, and each snapshot pop restarted the clock.
    EXPECT_FALSE(sound.plays.empty());
    // Forty more frames let the last fall finish so the well is marked settled.
    for (int f = 0; f < 40; ++f)
        Frame();
    EXPECT_EQ(e.scene.boardSettled[0], 1);
    EXPECT_TRUE(WellIs(e.ownBoard, ". 4 . . . .\n. 4 . . . .\n. 4 . . . ."));
}

TEST_F(OwnStepFixture, CountersExpireTenFramesAfterTheLockBeforeTheResolution) {
    e.ownBoard = BoardFromText(R"(
        .   3 . . . .
        k11 3 . . . .)");
    e.ownBoard.Cell(15, 1).counter = 1;
    SetPair(13, 2, 14, 2);
    e.pairState = PairStateSettle;
    e.turnStep = 1;
    // The tick on the settling pair starts the ten-frame delay and sets ownCountdown to 1.
    TimerLuotiTick(e, frames);
    ASSERT_EQ(e.ownCountdown, 1);
    ASSERT_EQ(e.scene.ownDelay, 10);
    // Frame and tick alternate, as in a real frame. For nine frames the counter gem remains and
    // nothing resolves.
    for (int f = 1; f <= 9; ++f) {
        Frame();
        TimerLuotiTick(e, frames);
        EXPECT_EQ(e.ownBoard.Cell(15, 1).kind, KindCounter) << f;
        EXPECT_EQ(e.scene.ownResolved, 0) << f;
    }
    Frame();
    EXPECT_EQ(e.ownBoard.Cell(15, 1).kind, KindNormal);
    // ownCountdown moves to 2 in the frame that expires the counter, and only the following tick
    // resolves the well.
    EXPECT_EQ(e.ownCountdown, 2);
    TimerLuotiTick(e, frames);
    EXPECT_EQ(e.scene.ownResolved, 1);
    EXPECT_EQ(e.turnStep, 0);
}

TEST_F(OwnStepFixture, SplitPairPausesSevenFramesThenFallsFast) {
    // The pair stands at row 13, columns 3 and 4; gem B rests on the 3.
    e.ownBoard = BoardFromText(". . . . . .\n. . 1 2 . .\n. . . 3 . .\n. . . 4 . .");
    SetPair(13, 3, 13, 4);
    e.pairState = PairStateFalling;
    e.splitPause = 1;
    VirtualClock clock;
    std::vector<int> rows;
    std::vector<std::uint32_t> intervals;
    for (int f = 1; f <= 10; ++f) {
        SceneContext ctx = Ctx();
        intervals.push_back(HuatuSelfTick(ctx, clock));
        rows.push_back(e.fallingGemA.row);
    }
    // Seven ticks hold gem A at row 13, and the seventh still returns the normal 35 ms interval.
    // Each tick after that asks for 1 ms and moves it a row until it rests on row 15.
    EXPECT_EQ(rows, (std::vector<int>{13, 13, 13, 13, 13, 13, 13, 14, 15, 15}));
    EXPECT_EQ(intervals[6], 35u);
    EXPECT_EQ(intervals[7], 1u);
    EXPECT_EQ(intervals[8], 1u);
    EXPECT_EQ(e.fallingGemA.landed, 1);
    EXPECT_EQ(e.pairState, PairStateLanded);
}

TEST_F(OwnStepFixture, FallingPairStepsARowEveryTwentyFrames) {
    for (const bool small : {false, true}) {
        e = EngineState{};
        e.scene.ownDelay = -1;
        s.layout = small ? SceneLayout::Small() : SceneLayout{};
        e.ownBoard = BoardFromText(". . . 1 . .\n. . . 2 . .");
        // The text puts the pair on the floor, so those cells are cleared. The gems are then
        // copied into rows 5 and 6 of column 4 from single-cell boards.
        e.ownBoard.Cell(14, 4) = BoardCell{};
        e.ownBoard.Cell(15, 4) = BoardCell{};
        e.ownBoard.Cell(5, 4) = BoardFromText("1 . . . . .").Cell(15, 1);
        e.ownBoard.Cell(6, 4) = BoardFromText("2 . . . . .").Cell(15, 1);
        SetPair(5, 4, 6, 4);
        e.pairState = PairStateFalling;
        int frame = 0;
        while (e.fallingGemB.row == 6 && frame < 100) {
            Frame();
            ++frame;
        }
        // Twenty frames per row on the normal layout, twenty-one on the small one.
        EXPECT_EQ(frame, small ? 21 : 20);
    }
}

TEST_F(OwnStepFixture, GravityNeverMovesAFloorCellOutOfTheWell) {
    e.ownBoard = BoardFromText("3 . . . . .");
    // A floor cell with fallRows 2 must stay put: the board is unchanged, and the next frame
    // reports the well settled.
    e.ownBoard.Cell(15, 1).fallRows = 2;
    Frame();
    EXPECT_TRUE(WellIs(e.ownBoard, "3 . . . . ."));
    Frame();
    EXPECT_EQ(e.scene.boardSettled[0], 1);
}

TEST_F(OwnStepFixture, AnimatedTurnMovesGemAWithTheInBetweenFrame) {
    e.ownBoard = BoardFromText(". . . . . .");
    e.ownBoard.Cell(5, 3) = BoardFromText("1 . . . . .").Cell(15, 1);
    e.ownBoard.Cell(6, 3) = BoardFromText("2 . . . . .").Cell(15, 1);
    SetPair(5, 3, 6, 3);
    e.pairState = PairStateFalling;
    e.rotationRequest = 1;
    e.rotationCooldown = 2;
    Frame();
    EXPECT_EQ(e.fallingGemA.row, 6);
    EXPECT_EQ(e.fallingGemA.col, 4);
    EXPECT_EQ(e.ownBoard.Cell(6, 4).colour, 1);
    EXPECT_EQ(e.ownBoard.Cell(5, 3).occupied, 0);
    // The turn consumes the request and lowers the cooldown by one.
    EXPECT_EQ(e.rotationCooldown, 1);
    EXPECT_EQ(e.rotationRequest, 0);
    // One recorded sprite is drawn at 182, 224, between gem A's old and new places, even though
    // the board already holds the turned pair.
    bool inBetween = false;
    for (const SpriteCommand& c : drawer.Sprites())
        inBetween |= c.dstX == 182 && c.dstY == 224;
    EXPECT_TRUE(inBetween);
}

} // namespace
