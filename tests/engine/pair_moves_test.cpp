/*
 * Checks how the falling pair moves through PairRig, which builds a well from text aligned to row
 * 15 and places gems A and B. MovePair handles sideways moves and fast drops, and StepPairDown
 * handles one fall step. The tests also check how each move lands in the move record. Sideways
 * moves add uncounted entries, while fall steps and fast drops also raise pendingMoves.
 * SendMoveRecord sends only a record with a counted entry and drops the rest. Positions are
 * written as "rowA,colA rowB,colB".
 */
#include <gtest/gtest.h>

#include "engine/pair_moves.h"
#include "tests/support/pair_fixture.h"

namespace {

// Rows 9..15 of a well: a gem of colour 3 at (11, 2) and at (11, 5).
// Rows 9..15: a gem of colour 3 at (9, 1).
constexpr const char* UpperLeft = "3 . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n"
                                  ". . . . . .\n. . . . . .\n. . . . . .";

// Used for the overlap cases: a pair in rows 9 and 10 of column 3 or 4 has a ledge diagonally
// below its target column.
constexpr const char* Ledges = R"(
    . . . . . .
    . . . . . .
    . 3 . . 3 .
    . . . . . .
    . . . . . .
    . . . . . .
    3 3 3 3 3 3
)";

struct SidewaysCase {
    const char* name;
    const char* well;
    int rowA, colA, rowB, colB;
    float offset;
    int action;
    const char* after; // positions after; equal to before when refused
};

// A move that goes through adds one entry and one sound but leaves pendingMoves and the fall
// offset alone. Blocked moves change nothing: walls, an occupied cell beside either gem, and a
// pair that is neither vertical in one column nor horizontal. A ledge one row below the lower gem
// blocks only once the offset passes 6.0: at 6.0 the move goes, and at 6.1 it is refused.
TEST(MovePair, SidewaysMovesAndRefusals) {
    const SidewaysCase cases[] = {
        {"free left", "", 9, 3, 10, 3, 0.0f, MoveLeft, "9,2 10,2"},
        {"free right", "", 9, 3, 10, 3, 0.0f, MoveRight, "9,4 10,4"},
        {"left wall", "", 9, 1, 10, 1, 0.0f, MoveLeft, "9,1 10,1"},
        {"right wall", "", 9, 6, 10, 6, 0.0f, MoveRight, "9,6 10,6"},
        {"horizontal right wall", "", 10, 5, 10, 6, 0.0f, MoveRight, "10,5 10,6"},
        {"horizontal left wall", "", 10, 2, 10, 1, 0.0f, MoveLeft, "10,2 10,1"},
        {"horizontal left", "", 10, 4, 10, 3, 0.0f, MoveLeft, "10,3 10,2"},
        {"horizontal right", "", 10, 4, 10, 3, 0.0f, MoveRight, "10,5 10,4"},
        {"beside upper gem", UpperLeft, 9, 2, 10, 2, 0.0f, MoveLeft, "9,2 10,2"},
        {"beside upper gem, right", UpperLeft, 9, 6, 10, 6, 0.0f, MoveLeft, "9,5 10,5"},
        {"beside horizontal", "3 . . . . .", 15, 3, 15, 2, 0.0f, MoveLeft, "15,3 15,2"},
        {"overlap at 6.0", Ledges, 9, 3, 10, 3, 6.0f, MoveLeft, "9,2 10,2"},
        {"overlap at 6.1", Ledges, 9, 3, 10, 3, 6.1f, MoveLeft, "9,3 10,3"},
        {"overlap right at 6.1", Ledges, 9, 4, 10, 4, 6.1f, MoveRight, "9,4 10,4"},
        {"overlap right at 6.0", Ledges, 9, 4, 10, 4, 6.0f, MoveRight, "9,5 10,5"},
        {"split pair", "", 9, 3, 10, 4, 0.0f, MoveLeft, "9,3 10,4"},
    };
    for (const SidewaysCase& t : cases) {
        SCOPED_TRACE(t.name);
        PairRig rig(t.well, t.rowA, t.colA, t.rowB, t.colB);
        rig.engine.ownFallOffset = t.offset;
        const std::string before = rig.Where();
        rig.Move(t.action);
        EXPECT_EQ(rig.Where(), t.after);
        EXPECT_TRUE(rig.Consistent());
        const bool moved = before != t.after;
        EXPECT_EQ(rig.engine.moveRecord.count, moved ? 1 : 0);
        EXPECT_EQ(rig.sound.plays.size(), moved ? 1u : 0u);
        EXPECT_EQ(rig.engine.pendingMoves, 0);
        EXPECT_EQ(rig.engine.ownFallOffset, t.offset);
    }
}

// From the spawn rows, the ledge below blocks even at offset 0, the default here.
TEST(MovePair, OverlapRuleHoldsAtAnyOffsetFromTheSpawnRows) {
    // Lower gem in row 2, an occupied cell at (3, 3).
    std::string well;
    for (int r = 3; r <= 15; ++r)
        well += r == 3 ? ". . 3 . . .\n" : r == 15 ? "3 3 3 . 3 3\n" : ". . . 4 . .\n";
    PairRig rig(well, 1, 4, 2, 4);
    rig.Move(MoveLeft);
    EXPECT_EQ(rig.Where(), "1,4 2,4");
    // Right of the pair is free: the move goes through and sounds (row 2).
    rig.Move(MoveRight);
    EXPECT_EQ(rig.Where(), "1,5 2,5");
    ASSERT_EQ(rig.sound.plays.size(), 1u);
    EXPECT_EQ(rig.sound.plays[0], (RecordingSound::Play{"\\sound\\move.wav", 0}));
}

// Row 1 moves play no sound, unlike the row 2 move in the test above.
TEST(MovePair, NoMoveSoundFromRowOne) {
    PairRig rig("", 1, 3, 1, 4);
    rig.Move(MoveLeft);
    EXPECT_EQ(rig.Where(), "1,2 1,3");
    EXPECT_TRUE(rig.sound.plays.empty());
    rig.sound.effectsOn = false;
    rig.engine.pairState = PairStateFalling;
    rig.Move(MoveRight);
    EXPECT_EQ(rig.Where(), "1,3 1,4");
    EXPECT_TRUE(rig.sound.plays.empty());
}

struct DropCase {
    const char* name;
    const char* well;
    int rowA, colA, rowB, colB;
    const char* after;
    bool landedA, landedB;
    int sounds;
};

// Fast drop starts from offset 12.0 and moves the pair up to three rows, less when the floor or a
// cell stops it. From row 11 the lower gem reaches 14; from row 12 it reaches the floor. A
// vertical pair plays the drop sound once and a horizontal one twice. A move is counted in
// pendingMoves, and the state turns Landed only when both gems have landed.
TEST(MovePair, FastDropDistances) {
    const DropCase cases[] = {
        {"on the floor", "", 14, 3, 15, 3, "14,3 15,3", true, true, 0},
        {"from row 14", "", 13, 3, 14, 3, "14,3 15,3", true, true, 1},
        {"from row 13", "", 12, 3, 13, 3, "14,3 15,3", true, true, 1},
        {"from row 12", "", 11, 3, 12, 3, "14,3 15,3", true, true, 1},
        {"from row 11", "", 10, 3, 11, 3, "13,3 14,3", false, false, 1},
        {"pivot on top", "", 10, 3, 9, 3, "13,3 12,3", false, false, 1},
        {"gap of two", "3 3 3 3 3 3", 11, 3, 12, 3, "13,3 14,3", true, true, 1},
        {"blocked below", "3 3 3 3 3 3\n3 3 3 3 3 3\n3 3 3 3 3 3", 11, 3, 12, 3, "11,3 12,3", true,
         true, 0},
        {"horizontal", "", 10, 3, 10, 4, "13,3 13,4", false, false, 2},
        {"horizontal one column blocked", "3 . . . . .", 14, 1, 14, 2, "14,1 14,2", true, false, 0},
    };
    for (const DropCase& t : cases) {
        SCOPED_TRACE(t.name);
        PairRig rig(t.well, t.rowA, t.colA, t.rowB, t.colB);
        rig.engine.ownFallOffset = 12.0f;
        const std::string before = rig.Where();
        rig.Move(MoveFastDrop);
        EXPECT_EQ(rig.Where(), t.after);
        EXPECT_TRUE(rig.Consistent());
        EXPECT_EQ(rig.a().landed, t.landedA ? 1 : 0);
        EXPECT_EQ(rig.b().landed, t.landedB ? 1 : 0);
        EXPECT_EQ(static_cast<int>(rig.sound.plays.size()), t.sounds);
        for (const auto& play : rig.sound.plays)
            EXPECT_EQ(play, (RecordingSound::Play{"\\sound\\controlload.wav", 1}));
        const bool moved = before != t.after;
        EXPECT_EQ(rig.engine.pendingMoves, moved ? 1 : 0);
        EXPECT_EQ(rig.engine.moveRecord.count, moved ? 1 : 0);
        // A gem A that cannot fall also resets the offset.
        EXPECT_EQ(rig.engine.ownFallOffset, moved || t.landedA ? 0.0f : 12.0f);
        EXPECT_EQ(rig.engine.pairState,
                  t.landedA && t.landedB ? PairStateLanded : PairStateFalling);
    }
}

// Column 1 is filled in rows 14 and 15, so the fast drop refuses to split the pair and records
// nothing. Fall steps then move B alone: first as MoveFallSplit with A landed, then to the floor
// as MoveFallRest.
TEST(MovePair, BlockedHorizontalPairFallsApartStepByStep) {
    PairRig rig("3 . . . . .\n3 . . . . .", 13, 1, 13, 2);
    rig.Move(MoveFastDrop);
    EXPECT_EQ(rig.Where(), "13,1 13,2");
    EXPECT_EQ(rig.engine.moveRecord.count, 0);
    rig.Step();
    EXPECT_EQ(rig.Where(), "13,1 14,2");
    EXPECT_EQ(rig.engine.moveRecord.moves[0].action, MoveFallSplit);
    EXPECT_EQ(rig.a().landed, 1);
    rig.Step();
    EXPECT_EQ(rig.Where(), "13,1 15,2");
    EXPECT_EQ(rig.engine.moveRecord.moves[1].action, MoveFallRest);
    EXPECT_EQ(rig.engine.pairState, PairStateLanded);
    EXPECT_TRUE(rig.Consistent());
}

// Every entry holds the positions before the action: a move left from (8, 4) records 0x84 although
// the pair ends in column 3. Turns record gem B's byte without the pivot's added 8.
TEST(PairMove, EntryBytesOfEveryWriter) {
    // Gem A normal colour 1, gem B (pivot) normal colour 2: 0x11 and 0x12 + 8.
    struct Case {
        const char* name;
        int rowA, colA, rowB, colB;
        int action; // key action, or 0 for StepPairDown
        PairMove entry;
    };
    const Case cases[] = {
        {"left", 8, 4, 9, 4, MoveLeft, {0x11, 0x84, 0x1A, 0x94, MoveLeft}},
        {"right", 8, 4, 9, 4, MoveRight, {0x11, 0x84, 0x1A, 0x94, MoveRight}},
        {"fast drop", 8, 4, 9, 4, MoveFastDrop, {0x11, 0x84, 0x1A, 0x94, MoveFastDrop}},
        {"fall", 8, 4, 9, 4, 0, {0x11, 0x84, 0x1A, 0x94, MoveFall}},
        {"fall to rest", 13, 4, 14, 4, 0, {0x11, 0xD4, 0x1A, 0xE4, MoveFallRest}},
        {"turn", 8, 4, 9, 4, MoveRotateA, {0x11, 0x84, 0x12, 0x94, MoveRotateA}},
        {"turn back", 8, 4, 9, 4, MoveRotateB, {0x11, 0x84, 0x12, 0x94, MoveRotateB}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        PairRig rig("", t.rowA, t.colA, t.rowB, t.colB);
        if (t.action == 0) {
            rig.Step();
        } else {
            rig.Move(t.action);
        }
        ASSERT_EQ(rig.engine.moveRecord.count, 1);
        EXPECT_EQ(rig.engine.moveRecord.moves[0], t.entry);
    }
}

// PairRig sets a pair on the floor as Landed, and a fall step from there adds no entry and no
// count.
TEST(StepPairDown, RestingPairRecordsNothing) {
    PairRig rig("", 14, 3, 15, 3);
    ASSERT_EQ(rig.engine.pairState, PairStateLanded);
    rig.Step();
    EXPECT_EQ(rig.engine.moveRecord.count, 0);
    EXPECT_EQ(rig.engine.pendingMoves, 0);
    EXPECT_EQ(rig.engine.pairState, PairStateLanded);
    EXPECT_EQ(rig.Where(), "14,3 15,3");
}

TEST(MovePair, ActsOnlyWhileFallingOrLanded) {
    // In None and Settle, neither a key move nor a fall step touches the pair, the record or the
    // offset.
    for (std::int16_t state : {PairStateNone, PairStateSettle}) {
        PairRig rig("", 8, 4, 9, 4);
        rig.engine.pairState = state;
        rig.engine.ownFallOffset = 3.0f;
        rig.Move(MoveLeft);
        rig.Step();
        EXPECT_EQ(rig.Where(), "8,4 9,4");
        EXPECT_EQ(rig.engine.moveRecord.count, 0);
        EXPECT_EQ(rig.engine.pairState, state);
        EXPECT_EQ(rig.engine.ownFallOffset, 3.0f); // gem A can fall
    }
}

// B rests on the occupied (15, 1), so neither gem may fall: a vertical pair is held by its lower
// gem.
TEST(TestPairSupport, VerticalPairFallsAsOneBody) {
    PairRig rig("3 . . . . .", 13, 1, 14, 1);
    rig.engine.gemACanFall = 0;
    rig.engine.gemBCanFall = 0;
    TestPairSupport(rig.engine, rig.a(), rig.b());
    EXPECT_EQ(rig.engine.gemACanFall, 0);
    EXPECT_EQ(rig.engine.gemBCanFall, 0);
    // Never written to 0.
    rig.engine.gemACanFall = 1;
    TestPairSupport(rig.engine, rig.a(), rig.b());
    EXPECT_EQ(rig.engine.gemACanFall, 1);
    // No pair: nothing.
    PairGem none;
    rig.engine.gemBCanFall = 0;
    TestPairSupport(rig.engine, none, rig.b());
    EXPECT_EQ(rig.engine.gemBCanFall, 0);
}

// Builds a left entry whose position bytes are n, so each entry in a long record can be told
// apart.
PairMove Sideways(std::uint8_t n) {
    return {0x11, n, 0x1A, n, MoveLeft};
}

// Two fall steps give a counted record of two. The frame carries the rig's seat, the count at byte
// 16 and five bytes per entry from 17, so bytes 27 onward stay zero apart from the tag. Sending
// clears the record and both counters.
TEST(MoveRecord, SendDecisionFrame) {
    PairRig rig("", 8, 4, 9, 4);
    rig.Step();
    rig.Step();
    ASSERT_EQ(rig.engine.pendingMoves, 2);
    rig.engine.sendTick = 2;
    SendMoveRecord(rig.engine, rig.frames);
    ASSERT_EQ(rig.frames.frames.size(), 1u);
    const WireFrame& f = rig.frames.frames[0];
    EXPECT_EQ(f[FrameAt::command], CmdMoves);
    EXPECT_EQ(f[FrameAt::seat], 4);
    EXPECT_EQ(f[FrameAt::subKind], 0);
    EXPECT_EQ(f[16], 2);
    const std::uint8_t entries[] = {0x11, 0x84, 0x1A, 0x94, MoveFall,
                                    0x11, 0x94, 0x1A, 0xA4, MoveFall};
    for (std::size_t i = 0; i < sizeof entries; ++i)
        EXPECT_EQ(f[17 + i], entries[i]) << i;
    for (std::size_t i = 27; i < FrameSize; ++i) {
        if (i != FrameAt::eventTag) {
            EXPECT_EQ(f[i], 0) << i;
        }
    }
    EXPECT_EQ(f[FrameAt::eventTag], TagMoves);
    EXPECT_EQ(rig.engine.moveRecord, MoveRecord{});
    EXPECT_EQ(rig.engine.pendingMoves, 0);
    EXPECT_EQ(rig.engine.sendTick, 0);
}

// With no counted entry, the record is dropped without a frame.
TEST(MoveRecord, UncountedRecordIsDropped) {
    EngineState engine;
    RecordingFrameSink frames;
    AppendPairMove(engine, Sideways(1), frames);
    SendMoveRecord(engine, frames);
    EXPECT_TRUE(frames.frames.empty());
    EXPECT_EQ(engine.moveRecord.count, 0);
}

// The 20th append makes room first. With a counted step pending, the 19 waiting entries go out in
// one frame; otherwise they are dropped. Either way, the new record starts with entry 20 and both
// counters reset. Entry 19 sits at index 18, so its posA is byte 17 + 5 × 18 + 1 = 108.
TEST(MoveRecord, TwentiethEntryFollowsASendDecision) {
    for (bool counted : {false, true}) {
        SCOPED_TRACE(counted ? "a counted step waits" : "sideways moves only");
        EngineState engine;
        RecordingFrameSink frames;
        engine.pendingMoves = counted ? 1 : 0;
        engine.sendTick = 3;
        for (std::uint8_t n = 1; n <= 19; ++n)
            AppendPairMove(engine, Sideways(n), frames);
        EXPECT_TRUE(frames.frames.empty());
        AppendPairMove(engine, Sideways(20), frames);
        ASSERT_EQ(frames.frames.size(), counted ? 1u : 0u);
        if (counted) {
            const WireFrame& f = frames.frames[0];
            EXPECT_EQ(f[16], 19);
            EXPECT_EQ(f[17 + 5 * 18 + 1], 19); // posA of entry 19
            EXPECT_EQ(f[FrameAt::eventTag], TagMoves);
        }
        EXPECT_EQ(engine.moveRecord.count, 1);
        EXPECT_EQ(engine.moveRecord.moves[0], Sideways(20));
        EXPECT_EQ(engine.pendingMoves, 0);
        EXPECT_EQ(engine.sendTick, 0);
    }
}

TEST(MoveRecord, CountedStepAfterAnEarlySendKeepsItsCount) {
    // 19 sideways moves wait uncounted; the fall step or fast drop that comes
    // 20th is counted and sent with the next record, the 19 are dropped.
    for (int action : {MoveFall, MoveFastDrop}) {
        SCOPED_TRACE(action);
        PairRig rig("", 8, 4, 9, 4);
        for (std::uint8_t n = 1; n <= 19; ++n)
            AppendPairMove(rig.engine, Sideways(n), rig.frames);
        if (action == MoveFall)
            rig.Step();
        else
            rig.Move(MoveFastDrop);
        EXPECT_TRUE(rig.frames.frames.empty());
        ASSERT_EQ(rig.engine.moveRecord.count, 1);
        EXPECT_EQ(rig.engine.moveRecord.moves[0].action, action);
        EXPECT_EQ(rig.engine.pendingMoves, 1);
        SendMoveRecord(rig.engine, rig.frames);
        ASSERT_EQ(rig.frames.frames.size(), 1u);
        // Only the counted step, not the dropped 19, is sent.
        EXPECT_EQ(rig.frames.frames[0][16], 1);
    }
}

} // namespace
