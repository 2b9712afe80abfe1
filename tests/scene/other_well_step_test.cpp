/*
 * Drives StepOtherBoard, which replays the opponent's well from queued network events, one call
 * per 35 ms frame through MirrorRig. The rig owns an EngineState whose otherBoard, otherEventQueue
 * and scene fields (reached through f) are read and written by each step. Tests push move records
 * and tagged relay events, run frames and check the mirrored pair, fall offset, replay step,
 * delays, snapshots, drop state and end-of-round flushing. The step takes events off the queue
 * itself, so a pushed event does nothing until a Frame call takes it; that is why many tests run
 * one Frame before checking.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine_state.h"
#include "engine/frames.h"
#include "engine/pair_moves.h"
#include "scene/explosions.h"
#include "scene/other_well_step.h"
#include "tests/support/board_text.h"
#include "tests/support/engine_fakes.h"

namespace {

// Packs a row and column into one byte as row × 16 + col. For example, Pos(13, 5) is 213.
constexpr std::uint8_t Pos(int row, int col) {
    return static_cast<std::uint8_t>(row * 16 + col);
}

// A move of a pair of normal gems, colour 1 (gem A) and 2 (gem B, the pivot).
PairMove M(int rowA, int colA, int rowB, int colB, std::uint8_t action) {
    return {0x11, Pos(rowA, colA), 0x12 + 8, Pos(rowB, colB), action};
}

struct MirrorRig {
    EngineState engine;
    SceneState scene;
    RecordingSound sound;
    NullDrawer draw;
    // The clock handed to every step starts at 1000 and each Frame adds 35 afterwards, so the
    // first step sees 1000.
    std::uint32_t now = 1000;
    SceneFields& f = engine.scene;

    explicit MirrorRig(std::string_view well = "", bool small = false) {
        engine.otherBoard = BoardFromText(well);
        // Puts the rig in a running round. Tests change these values to reach other states:
        // roundState 1 makes the step drop events, and roundOver 1 is what a top-out leaves.
        engine.roundState = 2;
        engine.roundOver = 2;
        // replayStep returns to 1 when a record has been fully replayed, as the record-count test
        // checks.
        f.replayStep = 1;
        if (small)
            scene.layout = SceneLayout::Small();
    }

    void Frame() {
        StepOtherBoard(engine, scene, sound, draw, now);
        now += 35;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    void Push(const WireFrame& frame) {
        // An ASSERT inside a void helper returns only from the helper, so a full queue stops this
        // push but not the calling test.
        ASSERT_TRUE(EnqueueOtherEvent(engine.otherEventQueue, frame));
    }
    void Moves(const std::vector<PairMove>& moves, int count = -1) {
        MoveRecord record;
        for (const PairMove& m : moves)
            record.moves[record.count++] = m;
        auto bytes = MoveRecordBytes(record);
        // Overwriting byte 0 after serialising lets a test send a count that disagrees with the
        // moves actually written.
        if (count >= 0)
            bytes[0] = static_cast<std::uint8_t>(count);
        WireFrame frame = BuildMoves(4, bytes);
        Push(frame);
    }
    void Event(std::uint8_t tag, std::vector<std::uint8_t> body = {}) {
        WireFrame frame;
        frame[FrameAt::command] = CmdRelayEvent;
        for (std::size_t i = 0; i < body.size(); ++i)
            frame[FrameAt::payload + i] = body[i];
        // The tag is written after the body, so a body long enough to reach FrameAt::eventTag
        // cannot overwrite it.
        frame[FrameAt::eventTag] = tag;
        Push(frame);
    }
    // Frames until `done` holds, at most `limit`; the number run.
    template <typename Done> int Until(Done done, int limit = 400) {
        int n = 0;
        // done is tested before each frame, so a condition that already holds returns 0 without
        // running a frame.
        while (!done() && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }
    // Builds the "row1,col1 row2,col2" form that the expected strings in the tests use.
    std::string Pair() const {
        return std::to_string(f.bOtherRow1) + "," + std::to_string(f.bOtherCol1) + " " +
               std::to_string(f.bOtherRow2) + "," + std::to_string(f.bOtherCol2);
    }
};

TEST(OtherWellStep, SideMovesOneAFrameWhileThePairFallsOnItsOwn) {
    MirrorRig rig;
    rig.Moves({M(1, 4, 2, 4, MoveLeft), M(1, 3, 2, 3, MoveRight), M(1, 4, 2, 4, MoveRotateA)});
    rig.Frame(); // takes the event
    EXPECT_EQ(rig.f.replayingMoves, 1);
    const char* want[] = {"1,4 2,4", "1,3 2,3", "1,4 2,4"};
    // The fall offset grows 2 per frame independently of the moves, starting from 0 in the frame
    // that applies the first move.
    const float offsets[] = {0.0f, 2.0f, 4.0f};
    for (int k = 0; k < 3; ++k) {
        rig.Frame();
        EXPECT_EQ(rig.Pair(), want[k]) << "move " << k + 1;
        EXPECT_EQ(rig.engine.otherFallOffset, offsets[k]) << "move " << k + 1;
    }
    // The fifteen text lines are the whole well from row 1 down. The pair's 1 and 2 in column 4
    // are therefore rows 1 and 2, where the last move put them.
    EXPECT_TRUE(WellIs(rig.engine.otherBoard, R"(
        . . . 1 . .
        . . . 2 . .
        . . . . . .
        . . . . . .
        . . . . . .
        . . . . . .
        . . . . . .
        . . . . . .
        . . . . . .
        . . . . . .
        . . . . . .
        . . . . . .
        . . . . . .
        . . . . . .
        . . . . . .)"));
    rig.Frame(); // the event ends; the pair keeps falling
    EXPECT_EQ(rig.f.replayingMoves, 0);
    EXPECT_EQ(rig.engine.otherFallOffset, 6.0f);
    // From 6 the offset needs 17 more frames of 2 to reach 40, one full row. At that point the
    // pair moves down a row and the offset returns to 0.
    rig.Frames(17);
    EXPECT_EQ(rig.Pair(), "2,4 3,4");
    EXPECT_EQ(rig.engine.otherFallOffset, 0.0f);
}

TEST(OtherWellStep, AFallMoveSlidesOneRowThenTheNextMoveIsTaken) {
    for (const bool small : {false, true}) {
        MirrorRig rig("", small);
        rig.Moves({M(5, 2, 6, 2, MoveFall), M(6, 2, 7, 2, MoveLeft)});
        rig.Frame();
        const int frames = rig.Until([&] { return rig.f.bOtherRow1 == 6; });
        // The small layout needs one frame more for the same row, matching the own pair in
        // FallingPairStepsARowEveryTwentyFrames. replayStep has already moved to the next move
        // when the row is reached, and the following frame applies the left move.
        EXPECT_EQ(frames, small ? 21 : 20) << "small " << small;
        EXPECT_EQ(rig.f.replayStep, 2);
        rig.Frame();
        EXPECT_EQ(rig.Pair(), "6,2 7,2");
        EXPECT_EQ(rig.f.otherLastAction, MoveLeft);
    }
}

TEST(OtherWellStep, MovesAboveThePairThatFellAheadAreSkipped) {
    MirrorRig rig;
    rig.Moves({M(1, 4, 2, 4, MoveFall)});
    rig.Frames(1 + 20 + 1 + 3 * 20); // the row of the move, then three on its own
    ASSERT_EQ(rig.Pair(), "5,4 6,4");
    rig.Moves({M(2, 4, 3, 4, MoveFall), M(3, 4, 4, 4, MoveLeft), M(6, 4, 7, 4, MoveRight),
               M(6, 5, 7, 5, MoveFall)});
    rig.Until([&] { return rig.f.replayingMoves == 1; });
    rig.Frame(); // the two moves behind the pair cost no frame
    EXPECT_EQ(rig.f.replayStep, 4);
    // The pair is written at move 3's positions, 6,4 7,4, and row 5, which it left, is emptied.
    // The mirror takes the sender's place directly rather than sliding there.
    EXPECT_EQ(rig.Pair(), "6,4 7,4");
    EXPECT_EQ(rig.engine.otherBoard.Cell(5, 4).occupied, 0);
    EXPECT_EQ(rig.engine.otherBoard.Cell(6, 4).colour, 1);
    EXPECT_EQ(rig.engine.otherBoard.Cell(7, 4).colour, 2);
}

TEST(OtherWellStep, RecordCountAndPositionsFromTheNetworkAreChecked) {
    // A count of 200 would read past the event; positions outside the well
    // would address no cell.
    MirrorRig rig;
    std::vector<PairMove> moves;
    moves.push_back(M(1, 4, 2, 4, MoveLeft));
    moves.push_back({0x11, Pos(0, 3), 0x1A, Pos(1, 3), MoveRight}); // row 0
    moves.push_back({0x11, Pos(1, 7), 0x1A, Pos(2, 7), MoveRight}); // column 7
    moves.push_back({0x11, Pos(1, 0), 0x1A, Pos(2, 0), MoveRight}); // column 0
    moves.push_back({0x11, Pos(1, 3), 0x1A, Pos(2, 3), MoveRight});
    while (moves.size() < 19)
        moves.push_back(M(1, 4, 2, 4, MoveRotateA));
    // The count byte claims 200 while only 19 moves are written. The replay still ends, with
    // replayStep back at 1 and the pair on the last rotate move's 1,4 2,4.
    rig.Moves(moves, 200);
    rig.Frame();
    rig.Frame();
    EXPECT_EQ(rig.Pair(), "1,4 2,4");
    rig.Frame(); // moves 2 to 4 are skipped, move 5 applied
    // replayStep 6 is one past move 5. The moves with row 0, column 7 or column 0 were passed over
    // in the same frame as move 5.
    EXPECT_EQ(rig.f.replayStep, 6);
    EXPECT_EQ(rig.Pair(), "1,3 2,3");
    rig.Until([&] { return rig.f.replayingMoves == 0; });
    EXPECT_EQ(rig.f.replayStep, 1);
    EXPECT_EQ(rig.Pair(), "1,4 2,4");
}

TEST(OtherWellStep, LandingCountsDownAndExpiresCountersBeforeResolving) {
    MirrorRig rig(R"(
        . . . . . .
        k31 . . . . 4)");
    rig.Moves({M(13, 5, 14, 5, MoveLanded)});
    rig.Frame();
    rig.Frame(); // applies the landing and counts the counter down to 0
    // The landing starts a delay of 10. The counter gem keeps its kind until that delay runs out,
    // even though its count already reads 0.
    EXPECT_EQ(rig.f.otherDelay, 10);
    EXPECT_EQ(rig.engine.otherBoard.Cell(15, 1).kind, KindCounter);
    EXPECT_EQ(rig.f.otherResolved, 0);
    // Nine more frames take the delay from 10 to 1, one per frame.
    rig.Frames(9);
    EXPECT_EQ(rig.f.otherDelay, 1);
    EXPECT_EQ(rig.engine.otherBoard.Cell(15, 1).kind, KindCounter);
    rig.Frame(); // the delay reads 0: expiry, then the resolution
    EXPECT_EQ(rig.engine.otherBoard.Cell(15, 1).kind, KindNormal);
    EXPECT_EQ(rig.f.otherResolved, 1);
    // After the resolution the pair coordinates are cleared to 0,0 0,0. bMoniXia stays 0 here,
    // unlike the drop test, where a waiting drop leaves it at 1.
    EXPECT_EQ(rig.Pair(), "0,0 0,0");
    EXPECT_EQ(rig.f.bMoniXia, 0);
}

TEST(OtherWellStep, ALandingThatIsTheOnlyEntryStillCountsDown) {
    // A pair that rests at once sends its landing alone; its countdown must
    // run like that of any landing.
    MirrorRig rig(R"(
        . . . . . .
        k33 . . . . 4)");
    rig.Moves({M(14, 5, 15, 5, MoveFall), M(13, 6, 14, 6, MoveLanded)});
    rig.Until([&] { return rig.f.replayingMoves == 0 && rig.f.otherResolved == 1; });
    // The first record's landing took the counter from 3 to 2.
    EXPECT_EQ(rig.engine.otherBoard.Cell(15, 1).counter, 2);
    rig.Moves({M(12, 6, 11, 6, MoveLanded)});
    rig.Until([&] { return rig.f.replayingMoves == 1; });
    rig.Frame();
    // The lone landing lowers the counter again, and otherResolved still reads 1.
    EXPECT_EQ(rig.engine.otherBoard.Cell(15, 1).counter, 1);
    EXPECT_EQ(rig.f.otherResolved, 1);
}

TEST(OtherWellStep, ChainSnapshotsArePacedByFrames) {
    MirrorRig rig(R"(
        . . . . . .
        . . . . . .
        3 3 . . . .)");
    // A crash gem of colour 3 lands on the two 3s.
    rig.Moves({{0x23, Pos(14, 1), 0x1C, Pos(13, 1), MoveLanded}});
    rig.Frame();
    rig.Frame();
    ASSERT_EQ(rig.f.otherResolved, 1);
    ASSERT_EQ(rig.engine.otherSnapshots.count, 3);
    rig.Frame(); // the landing left no delay: the marked cells at once
    EXPECT_EQ(rig.engine.otherSnapshots.count, 2);
    EXPECT_EQ(rig.engine.otherBoard.Cell(15, 1).clearMark, 1);
    // The delay reads -1 while the explosions play. It is set to 3 only once they are done and the
    // well is marked settled; the fall snapshot then waits out those frames.
    EXPECT_EQ(rig.f.otherDelay, -1);
    rig.Until([&] { return rig.f.otherDelay == 3; });
    EXPECT_EQ(rig.f.boardSettled[1], 1);
    rig.Frames(2);
    EXPECT_EQ(rig.engine.otherSnapshots.count, 2);
    rig.Frame(); // three frames after the explosions ended: the fall
    EXPECT_EQ(rig.engine.otherSnapshots.count, 1);
    rig.Until([&] { return rig.engine.otherSnapshots.count == 0; });
    // The three 3s and the crash gem are gone, leaving a single 4 on the floor.
    EXPECT_TRUE(WellIs(rig.engine.otherBoard, R"(
        4 . . . . .)"));
}

TEST(OtherWellStep, LocalFallSpeeds) {
    struct Case {
        bool small;
        int queued;
        bool roundOver;
        float perFrame;
    };
    // With no backlog the pair falls 2 pixels a frame, and five queued events still give 2. Six
    // double it to 4, and a finished round raises it to 15. The small layout takes three quarters
    // of each, giving 3 and 11.25.
    const Case cases[] = {{false, 0, false, 2.0f}, {false, 5, false, 2.0f},
                          {false, 6, false, 4.0f}, {true, 6, false, 3.0f},
                          {false, 0, true, 15.0f}, {true, 0, true, 11.25f}};
    for (const Case& c : cases) {
        MirrorRig rig("", c.small);
        rig.Moves({M(3, 2, 4, 2, MoveFall)});
        rig.Frame();
        for (int i = 0; i < c.queued; ++i)
            rig.Event(TagIncomingEnd); // wait behind the moves being replayed
        // roundOver is changed only after the frame that took the record, so it affects just the
        // measured frame.
        rig.engine.roundOver = c.roundOver ? 1 : 2;
        rig.Frame();
        EXPECT_FLOAT_EQ(rig.engine.otherFallOffset, c.perFrame)
            << c.small << " " << c.queued << " " << c.roundOver;
    }
}

TEST(OtherWellStep, TopOutFlushes) {
    // After the opponent topped out its remaining events are still replayed,
    // until one flush 3000 ms later.
    MirrorRig rig;
    rig.Event(TagOtherLost);
    for (int i = 0; i < 98; ++i)
        rig.Event(TagIncomingCount, {static_cast<std::uint8_t>(i + 1)});
    rig.Frame();
    EXPECT_EQ(rig.engine.gameResult, ResultWon);
    EXPECT_EQ(rig.engine.roundOver, 1);
    EXPECT_EQ(rig.engine.endFlushState, 1);
    const std::uint32_t start = rig.now;
    rig.Frame();
    EXPECT_EQ(rig.engine.endFlushState, 2);
    rig.Until([&] { return rig.now - start > EndFlushWaitMs; });
    // One event is taken per frame. The first frame takes the loss, and the 86 frames from there
    // until the wait has passed take 86 of the 98 counts, leaving 12.
    EXPECT_EQ(rig.engine.otherEventQueue.count, 98 - 86);
    // The next frame flushes the remaining 12 at once and sets endFlushState to 3. After that,
    // events are again taken one per frame, as the 77 shows.
    rig.Frame();
    EXPECT_EQ(rig.engine.endFlushState, 3);
    EXPECT_EQ(rig.engine.otherEventQueue.count, 0);
    rig.Event(TagIncomingCount, {77});
    rig.Frame();
    EXPECT_EQ(rig.f.otherIncoming, 77);

    // After the own top-out nothing more is taken.
    MirrorRig lost;
    lost.engine.roundOver = 1;
    lost.engine.gameResult = ResultLost;
    for (int i = 0; i < 3; ++i) {
        lost.Event(TagIncomingCount, {9});
        lost.Frame();
        // Each event leaves the queue in the frame it is pushed, and otherIncomingState stays 0,
        // so its count is never applied.
        EXPECT_EQ(lost.engine.otherEventQueue.count, 0);
        EXPECT_EQ(lost.f.otherIncomingState, 0);
    }
}

TEST(OtherWellStep, CounterDropWaitsForTheLandingToBeResolved) {
    const std::vector<std::uint8_t> drop = {3, 0x11, 0x23, 0x46};
    // Taken after the moves being replayed; starts after the next landing.
    MirrorRig rig;
    rig.Moves({M(12, 2, 13, 2, MoveLeft)});
    rig.Event(TagCounterDrop, drop);
    // These two frames take the record and apply the left move, so the drop is still queued behind
    // them.
    rig.Frames(2);
    EXPECT_EQ(rig.engine.otherEventQueue.count, 1);
    // The third frame takes the drop. It then waits as pending for a resolved landing, and thirty
    // frames without one do not start it.
    rig.Frame();
    EXPECT_EQ(rig.engine.otherDropState, DropPending);
    rig.Frames(30);
    EXPECT_EQ(rig.engine.otherDropState, DropPending);
    rig.Moves({M(14, 1, 15, 1, MoveLanded)});
    const int frames = rig.Until([&] { return rig.engine.otherDropState == DropFalling; });
    // Once the landing record arrives, the drop starts within ten frames, after the resolution,
    // and the drop sound is played first.
    EXPECT_LT(frames, 10);
    EXPECT_EQ(rig.f.otherResolved, 1);
    EXPECT_EQ(rig.f.bMoniXia, 1);
    EXPECT_EQ(rig.sound.plays.front().path, "\\sound\\numcrystaldiao.wav");

    // The drop runs to its end: three counter gems showing 5.
    rig.Until([&] { return rig.engine.otherDropState == DropIdle; });
    EXPECT_TRUE(WellIs(rig.engine.otherBoard, R"(
        k15 . . . . .
        1 . . . . .
        2 . k25 . . k45)"));
    // After the drop otherIncomingState reads 2, the same value that TagIncomingEnd gives.
    EXPECT_EQ(rig.f.otherIncomingState, 2);

    // Already resolved: the drop starts in the frame after it is taken.
    MirrorRig late;
    late.Moves({M(14, 1, 15, 1, MoveLanded)});
    late.Event(TagCounterDrop, drop);
    late.Until([&] { return late.engine.otherDropState == DropPending; });
    late.Frame();
    EXPECT_EQ(late.engine.otherDropState, DropFalling);
}

TEST(OtherWellStep, EventsThatLeaveTheReplayAlone) {
    struct Case {
        std::uint8_t tag;
        std::vector<std::uint8_t> body;
        std::int16_t replayStep;
    };
    // replayStep is set to 7 before each event. Every tag except TagNextPair leaves it at 7; that
    // includes a drop whose first body byte is 0 and tag 9, which has no named constant here. None
    // of the events starts a replay or a drop.
    const Case cases[] = {{TagIncomingCount, {42}, 7},
                          {TagIncomingEnd, {}, 7},
                          {TagNextPair, {0x23, 0x31}, 1},
                          {TagCounterDrop, {0}, 7},
                          {9, {1}, 7}};
    for (const Case& c : cases) {
        MirrorRig rig;
        // This first frame runs on an empty queue, before replayStep is changed.
        rig.Frame();
        rig.f.replayStep = 7;
        rig.Event(c.tag, c.body);
        rig.Frame();
        EXPECT_EQ(rig.f.replayStep, c.replayStep) << int(c.tag);
        EXPECT_EQ(rig.f.replayingMoves, 0) << int(c.tag);
        EXPECT_EQ(rig.engine.otherEventQueue.count, 0) << int(c.tag);
        EXPECT_EQ(rig.engine.otherDropState, DropIdle) << int(c.tag);
        if (c.tag == TagIncomingCount) {
            EXPECT_EQ(rig.f.otherIncoming, 42);
            EXPECT_EQ(rig.f.otherIncomingState, 1);
        }
        if (c.tag == TagIncomingEnd) {
            EXPECT_EQ(rig.f.otherIncomingState, 2);
        }
        if (c.tag == TagNextPair) {
            EXPECT_EQ(rig.f.nextPairShown[1], 1);
            EXPECT_EQ(rig.engine.otherNextGemA.kind, KindCrash);
            EXPECT_EQ(rig.engine.otherNextGemA.colour, 3);
            EXPECT_EQ(rig.engine.otherNextGemB.kind, KindDiamond);
            EXPECT_EQ(rig.engine.otherNextGemB.colour, 1);
        }
    }
}

TEST(OtherWellStep, EventsBetweenGamesAreDropped) {
    MirrorRig rig;
    // With roundState 1 instead of the rig's 2, the event is removed from the queue but not
    // applied.
    rig.engine.roundState = 1;
    rig.Event(TagIncomingCount, {5});
    rig.Frame();
    EXPECT_EQ(rig.engine.otherEventQueue.count, 0);
    EXPECT_EQ(rig.f.otherIncomingState, 0);
}

TEST(OtherWellStep, AtMostTenPowerGemsOfAStepAreToldApart) {
    MirrorRig rig;
    Board& b = rig.engine.otherBoard;
    // Twelve 2 x 2 power gems, every cell marked.
    int gems = 0;
    // Gems are laid in column pairs 1–2, 3–4 and 5–6, three to a band, with bands starting at rows
    // 4, 6, 8 and 10. Twelve gems fill rows 4 to 11.
    for (int top = 4; top <= 14 && gems < 12; top += 2)
        for (int left = 1; left <= 5 && gems < 12; left += 2, ++gems)
            for (int r = top; r <= top + 1; ++r)
                for (int c = left; c <= left + 1; ++c) {
                    BoardCell& cell = b.Cell(r, c);
                    cell = BoardCell{1, 2, KindNormal, 1, 1};
                    cell.powerBottom = static_cast<std::uint8_t>(top + 1);
                    cell.powerRight = static_cast<std::uint8_t>(left + 1);
                    cell.powerHeight = 2;
                    cell.powerWidth = 2;
                    // wave is 1 + gems, giving each gem its own value from 1 to 12.
                    cell.wave = static_cast<std::uint8_t>(1 + gems);
                }
    // The entry after the tenth group is filled with -7 beforehand and still reads -7 after the
    // scan. The two gems beyond ExplosionGroups therefore write no group entry, yet soundWaves
    // still counts all 12 waves.
    rig.scene.otherExplosion.scan = 1;
    rig.scene.otherExplosion.groupTopWave[10] = -7;
    rig.Frame();
    EXPECT_EQ(rig.scene.otherExplosion.groupCount, ExplosionGroups);
    EXPECT_EQ(rig.scene.otherExplosion.groupTopWave[10], -7);
    EXPECT_EQ(rig.scene.otherExplosion.soundWaves, 12);
}

// The rendered frame's round end waits for this.
bool RoundEndMayRun(const EngineState& e) {
    return e.otherEventQueue.count == 0 && e.endSequence == 1 && e.otherDropState == DropIdle;
}

TEST(OtherWellStep, PendingOpponentDropDoesNotHoldTheRoundEndAfterTheOwnTopOut) {
    // The opponent's pair is in the air when a drop for it is taken; then the
    // own well tops out and the rest of the opponent's moves are flushed.
    MirrorRig rig;
    rig.Moves({M(3, 2, 4, 2, MoveLeft)});
    rig.Event(TagCounterDrop, {2, 0x11, 0x22});
    rig.Until([&] { return rig.engine.otherDropState == DropPending; });
    rig.Moves({M(4, 1, 5, 1, MoveFall), M(14, 1, 15, 1, MoveLanded)});
    rig.engine.roundOver = 1;
    rig.engine.gameResult = ResultLost;
    rig.engine.endSequence = 1;
    // The bound of 200 frames makes a drop that stays pending fail the EXPECT instead of looping.
    const int frames = rig.Until([&] { return RoundEndMayRun(rig.engine); }, 200);
    EXPECT_LT(frames, 200);

    // A drop that can still start runs to its end first.
    MirrorRig started;
    started.Moves({M(14, 1, 15, 1, MoveLanded)});
    started.Event(TagCounterDrop, {2, 0x11, 0x22});
    started.Until([&] { return started.engine.otherDropState == DropPending; });
    started.engine.roundOver = 1;
    started.engine.gameResult = ResultLost;
    started.engine.endSequence = 1;
    started.Until([&] { return RoundEndMayRun(started.engine); });
    // The counter gem at row 13, column 1 shows that the drop was placed before the round end was
    // allowed to run.
    EXPECT_EQ(started.engine.otherBoard.Cell(13, 1).kind, KindCounter);
}

} // namespace
