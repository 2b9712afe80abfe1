/*
 * Tests RecordChainStep and SendChainReport. RecordChainStep stores the counts of one chain step
 * from the cells marked for clearing into EngineState's chain table and clear counts.
 * SendChainReport turns a stored step into one wire frame for a RecordingFrameSink. Steps count
 * from 1, at most ChainSteps of them are stored, and only the report for the step equal to
 * chainCount carries the end mark.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/chain_report.h"
#include "engine/engine_state.h"
#include "tests/support/board_text.h"
#include "tests/support/engine_fakes.h"

namespace {

// Twelve 2 x 2 power gems marked in one step: more than the report carries.
Board TwelvePowerGems() {
    // Eight rows of three 2 x 2 gems give 12 power gems and 48 cells.
    Board board = BoardFromText(R"(
        1a 1a 2b 2b 1c 1c
        1a 1a 2b 2b 1c 1c
        2d 2d 1e 1e 2f 2f
        2d 2d 1e 1e 2f 2f
        1g 1g 2h 2h 1i 1i
        1g 1g 2h 2h 1i 1i
        2j 2j 1k 1k 2l 2l
        2j 2j 1k 1k 2l 2l
    )");
    // Marking every occupied cell stands in for the marking that a clear does before a step is
    // recorded.
    for (BoardCell& cell : board.cells)
        cell.clearMark = cell.occupied;
    return board;
}

TEST(ChainReport, AStepWithMoreThanTenPowerGemsReportsTheFirstTen) {
    auto engine = std::make_unique<EngineState>();
    RecordingFrameSink sink;
    const Board board = TwelvePowerGems();
    RecordChainStep(*engine, board, false);
    EXPECT_EQ(engine->clearCount.Element(1), 48);
    EXPECT_EQ(engine->clearCount.Element(2), 12);
    EXPECT_EQ(engine->clearCount.Element(14), 4);
    // All 12 power gems are counted, but row 1, column 3 holds only 10 areas.
    EXPECT_EQ(engine->chainTable.At(1, 3), 10);
    SendChainReport(*engine, 1, 2, sink);
    ASSERT_EQ(sink.frames.size(), 1u);
    const WireFrame& f = sink.frames[0];
    // Byte 15 carries the 48 removed cells, byte 16 the area count, and bytes 17 to 26 carry one
    // size of 4 per area.
    EXPECT_EQ(f[15], 48);
    EXPECT_EQ(f[16], 10);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(f[17 + k], 4);
    // Byte 27 stays 0 because the eleventh and twelfth areas are dropped.
    EXPECT_EQ(f[27], 0);
    // This step is the only recorded step, so its report carries the end mark.
    EXPECT_EQ(f[255], 1);
}

TEST(ChainReport, ADiamondStepListsNoAreas) {
    auto engine = std::make_unique<EngineState>();
    for (int c = 1; c <= ChainColumns; ++c)
        engine->chainTable.At(1, c) = 7;
    // A diamond step writes 48 into column 2 and zeroes every later column, which wipes out the
    // preset 7s.
    RecordChainStep(*engine, TwelvePowerGems(), true);
    EXPECT_EQ(engine->chainTable.At(1, 2), 48);
    for (int c = 3; c <= ChainColumns; ++c)
        EXPECT_EQ(engine->chainTable.At(1, c), 0) << c;
}

TEST(ChainReport, NoRowBeyondTheTenthStep) {
    auto engine = std::make_unique<EngineState>();
    RecordingFrameSink sink;
    engine->chainCount = ChainSteps;
    const ChainTable before = engine->chainTable;
    // When chainCount is already ChainSteps, recording neither adds a row nor touches the table.
    RecordChainStep(*engine, TwelvePowerGems(), false);
    EXPECT_EQ(engine->chainCount, ChainSteps);
    EXPECT_EQ(engine->chainTable, before);
    // A report for step 11 still sends a frame with the step number in byte 13, but with no
    // removed count and no end mark.
    SendChainReport(*engine, 11, 1, sink);
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(sink.frames[0][13], 11);
    EXPECT_EQ(sink.frames[0][15], 0);
    EXPECT_EQ(sink.frames[0][255], 0);
}

TEST(ChainReport, OnlyTheLastStepCarriesTheEndMark) {
    auto engine = std::make_unique<EngineState>();
    RecordingFrameSink sink;
    engine->chainCount = 2;
    engine->awaitingReply = 0;
    // Step 1 of 2 is not the last, so sending it sets awaitingReply and leaves chainCount alone.
    SendChainReport(*engine, 1, 8, sink);
    EXPECT_EQ(engine->awaitingReply, 1);
    EXPECT_EQ(engine->chainCount, 2);
    // Sending step 2, which equals chainCount, resets chainCount to 0 and sets byte 255 in the
    // frame.
    SendChainReport(*engine, 2, 8, sink);
    EXPECT_EQ(engine->chainCount, 0);
    ASSERT_EQ(sink.frames.size(), 2u);
    EXPECT_EQ(sink.frames[0][255], 0);
    EXPECT_EQ(sink.frames[1][255], 1);
    EXPECT_EQ(sink.frames[1].seat(), 8);
}

} // namespace
