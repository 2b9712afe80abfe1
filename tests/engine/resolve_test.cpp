/*
 * Exercises ResolveBoard, which turns a landed pair into clear steps. Each step pushes three
 * snapshots into the player's queue: a wave layer, a fall layer and the settled well. Each step
 * also fills a row of chainTable. When no clear happens, the own player gets a step-zero chain
 * report at once. Otherwise reports are sent only as the snapshots are popped, which
 * Fixture::ReplayOwn does. Further tests check SettleBoard's gravity and CountCleared directly. A
 * randomised run checks the power-gem invariants and that resolving as the own player and as the
 * mirror yields identical snapshot queues.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "engine/chain_report.h"
#include "engine/power_gems.h"
#include "engine/resolve.h"
#include "tests/support/board_text.h"
#include "tests/support/engine_fakes.h"

namespace {

// Written into byte 6 of every chain report frame.
constexpr std::uint8_t OwnSeat = 4;

// A well whose landing chains 23 crash steps when nothing stops it.
constexpr const char* LongChainWell = R"(
    x4  x1  2   3   x2  x3
    4   x4  1   x4  x3  x1
    x3  x4  3   3   x1  x4
    4   3   3   x2  x3  x2
    x3  2   3   4   2   3
    3   1   x2  1   4   3
    x1  4   4   1   x3  1
    4   x1  x2  1   x4  2
    3   x4  3   3   1   x3
    x3  2   2   x4  x3  x4
    x4  3   1   x3  1   3
    1   3   x4  x2  4   2
    1   x2  3   x4  3   2
)";

struct Fixture {
    std::unique_ptr<EngineState> engine = std::make_unique<EngineState>();
    RecordingFrameSink sink;

    void Resolve(const Board& board, int player, int row = 0, int col = 0) {
        // Row 0 means no landed gem, so gemA stays a default PairGem. Otherwise LandedGem reads
        // the gem at row, col. The second gem is always empty.
        const PairGem gemA = row ? LandedGem(board, row, col) : PairGem{};
        ResolveBoard(*engine, board, gemA, PairGem{}, player, OwnSeat, sink);
    }
    // The own-well replay: pops every snapshot and reports each finished step.
    void ReplayOwn() {
        SnapshotQueue& q = engine->ownSnapshots;
        // PopSnapshot returns -1 while it pops a slot and 0 once the queue is empty, so the loop
        // drains the queue.
        while (PopSnapshot(q, engine->ownBoard) == -1) {
            const int base = engine->snapshotBase[0];
            // snapshotBase[0] is the queue count the resolve left, and every third pop finishes
            // one step. For example, with base 9 the count falls to 6, 3 and 0, giving reports for
            // steps (9-6)/3 = 1, then 2, then 3.
            if (q.count % 3 == 0 && q.count < base && (base - q.count) / 3 >= 1)
                SendChainReport(*engine, (base - q.count) / 3, OwnSeat, sink);
        }
    }
};

TEST(Resolve, ThreeStepChainGivesNineSnapshotsAndThreeReports) {
    Fixture f;
    f.engine->ownBoard = BoardFromText(R"(
        x3 . . . . .
        x2 3 . . . .
        x1 2 . . . .
        1  2 . . . .
    )");
    const Board live = f.engine->ownBoard;
    f.Resolve(f.engine->ownBoard, PlayerOwn, 12, 1);
    // The resolve leaves the live board as it was and records its work only in snapshots. No frame
    // goes out yet, because a clear happened.
    EXPECT_EQ(f.engine->ownBoard, live);
    EXPECT_TRUE(f.sink.frames.empty());
    // Three steps of three snapshots each make 9.
    EXPECT_EQ(f.engine->snapshotBase[0], 9);
    EXPECT_EQ(f.engine->chainCount, 3);

    const std::vector<Board> s = Snapshots(f.engine->ownSnapshots);
    ASSERT_EQ(s.size(), 9u);
    EXPECT_TRUE(GridIs(WaveText(s[0]), "1 . . . . .\n2 . . . . ."));
    EXPECT_TRUE(GridIs(FallText(s[1]), "2 . . . . .\n2 . . . . .\n. . . . . .\n. . . . . ."));
    EXPECT_TRUE(WellIs(s[2], ". 3 . . . .\nx3 2 . . . .\nx2 2 . . . ."));
    EXPECT_TRUE(GridIs(WaveText(s[3]), ". 3 . . . .\n1 2 . . . ."));
    EXPECT_TRUE(GridIs(FallText(s[4]), ". 2 . . . .\n1 . . . . .\n. . . . . ."));
    EXPECT_TRUE(WellIs(s[5], "x3 3 . . . ."));
    EXPECT_TRUE(GridIs(WaveText(s[6]), "1 2 . . . ."));
    EXPECT_TRUE(WellIs(s[8], ""));

    // Column 1 of chainTable holds the step number, column 2 the gem count and column 3 zero.
    const int gems[3] = {2, 3, 2};
    for (int step = 1; step <= 3; ++step) {
        EXPECT_EQ(f.engine->chainTable.At(step, 1), step);
        EXPECT_EQ(f.engine->chainTable.At(step, 2), gems[step - 1]);
        EXPECT_EQ(f.engine->chainTable.At(step, 3), 0);
    }

    f.ReplayOwn();
    ASSERT_EQ(f.sink.frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Byte 3 carries the command, 6 the seat, 11 the sub-command, 13 the step and 15 the gem
        // count. Byte 255 is 1 only on the last report.
        WireFrame expected;
        expected[3] = CmdMoves;
        expected[6] = OwnSeat;
        expected[11] = SubChainReport;
        expected[13] = static_cast<std::uint8_t>(i + 1);
        expected[15] = static_cast<std::uint8_t>(gems[i]);
        expected[255] = i == 2 ? 1 : 0;
        EXPECT_EQ(f.sink.frames[i].bytes, expected.bytes) << "step " << i + 1;
    }
    // After the last report, chainCount is back at 0 and awaitingReply is 1.
    EXPECT_EQ(f.engine->chainCount, 0);
    EXPECT_EQ(f.engine->awaitingReply, 1);
    EXPECT_TRUE(WellIs(f.engine->ownBoard, ""));
}

TEST(Resolve, LandingWithoutClearSendsStepZeroAtOnce) {
    Fixture f;
    // These stale values prove the resolve clears them when nothing is removed.
    f.engine->chainCount = 5;
    f.engine->clearCount.Element(1) = 9;
    f.Resolve(BoardFromText("1 2 x3 . . .\n2 1 1 . . ."), PlayerOwn, 14, 1);
    EXPECT_EQ(f.engine->ownSnapshots.count, 0);
    EXPECT_EQ(f.engine->snapshotBase[0], 0);
    EXPECT_EQ(f.engine->clearCount, ClearCount{});
    ASSERT_EQ(f.sink.frames.size(), 1u);
    WireFrame expected;
    expected[3] = CmdMoves;
    expected[6] = OwnSeat;
    expected[11] = SubChainReport;
    expected[255] = 1;
    // The immediate report has step 0 and gem count 0, and byte 255 marks it as the last one.
    EXPECT_EQ(f.sink.frames[0].bytes, expected.bytes);
    EXPECT_EQ(f.engine->awaitingReply, 1);
}

TEST(Resolve, DiamondStepThenCrashSteps) {
    Fixture f;
    const Board board = BoardFromText(R"(
        x2 . . . . .
        1  d . . . .
        2  1 . . . .
    )");
    // Two steps, six snapshots: the diamond's clear is step 1 and the crash clear follows as step
    // 2.
    f.Resolve(board, PlayerOwn, 14, 2);
    EXPECT_EQ(f.engine->ownSnapshots.count, 6);
    EXPECT_EQ(f.engine->chainCount, 2);
    const std::vector<Board> s = Snapshots(f.engine->ownSnapshots);
    EXPECT_TRUE(GridIs(WaveText(s[0]), "1 1 . . . .\n. 1 . . . ."));
    EXPECT_TRUE(WellIs(s[2], "x2 . . . . .\n2 . . . . ."));
    EXPECT_EQ(f.engine->chainTable.At(1, 2), 2); // the diamond does not count
    EXPECT_EQ(f.engine->chainTable.At(2, 2), 2);
    EXPECT_TRUE(WellIs(s[5], ""));
}

// The frame is read only after the replay, since a landing with a clear sends nothing at once.
TEST(Resolve, ReportCountsPowerGemsOnceAndCounterGemsByHalves) {
    Fixture f;
    const Board board = BoardFromText(R"(
        k15 .  .  k25 . .
        1a  1a 1a 1   1 .
        1a  1a 1a x1  1 k35
    )");
    f.Resolve(board, PlayerOwn, 15, 4);
    f.ReplayOwn();
    ASSERT_EQ(f.sink.frames.size(), 1u);
    const WireFrame& r = f.sink.frames[0];
    EXPECT_EQ(r[13], 1);
    // In the existing sum, 3 / 2 truncates to 1, so 6 + 4 + 1 = 11.
    EXPECT_EQ(r[15], 11); // 6 + 4 + 3 / 2
    EXPECT_EQ(r[16], 1);
    EXPECT_EQ(r[17], 6);
    EXPECT_EQ(r[18], 0);
    EXPECT_EQ(r[255], 1);
}

TEST(Resolve, PowerGemsAreListedByTheirTopLeftCells) {
    Board board = BoardFromText(R"(
        .  .  3b 3b . .
        2a 2a 3b 3b . .
        2a 2a 3b 3b . .
        2a 2a .  .  . .
    )");
    // Marks every occupied cell so that all gems count as cleared.
    for (BoardCell& cell : board.cells)
        cell.clearMark = cell.occupied;
    ClearCount count;
    CountCleared(board, count);
    EXPECT_EQ(count.Element(1), 12);
    EXPECT_EQ(count.Element(2), 2);
    EXPECT_EQ(count.Element(3), 6);
    EXPECT_EQ(count.Element(4), 6);
    board.Cell(12, 3).powerHeight = 4; // the gem of rows 12 to 14 seen from (12, 3)
    board.Cell(13, 1).inPowerGem = 0;
    CountCleared(board, count);
    EXPECT_EQ(count.Element(2), 2);
}

// Both marks and falls are read through BoardFromText, so a mark is the digit parsed as a colour.
struct SettleCase {
    const char* name;
    const char* well;
    const char* marks; // 1 = marked
    const char* falls; // FallText of the pushed snapshot
    const char* after;
};

TEST(Settle, GravityTable) {
    const SettleCase cases[] = {
        {"a loose gem over a three-cell hole",
         "3 . . . . .\n1 . . . . .\n1 . . . . .\n1 . . . . .\n2 . . . . .",
         "0 . . . . .\n1 . . . . .\n1 . . . . .\n1 . . . . .\n0 . . . . .",
         "3 . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .",
         "3 . . . . .\n2 . . . . ."},
        {"a power gem over an uneven hole falls by the shallower depth",
         "3 . . . . .\n2a 2a . . . .\n2a 2a . . . .\n1 1 . . . .\n1 4 . . . .",
         "0 . . . . .\n0 0 . . . .\n0 0 . . . .\n1 1 . . . .\n1 0 . . . .",
         "1 . . . . .\n1 1 . . . .\n1 1 . . . .\n. . . . . .\n. . . . . .",
         "3 . . . . .\n2a 2a . . . .\n2a 2a . . . .\n. 4 . . . ."},
        {"a power gem with a hole under one column stays",
         "3 . . . . .\n2a 2a . . . .\n2a 2a . . . .\n1 4 . . . .",
         "0 . . . . .\n0 0 . . . .\n0 0 . . . .\n1 0 . . . .", "",
         "3 . . . . .\n2a 2a . . . .\n2a 2a . . . .\n. 4 . . . ."},
        {"a wide power gem falls whole", ". 1a 1a 1a . .\n. 1a 1a 1a . .\n. 3 2 3 . .\n4 . 4 . . .",
         "0 0 0 0 . .\n0 0 0 0 . .\n0 1 1 1 . .\n0 . 0 . . .",
         ". 1 1 1 . .\n. 1 1 1 . .\n. . . . . .\n. . . . . .",
         ". . . . . .\n. 1a 1a 1a . .\n. 1a 1a 1a . .\n4 . 4 . . ."},
    };
    // Each case copies the marks into clearMark, settles once and expects exactly one pushed
    // snapshot. That snapshot's fall layer must match and its wave layer must be empty. In the
    // uneven-hole case, column 1 has two marked cells under the gem and column 2 has one. The gem
    // and the 3 above it therefore drop one row, which is why the fall layer shows 1.
    for (const SettleCase& c : cases) {
        Fixture f;
        Board board = BoardFromText(c.well);
        const Board marks = BoardFromText(c.marks);
        for (int r = 1; r <= BoardRows; ++r)
            for (int col = 1; col <= BoardCols; ++col)
                board.Cell(r, col).clearMark = marks.Cell(r, col).colour;
        SettleBoard(*f.engine, board, PlayerOwn);
        EXPECT_TRUE(WellIs(board, c.after)) << c.name;
        const std::vector<Board> s = Snapshots(f.engine->ownSnapshots);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_TRUE(GridIs(FallText(s[0]), c.falls)) << c.name;
        EXPECT_TRUE(GridIs(WaveText(s[0]), "")) << c.name;
    }
    // The power gem that fell keeps its rectangle.
    Fixture f;
    // The gem sits on rows 12 and 13. Below it, column 1 has two marked cells and column 2 has
    // one, so it falls one row to rows 13 and 14. powerBottom must follow it to 14 in all four
    // members.
    Board board = BoardFromText("2a 2a . . . .\n2a 2a . . . .\n1 1 . . . .\n1 4 . . . .");
    board.Cell(14, 1).clearMark = board.Cell(15, 1).clearMark = board.Cell(14, 2).clearMark = 1;
    SettleBoard(*f.engine, board, PlayerOwn);
    for (int r = 13; r <= 14; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(board.Cell(r, c).powerBottom, 14);
}

// The well would chain 23 steps, but 8 steps of three snapshots fill the queue at 24. The resolve
// stops there for both wells, and chainTable row 9 stays empty.
TEST(Resolve, FullQueueStopsBothWellsAtTheEighthStep) {
    Fixture own;
    Fixture mirror;
    const Board board = BoardFromText(LongChainWell);
    own.Resolve(board, PlayerOwn);
    mirror.Resolve(board, PlayerOther);
    EXPECT_EQ(own.engine->ownSnapshots.count, 24);
    EXPECT_EQ(own.engine->chainCount, 8);
    EXPECT_EQ(own.engine->snapshotBase[0], 24);
    EXPECT_EQ(own.engine->chainTable.At(9, 1), 0);
    // The mirror run writes the same snapshots into otherSnapshots, but it sends no frame and
    // leaves chainCount at 0.
    EXPECT_EQ(mirror.engine->otherSnapshots, own.engine->ownSnapshots);
    EXPECT_TRUE(mirror.sink.frames.empty());
    EXPECT_EQ(mirror.engine->chainCount, 0);

    own.ReplayOwn();
    ASSERT_EQ(own.sink.frames.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(own.sink.frames[i][13], i + 1);
        EXPECT_EQ(own.sink.frames[i][255], i == 7 ? 1 : 0);
    }
    EXPECT_TRUE(GridIs(WaveText(own.engine->ownBoard), ""));
}

TEST(Resolve, MirrorRowClearLanding) {
    Fixture f;
    f.engine->otherItemRowClear = 1;
    f.Resolve(BoardFromText("3 . . . . .\n1a 1a . . . .\n1a 1a 2 . . .\n2 . . . . ."), PlayerOther);
    // The resolve consumes the flag. The three snapshots show a single step.
    EXPECT_EQ(f.engine->otherItemRowClear, 0);
    const std::vector<Board> s = Snapshots(f.engine->otherSnapshots);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_TRUE(GridIs(WaveText(s[0]), "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0"));
    EXPECT_TRUE(WellIs(s[2], "3 . . . . ."));
}

// Invariants of the power gems: every member's rectangle lies in rows 3 to 15
// and is filled by members of one colour with the same four values.
::testing::AssertionResult PowerGemsHold(const Board& board) {
    for (int r = 1; r <= BoardRows; ++r) {
        for (int c = 1; c <= BoardCols; ++c) {
            const BoardCell& cell = board.Cell(r, c);
            if (cell.inPowerGem != 1)
                continue;
            PowerRect g;
            // A member whose rectangle PowerGemOf cannot build fails at once, before its cells are
            // compared.
            if (!PowerGemOf(board, r, c, g))
                return ::testing::AssertionFailure() << "bad rectangle at " << r << "," << c;
            for (int i = g.top; i <= g.bottom; ++i)
                for (int j = g.left; j <= g.right; ++j) {
                    const BoardCell& m = board.Cell(i, j);
                    if (m.occupied != 1 || m.kind != KindNormal || m.colour != cell.colour ||
                        m.inPowerGem != 1 || m.powerBottom != cell.powerBottom ||
                        m.powerRight != cell.powerRight || m.powerHeight != cell.powerHeight ||
                        m.powerWidth != cell.powerWidth)
                        return ::testing::AssertionFailure()
                               << "gem of " << r << "," << c << " broken at " << i << "," << j
                               << "\n"
                               << BoardText(board);
                }
        }
    }
    return ::testing::AssertionSuccess();
}

// Builds a well 3 to 15 rows tall, counted up from the bottom row. Each cell is empty with chance
// 1 in 8. Kinds are weighted 10, 3, 1 and 2 out of 16, and diamonds get colour 0. Diverged wells
// also get random power-gem fields and marks on a quarter of their cells.
Board RandomWell(std::mt19937& rng, bool diverged) {
    Board board;
    // rng() % 13 yields 0 to 12, so the height runs from 3 to 15.
    const int height = 3 + static_cast<int>(rng() % 13);
    for (int r = BoardRows - height + 1; r <= BoardRows; ++r) {
        for (int c = 1; c <= BoardCols; ++c) {
            if (rng() % 8 == 0)
                continue;
            BoardCell& cell = board.Cell(r, c);
            cell.occupied = 1;
            const unsigned k = rng() % 16;
            cell.kind = k < 10   ? KindNormal
                        : k < 13 ? KindCrash
                        : k < 14 ? KindDiamond
                                 : KindCounter;
            cell.colour = cell.kind == KindDiamond ? 0 : static_cast<std::uint8_t>(1 + rng() % 4);
            if (diverged && rng() % 4 == 0) {
                cell.inPowerGem = static_cast<std::uint8_t>(rng() % 3);
                cell.powerBottom = static_cast<std::uint8_t>(rng() % 20);
                cell.powerRight = static_cast<std::uint8_t>(rng() % 10);
                cell.powerHeight = static_cast<std::uint8_t>(rng() % 20);
                cell.powerWidth = static_cast<std::uint8_t>(rng() % 10);
                cell.clearMark = static_cast<std::uint8_t>(rng() % 2);
            }
        }
    }
    return board;
}

TEST(Resolve, RandomWellsKeepTheInvariantsAndTheMirrorAgrees) {
    // The fixed seed makes every run draw the same 400 wells.
    std::mt19937 rng(20261215);
    for (int n = 0; n < 400; ++n) {
        // Every fourth well is diverged. FormPowerGems need not make its random power-gem fields
        // valid, so for these wells only the agreement between own and mirror is required.
        const bool diverged = n % 4 == 3;
        Board board = RandomWell(rng, diverged);
        FormPowerGems(board);
        if (!diverged) {
            ASSERT_TRUE(PowerGemsHold(board)) << "well " << n;
        }
        // The landed gem is taken from the bottom row at a random column from 1 to 6.
        const PairGem gemA = LandedGem(board, BoardRows, 1 + static_cast<int>(rng() % 6));
        Fixture own;
        Fixture mirror;
        ResolveBoard(*own.engine, board, gemA, PairGem{}, PlayerOwn, OwnSeat, own.sink);
        ResolveBoard(*mirror.engine, board, gemA, PairGem{}, PlayerOther, OwnSeat, mirror.sink);
        ASSERT_EQ(own.engine->ownSnapshots, mirror.engine->otherSnapshots) << "well " << n;
        EXPECT_EQ(own.engine->ownSnapshots.count % 3, 0);
        EXPECT_LE(own.engine->chainCount, 8);
        if (!diverged) {
            const std::vector<Board> s = Snapshots(own.engine->ownSnapshots);
            // Indices 2, 5, 8 and so on are the settled well of each step, the only snapshots
            // where power gems must be whole.
            for (std::size_t i = 2; i < s.size(); i += 3)
                ASSERT_TRUE(PowerGemsHold(s[i])) << "well " << n << " snapshot " << i;
        }
    }
}

} // namespace
