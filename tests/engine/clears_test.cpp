/*
 * Table-driven tests for the two clears. ClearCrashGroups spreads from crash gems through
 * same-coloured neighbours and gives each marked cell a wave number. ClearDiamondColour removes
 * the colour chosen around a landed diamond and records the step in EngineState. Results are
 * compared as text grids through WaveText and WellIs. Both functions return -1 when something was
 * marked and 0 otherwise.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/clears.h"
#include "tests/support/board_text.h"

namespace {

struct CrashCase {
    const char* name;
    const char* well;
    int result;
    // In the waves grid a dot marks a cell with no wave, and an empty string means no cell was
    // marked.
    const char* waves; // WaveText after the pass
};

TEST(CrashClear, WavesTable) {
    const CrashCase cases[] = {
        {"a crash gem alone stays", "x1 2 . . . .", 0, ""},
        {"its only colour neighbour a counter gem", "x1 k15 . . . .", 0, ""},
        {"two crash gems side by side", "x3 x3 . . . .", -1, "1 2 . . . .\n"},
        {"breadth-first through a group", "1 1 . . . .\nx1 1 1 . . .", -1,
         "2 3 . . . .\n1 2 3 . . .\n"},
        {"counter gems of any colour beside marked cells", "k25 k35 . . . k15\nx1 1 2 . . 2", -1,
         "0 3 . . . .\n1 2 . . . .\n"},
        {"a diamond is no part of a group", "x4 d 4 . . .\n4 . . . . .", -1,
         "1 . . . . .\n2 . . . . .\n"},
        {"a crash gem listed twice is marked once, from the later list",
         ". . x1 . . .\nx1 x1 x1 . . .\n. . . . . .", -1,
         ". . 1 . . .\n1 2 1 . . .\n. . . . . .\n"},
    };
    for (const CrashCase& c : cases) {
        // Each case parses its own board, so no marks carry over from one case to the next.
        Board board = BoardFromText(c.well);
        EXPECT_EQ(ClearCrashGroups(board), c.result) << c.name;
        EXPECT_TRUE(GridIs(WaveText(board), c.waves)) << c.name;
    }
}

TEST(CrashClear, PowerGemIsMarkedWholeAndItsCounterGemsFollowIt) {
    // The counter gem above the seed is marked by the seed with its wave left
    // as it was; lying beside the power gem, it then takes that gem's wave + 1.
    Board board = BoardFromText(R"(
        .   k21 .   .   k11 .
        k31 1a  1a  .   .   .
        x1  1a  1a  k41 .   .
    )");
    EXPECT_EQ(ClearCrashGroups(board), -1);
    EXPECT_TRUE(GridIs(WaveText(board), ". 4 . . . .\n"
                                        "4 3 4 . . .\n"
                                        "1 2 3 4 . .\n"));
}

TEST(CrashClear, ReachesIntoTheHiddenRows) {
    Board board;
    // The search also covers rows 1 and 2: the seed at (1, 1) gets wave 1 and the gem below it
    // gets wave 2.
    board.Cell(1, 1) = BoardFromText("x2 . . . . .").Cell(15, 1);
    board.Cell(2, 1) = BoardFromText("2 . . . . .").Cell(15, 1);
    EXPECT_EQ(ClearCrashGroups(board), -1);
    EXPECT_EQ(board.Cell(1, 1).wave, 1);
    EXPECT_EQ(board.Cell(2, 1).wave, 2);
}

TEST(CrashClear, StaysInTheWellWithDivergedPowerFields) {
    Board board = BoardFromText("x1 1? . . . .\nk15 . . . . .");
    BoardCell& odd = board.Cell(14, 2);
    // The power fields of (14, 2) claim a 15 x 15 block. The pass must still touch only real
    // cells, because Cell would throw outside the well, and the counter gem below the seed keeps
    // wave 0.
    odd.powerBottom = 15;
    odd.powerRight = 1;
    odd.powerHeight = 15;
    odd.powerWidth = 15;
    EXPECT_EQ(ClearCrashGroups(board), -1);
    EXPECT_TRUE(GridIs(WaveText(board), "1 2 . . . .\n0 . . . . .\n"));
}

struct DiamondCase {
    const char* name;
    const char* well;
    int gemRow, gemCol; // the landed diamond (gem A; gem B a normal gem)
    const char* after;  // the well after the marked cells are removed
};

TEST(DiamondClear, ColourTable) {
    const DiamondCase cases[] = {
        {"a diamond on the floor clears itself", "3 . . . . .\n3 d . . . .", 15, 2,
         "3 . . . . .\n3 . . . . ."},
        {"a diamond on a diamond", "d 2 . . . .\nd 2 . . . .", 14, 1, ". 2 . . . .\n. 2 . . . ."},
        {"the colour it rests on goes everywhere", "d 1 . . 2 .\n1 k12 x1 1a 1a .\n2 2 . 1a 1a .",
         15, 1, ". . . . 2 .\n. . . . . .\n2 2 . . . ."},
        {"a diamond on a counter gem takes its colour", "d . . x3 . .\nk35 3 . k33 . .", 14, 1,
         ". . . . . .\n. . . . . ."},
        {"another diamond resting on a gem decides", "d . . . d .\nd . . . 4 1", 14, 1,
         ". . . . . .\n. . . . . 1"},
    };
    for (const DiamondCase& c : cases) {
        auto engine = std::make_unique<EngineState>();
        Board board = BoardFromText(c.well);
        const PairGem gemA = LandedGem(board, c.gemRow, c.gemCol);
        PairGem gemB;
        gemB.kind = KindNormal;
        // Every case returns -1, stores one own snapshot and counts one chain step.
        EXPECT_EQ(ClearDiamondColour(*engine, board, gemA, gemB, PlayerOwn), -1) << c.name;
        EXPECT_TRUE(WellIs(board, c.after)) << c.name;
        // In the last case the diamond at (14, 5) rests on a 4, so colour 4 goes along with the
        // diamonds, and only the 1 at (15, 6) is left.
        EXPECT_EQ(engine->ownSnapshots.count, 1) << c.name;
        EXPECT_EQ(engine->chainCount, 1) << c.name;
    }
}

TEST(DiamondClear, RecordsAStepWithoutPowerGemAreas) {
    auto engine = std::make_unique<EngineState>();
    Board board = BoardFromText(R"(
        d  .  .   .   . .
        1a 1a 1   k12 . .
        1a 1a k13 1   . .
    )");
    // The 9 preset in column 4 must be zeroed by the step.
    engine->chainTable.At(1, 4) = 9;
    const PairGem gemA = LandedGem(board, 13, 1);
    EXPECT_EQ(ClearDiamondColour(*engine, board, gemA, PairGem{}, PlayerOwn), -1);
    // Four power-gem cells, two loose gems and one of two counter gems.
    EXPECT_EQ(engine->chainTable.At(1, 1), 1);
    EXPECT_EQ(engine->chainTable.At(1, 2), 7);
    EXPECT_EQ(engine->chainTable.At(1, 3), 0);
    EXPECT_EQ(engine->chainTable.At(1, 4), 0);
    const std::vector<Board> snaps = Snapshots(engine->ownSnapshots);
    ASSERT_EQ(snaps.size(), 1u);
    // The snapshot shows wave 1 on every marked cell, the diamond and both counter gems included,
    // with no breadth-first spread.
    EXPECT_TRUE(GridIs(WaveText(snaps[0]), "1 . . . . .\n1 1 1 1 . .\n1 1 1 1 . .\n"));
}

TEST(DiamondClear, NothingToMarkChangesNothing) {
    auto engine = std::make_unique<EngineState>();
    Board board = BoardFromText("1 2 . . . .");
    const Board before = board;
    PairGem gemA = LandedGem(board, 15, 1);
    // A normal gem passed as both pair gems marks nothing: the result is 0, and neither the board
    // nor the engine changes.
    EXPECT_EQ(ClearDiamondColour(*engine, board, gemA, gemA, PlayerOwn), 0);
    EXPECT_EQ(board, before);
    EXPECT_EQ(engine->ownSnapshots.count, 0);
    EXPECT_EQ(engine->chainCount, 0);
}

TEST(DiamondClear, MirrorKeepsNoTableAndUsesItsQueue) {
    auto engine = std::make_unique<EngineState>();
    Board board = BoardFromText("d . . . . .\n2 . . . . .");
    const PairGem gemA = LandedGem(board, 14, 1);
    // The other player's clear still removes the cells, but it leaves the chain count and table at
    // zero and queues its snapshot in otherSnapshots.
    EXPECT_EQ(ClearDiamondColour(*engine, board, gemA, PairGem{}, PlayerOther), -1);
    EXPECT_EQ(engine->chainCount, 0);
    EXPECT_EQ(engine->chainTable, ChainTable{});
    EXPECT_EQ(engine->ownSnapshots.count, 0);
    EXPECT_EQ(engine->otherSnapshots.count, 1);
}

TEST(DiamondClear, LandedGemOutsideTheWellIsIgnored) {
    auto engine = std::make_unique<EngineState>();
    Board board = BoardFromText("2 . . . . .");
    PairGem gemA;
    gemA.kind = KindDiamond;
    gemA.row = 14;
    gemA.col = 9;
    // Column 9 lies outside columns 1 to 6, so the call returns 0 instead of throwing.
    EXPECT_EQ(ClearDiamondColour(*engine, board, gemA, PairGem{}, PlayerOwn), 0);
}

} // namespace
