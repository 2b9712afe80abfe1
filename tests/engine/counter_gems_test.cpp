/*
 * Tests how counter gems are ordered, placed and aged. TakeOwnDropOrder and TakeOtherDropOrder
 * read a drop order from a wire frame or a relayed event into a CrystalQueue and move the drop
 * state to pending. TrimCrystalQueue removes entries whose column has no room. DropCounterGems
 * places the queue over repeated calls, each one after a gravity step. CountDownCounters and
 * ExpireCounters age the placed gems. Queue entries hold the column in the low nibble and the
 * colour in the high nibble.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/counter_gems.h"
#include "engine/engine_state.h"
#include "engine/other_events.h"
#include "tests/support/board_text.h"
#include "tests/support/engine_fakes.h"

namespace {

CrystalQueue List(std::initializer_list<std::uint8_t> entries) {
    CrystalQueue list;
    // The count goes up before the store, so the first entry lands in Entry(1).
    for (std::uint8_t e : entries)
        list.Entry(++list.count) = e;
    return list;
}

// A column of the given height of colour-3 gems in columns 1 and 3, a full
// column 2.
constexpr const char* Stacks = R"(
    . 3 . . . .
    . 3 . . . .
    . 3 . . . .
    . 3 . . . .
    . 3 . . . .
    . 3 . . . .
    . 3 . . . .
    . 3 . . . .
    . 3 . . . .
    . 3 . . . .
    . 3 . . . .
    . 3 . . . .
    . 3 3 . . .
    . 3 3 . . .
    . 3 3 . . .
)";

TEST(TrimCrystalQueue, EachColumnKeepsItsFirstEntriesThatFit) {
    Board board = BoardFromText(Stacks);
    // Column 3 has 12 free cells; leave it 2 by filling rows 3..12.
    for (int r = 3; r <= 12; ++r)
        board.Cell(r, 3) = board.Cell(15, 3);
    // Entries 0x12 and 0x32 target the full column 2. Of the four entries for column 3, only 0x13
    // and 0x23 fit, and the trailing 0x13 is dropped.
    CrystalQueue list = List({0x12, 0x13, 0x21, 0x23, 0x32, 0x33, 0x46, 0x13});
    TrimCrystalQueue(board, list);
    // Column 2 loses all, column 3 keeps its first two, the rest keep order.
    EXPECT_EQ(list, List({0x13, 0x21, 0x23, 0x46}));
}

TEST(TrimCrystalQueue, CountsEveryEmptyCellOfAColumn) {
    // Kept quirk: a hole under an overhang counts as room.
    Board board = BoardFromText(R"(
        3 . . . . .
        . . . . . .
        3 . . . . .
    )");
    // Rows 1 to 12 are filled, which leaves row 14 as the only empty cell in column 1, so just one
    // entry survives.
    for (int r = 1; r <= 12; ++r)
        board.Cell(r, 1) = board.Cell(15, 1);
    CrystalQueue list = List({0x11, 0x21, 0x31});
    TrimCrystalQueue(board, list);
    EXPECT_EQ(list, List({0x11}));
    ClearCell(board.Cell(1, 1));
    list = List({0x11, 0x21, 0x31});
    TrimCrystalQueue(board, list);
    EXPECT_EQ(list, List({0x11, 0x21})); // row 1 and the hole in row 14
}

// The well step's gravity for a drop: moves falling cells one row and their
// column's drop mark with them; true when something moved.
bool Gravity(Board& board, DropMarks& marks) {
    bool moved = false;
    for (int c = 1; c <= BoardCols; ++c) {
        // Scanning from row 14 upward moves each cell at most once per call, because a cell moved
        // into row r + 1 has already been passed. Row 15 is skipped because it has no row below.
        for (int r = BoardRows - 1; r >= 1; --r) {
            BoardCell& cell = board.Cell(r, c);
            if (cell.occupied == 1 && cell.fallRows > 0) {
                --cell.fallRows;
                board.Cell(r + 1, c) = cell;
                ClearCell(cell);
                // The drop mark moves with the cell, so it keeps tracking the same gem as it
                // falls.
                if (marks[r][c] == 1) {
                    marks[r][c] = 0;
                    marks[r + 1][c] = 1;
                }
                moved = true;
            }
        }
    }
    return moved;
}

struct Drop {
    Board board;
    CrystalQueue list;
    DropColumns columns{};
    DropMarks marks{};
    RecordingSound sound;

    // Hands the harness's board, queue, columns, marks and sound recorder to DropCounterGems in
    // one call.
    std::int16_t Call() { return DropCounterGems(board, list, columns, marks, sound); }
    // Calls after every moving gravity step until the drop has arrived.
    int Run() {
        int calls = 1;
        std::int16_t state = Call();
        // DropCounterGems is only called again after gravity has moved something, which reproduces
        // the well step order. The 100-call limit bounds the loop.
        while (state == DropFalling && calls < 100) {
            if (Gravity(board, marks)) {
                state = Call();
                ++calls;
            }
        }
        return calls;
    }
};

TEST(DropCounterGems, AStackOfThreeArrivesTogether) {
    Drop d;
    // Rows 11 to 15 are full, so the three column-1 gems stack in rows 8 to 10, with the first
    // entry, 0x21, lowest.
    d.board = BoardFromText("3 3 3 3 3 3\n3 3 3 3 3 3\n3 3 3 3 3 3\n3 3 3 3 3 3\n3 3 3 3 3 3");
    d.list = List({0x21, 0x31, 0x41});
    TrimCrystalQueue(d.board, d.list);
    ASSERT_EQ(d.list.count, 3);
    d.Run();
    EXPECT_TRUE(WellIs(d.board, R"(
        i45 . . . . .
        i35 . . . . .
        i25 . . . . .
        3 3 3 3 3 3
        3 3 3 3 3 3
        3 3 3 3 3 3
        3 3 3 3 3 3
        3 3 3 3 3 3
    )"));
    for (int r = 8; r <= 10; ++r) {
        EXPECT_EQ(d.board.Cell(r, 1).animFrame, 5) << r;
        EXPECT_EQ(d.board.Cell(r, 1).texture, TextureIncoming);
    }
    EXPECT_EQ(d.marks[10][1], 1); // with the first gem, the lowest
    EXPECT_EQ(d.columns[1], 1);
    EXPECT_EQ(d.list.count, 0);
    ASSERT_EQ(d.sound.plays.size(), 1u);
    // The arrival sound plays exactly once, with 2 as the second value.
    EXPECT_EQ(d.sound.plays[0],
              (RecordingSound::Play{"\\sound\\\xca\xfd\xd7\xd6\xcb\xae\xbe\xa7\xc2\xe4\xb5\xd8"
                                    "\xba\xf3\xb5\xc4\xc9\xf9\xd2\xf4.wav",
                                    2}));
}

TEST(DropCounterGems, OnlyRowOneFreeLandsAtOnce) {
    Drop d;
    d.board = BoardFromText(Stacks);
    ClearCell(d.board.Cell(1, 2));
    d.list = List({0x42});
    // Row 1 is the only free cell in column 2, so the first call places the gem there and reports
    // DropAppearing without any fall.
    EXPECT_EQ(d.Call(), DropAppearing);
    const BoardCell& cell = d.board.Cell(1, 2);
    EXPECT_EQ(cell.kind, KindIncoming);
    EXPECT_EQ(cell.colour, 4);
    EXPECT_EQ(cell.counter, 5);
    EXPECT_EQ(cell.animFrame, 5);
    EXPECT_EQ(cell.fallRows, 0);
}

TEST(DropCounterGems, EmptyListArrivesAtOnceWithTheSound) {
    Drop d;
    EXPECT_EQ(d.Call(), DropAppearing);
    EXPECT_EQ(d.sound.plays.size(), 1u);
    d.sound.effectsOn = false;
    // With sound effects off, the same immediate arrival adds no play.
    EXPECT_EQ(d.Call(), DropAppearing);
    EXPECT_EQ(d.sound.plays.size(), 1u);
}

TEST(DropCounterGems, EntryOutsideTheColumnsStaysAndTheDropEnds) {
    Drop d;
    d.list = List({0x17, 0x23});
    // Entry 0x17 names column 7, so it stays in the queue. 0x23 falls from row 1 to row 15 in
    // column 3: one first call plus 14 calls after gravity makes 15.
    EXPECT_EQ(d.Run(), 15);
    EXPECT_EQ(d.list, List({0x17}));
    EXPECT_EQ(d.board.Cell(15, 3).colour, 2);
}

TEST(CountDownCounters, CountsDownOnceAndExpiresTogether) {
    Board board = BoardFromText(R"(
        k31 k20 . . . .
        k15 k41 3 . . .
    )");
    const Board untouched = BoardFromText("3 4 x1 d . .");
    Board plain = untouched;
    // A board without counter gems counts 0 and is left exactly as it was by ExpireCounters.
    EXPECT_EQ(CountDownCounters(plain), 0);
    ExpireCounters(plain);
    EXPECT_EQ(plain, untouched);

    // Each counter goes down once, so k31 becomes k30, k41 becomes k40 and k15 becomes k14. k20 is
    // already at 0 and stays there, and the call returns 1.
    EXPECT_EQ(CountDownCounters(board), 1);
    EXPECT_TRUE(WellIs(board, "k30 k20 . . . .\nk14 k40 3 . . ."));
    EXPECT_EQ(board.Cell(15, 1).spriteCol, 17);
    EXPECT_EQ(board.Cell(15, 1).spriteRow, 1);
    EXPECT_EQ(board.Cell(14, 2).spriteCol, 1); // waiting at 0
    ExpireCounters(board);
    // Expiry turns the counter gems at 0 into normal gems of their colour, while k14 keeps
    // counting.
    EXPECT_TRUE(WellIs(board, "3 2 . . . .\nk14 4 3 . . ."));
    // The expected column is 4 + colour, the same rule the sprite table gives for normal gems:
    // colour 1 is column 5 and colour 4 is column 8.
    EXPECT_EQ(board.Cell(14, 1).spriteCol, 4 + 3);
    EXPECT_EQ(board.Cell(14, 1).texture, TextureGems);
    EXPECT_EQ(board.Cell(14, 1).counter, 0);
}

TEST(CountDownCounters, ColourOutsideTheSheetCountsButKeepsItsSprite) {
    Board board = BoardFromText("k11 . . . . .");
    BoardCell& cell = board.Cell(15, 1);
    cell.colour = 0;
    cell.spriteCol = 99;
    // Colour 0 still counts down to 0, but it leaves the sprite column at 99 and survives
    // ExpireCounters as a counter gem.
    EXPECT_EQ(CountDownCounters(board), 1);
    EXPECT_EQ(cell.counter, 0);
    EXPECT_EQ(cell.spriteCol, 99);
    ExpireCounters(board);
    EXPECT_EQ(cell.kind, KindCounter);
}

WireFrame OwnOrder(std::uint8_t n, std::uint8_t first = 0x11) {
    // Builds a counter-drop attack frame with count n. Its 100 entries cycle through first + 1 to
    // first + 4 and then first, so k = 1 gives first + 1.
    WireFrame f;
    f[FrameAt::command] = CmdAttack;
    f[FrameAt::subKind] = SubCounterDrop;
    f[FrameAt::payload] = n;
    for (std::size_t k = 1; k <= 100; ++k)
        f[FrameAt::payload + k] = static_cast<std::uint8_t>(first + (k % 5));
    return f;
}

TEST(TakeOwnDropOrder, FillsTheListAndShowsTheCount) {
    EngineState engine;
    engine.awaitingReply = 1;
    engine.ownDropMarks[4][2] = 1;
    engine.ownDropColumns[2] = 1;
    // The order clears awaitingReply and queues the first three entries. It marks the drop
    // pending, resets the stale marks and columns, and shows count 3 with state 1 in the scene.
    TakeOwnDropOrder(engine, OwnOrder(3));
    EXPECT_EQ(engine.awaitingReply, 0);
    EXPECT_EQ(engine.ownCrystalQueue, List({0x12, 0x13, 0x14}));
    EXPECT_EQ(engine.ownDropState, DropPending);
    EXPECT_EQ(engine.ownDropMarks, DropMarks{});
    EXPECT_EQ(engine.ownDropColumns, DropColumns{});
    EXPECT_EQ(engine.scene.ownIncomingState, 1);
    EXPECT_EQ(engine.scene.ownIncoming, 3);
}

TEST(TakeOwnDropOrder, CountsAsBothWellsReadThem) {
    const std::pair<int, int> cases[] = {{1, 1}, {99, 99}, {100, 99}, {101, 99}, {255, 99}};
    // Counts above 99 are read as 99, and the entry at the last read position is still taken from
    // the frame.
    for (const auto& [sent, read] : cases) {
        EngineState engine;
        TakeOwnDropOrder(engine, OwnOrder(static_cast<std::uint8_t>(sent)));
        EXPECT_EQ(engine.ownCrystalQueue.count, read) << sent;
        EXPECT_EQ(engine.ownCrystalQueue.Entry(read), 0x11 + read % 5) << sent;
    }
}

TEST(TakeOwnDropOrder, NoGemIsIgnoredButAnswersTheReport) {
    EngineState engine;
    engine.awaitingReply = 1;
    engine.scene.ownIncomingState = 2;
    WireFrame f = OwnOrder(0);
    f[FrameAt::endMark] = AttackEndMark;
    // An order for no gems queues nothing and keeps the drop idle, yet it clears awaitingReply and
    // sets the other player's incoming state to 2.
    TakeOwnDropOrder(engine, f);
    EXPECT_EQ(engine.awaitingReply, 0);
    EXPECT_EQ(engine.scene.otherIncomingState, 2);
    EXPECT_EQ(engine.ownDropState, DropIdle);
    EXPECT_EQ(engine.scene.ownIncomingState, 2);
    EXPECT_EQ(engine.ownCrystalQueue.count, 0);
}

TEST(TakeOwnDropOrder, OrdersDuringARunningDropWaitInTurn) {
    for (std::int16_t running : {DropFalling, DropAppearing}) {
        EngineState engine;
        TakeOwnDropOrder(engine, OwnOrder(2, 0x21));
        engine.ownDropState = running;
        engine.ownCrystalQueue.count = 1; // the running drop's rest
        for (std::uint8_t n : {3, 1, 2})
            TakeOwnDropOrder(engine, OwnOrder(n, static_cast<std::uint8_t>(0x11 + 0x10 * n)));
        EXPECT_EQ(engine.ownDropState, running);
        EXPECT_EQ(engine.ownCrystalQueue.count, 1);
        EXPECT_EQ(engine.awaitingReply, 0);

        // Each FinishOwnDrop promotes the next held order in arrival order. The entries begin at
        // first + 1, so the order for 3 with first 0x41 gives 0x42 to 0x44.
        const CrystalQueue inTurn[] = {List({0x42, 0x43, 0x44}), List({0x22}), List({0x32, 0x33})};
        for (const CrystalQueue& want : inTurn) {
            FinishOwnDrop(engine);
            EXPECT_EQ(engine.ownDropState, DropPending);
            EXPECT_EQ(engine.ownCrystalQueue, want);
            EXPECT_EQ(engine.scene.ownIncoming, want.count);
            EXPECT_EQ(engine.scene.ownIncomingState, 1);
        }
        EXPECT_EQ(engine.ownHeldDrops, HeldDropOrders{});
        // Once no order is held, finishing the drop makes it idle and sets the scene state to 2.
        FinishOwnDrop(engine);
        EXPECT_EQ(engine.ownDropState, DropIdle);
        EXPECT_EQ(engine.scene.ownIncomingState, 2);
    }
}

TEST(TakeOwnDropOrder, PendingListIsReplacedOnlyWhileThePairIsInTheAir) {
    // The mirror takes a new order before the landing's moves over its
    // pending list, and one after them once that drop is done.
    const std::pair<std::int16_t, bool> cases[] = {{PairStateFalling, true},
                                                   {PairStateLanded, true},
                                                   {PairStateSettle, false},
                                                   {PairStateNone, false}};
    for (const auto& [pairState, replaced] : cases) {
        SCOPED_TRACE(pairState);
        EngineState engine;
        engine.pairState = pairState;
        TakeOwnDropOrder(engine, OwnOrder(2, 0x21));
        TakeOwnDropOrder(engine, OwnOrder(1, 0x31));
        EXPECT_EQ(engine.ownDropState, DropPending);
        // While the pair is falling or landed, the second order replaces the pending queue. Once
        // it is settling or gone, the second order waits behind the first.
        EXPECT_EQ(engine.ownCrystalQueue, replaced ? List({0x32}) : List({0x22, 0x23}));
        EXPECT_EQ(engine.scene.ownIncoming, replaced ? 1 : 2);
        FinishOwnDrop(engine);
        EXPECT_EQ(engine.ownDropState, replaced ? DropIdle : DropPending);
        if (!replaced) {
            EXPECT_EQ(engine.ownCrystalQueue, List({0x32}));
        }
    }
}

TEST(TakeOwnDropOrder, FullWaitingQueueKeepsTheNewestLast) {
    EngineState engine;
    TakeOwnDropOrder(engine, OwnOrder(1));
    engine.ownDropState = DropFalling;
    for (int k = 1; k <= HeldDropRoom + 1; ++k)
        TakeOwnDropOrder(engine, OwnOrder(static_cast<std::uint8_t>(k)));
    // With every slot taken, the newest order goes into the last slot. The order that held the
    // count HeldDropRoom is the one overwritten, while the slot before it still holds HeldDropRoom
    // - 1.
    EXPECT_EQ(engine.ownHeldDrops.count, HeldDropRoom);
    EXPECT_EQ(engine.ownHeldDrops.orders[HeldDropRoom - 2].count, HeldDropRoom - 1);
    EXPECT_EQ(engine.ownHeldDrops.orders[HeldDropRoom - 1].count, HeldDropRoom + 1);
}

OtherEvent DropEvent(std::uint8_t n) {
    // Byte 0 holds the count, the bytes after it cycle through the entries, and the last byte
    // holds the counter-drop tag.
    OtherEvent e;
    e.bytes[0] = n;
    for (std::size_t k = 1; k < OtherEventSize - 1; ++k)
        e.bytes[k] = static_cast<std::uint8_t>(0x11 + k % 6);
    e.bytes[OtherEventSize - 1] = TagCounterDrop;
    return e;
}

TEST(TakeOtherDropOrder, MirrorsTheOwnRules) {
    EngineState engine;
    TakeOtherDropOrder(engine, DropEvent(0));
    // An event for no gems leaves the whole engine equal to a default one.
    EXPECT_EQ(engine, EngineState{});

    engine.otherDropMarks[3][3] = 1;
    engine.otherDropColumns[3] = 1;
    TakeOtherDropOrder(engine, DropEvent(100));
    EXPECT_EQ(engine.otherCrystalQueue.count, 99);
    // Entries are read from byte 1 on, and the count is limited to 99, so the tag in the last byte
    // is never read as an entry.
    EXPECT_EQ(engine.otherCrystalQueue.Entry(99), 0x11 + 99 % 6); // the tag is no entry
    EXPECT_EQ(engine.otherDropState, DropPending);
    EXPECT_EQ(engine.otherDropMarks, DropMarks{});
    EXPECT_EQ(engine.otherDropColumns, DropColumns{});
    EXPECT_EQ(engine.scene.otherIncoming, 99);
    EXPECT_EQ(engine.scene.otherIncomingState, 1);
}

} // namespace
