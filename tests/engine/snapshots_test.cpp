/*
 * Tests the snapshot ring. PushSnapshot packs a board into the next slot and PopSnapshot unpacks
 * the oldest slot into a board. Both return -1 on success, and 0 on a full or empty queue, leaving
 * the queue or the output board untouched. Further cases check the packed cell layout, index
 * wrap-around and a slot naming no cell.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/snapshots.h"
#include "tests/support/board_text.h"

namespace {

TEST(Snapshots, PushAndPopRestoreEveryFieldButTheAnimationFrame) {
    Board board = BoardFromText(R"(
        x4 k23 d  i15 . .
        3a 3a  2  1   . .
        3a 3a  x1 2   . .
    )");
    // Each field gets a value that varies by cell, so a field lost or mixed up in packing would
    // show.
    for (int r = 1; r <= BoardRows; ++r)
        for (int c = 1; c <= BoardCols; ++c) {
            BoardCell& cell = board.Cell(r, c);
            cell.clearMark = static_cast<std::uint8_t>((r + c) % 2);
            cell.wave = static_cast<std::uint8_t>(r * 7 + c);
            cell.fallRows = static_cast<std::uint8_t>(c);
            cell.animFrame = 6;
            cell.spriteRow = static_cast<std::uint8_t>(200 + c);
        }
    auto queue = std::make_unique<SnapshotQueue>();
    ASSERT_EQ(PushSnapshot(*queue, board), -1);
    Board out = BoardFromText("1 1 1 1 1 1");
    ASSERT_EQ(PopSnapshot(*queue, out), -1);
    // animFrame is not restored by a pop and comes back as 0, so the expectation clears it too.
    for (BoardCell& cell : board.cells)
        cell.animFrame = 0;
    EXPECT_EQ(out, board);
    // Positions pack the row in the high nibble and the column in the low one: cell 0 is 1,1 and
    // cell 89 is 15,6.
    EXPECT_EQ(queue->slots[0].cells[0].position, 0x11);
    EXPECT_EQ(queue->slots[0].cells[89].position, 0xF6);
}

TEST(Snapshots, PackedLayout) {
    Board board;
    BoardCell& cell = board.Cell(15, 2);
    cell = {1, 3, 1, 1, 1, 15, 2, 2, 2, 5, 1, 10, 1, 7, 4, 2};
    auto queue = std::make_unique<SnapshotQueue>();
    PushSnapshot(*queue, board);
    // Cells are stored row by row, at index (row - 1) * 6 + (col - 1).
    const SnapshotCell& p = queue->slots[0].cells[14 * 6 + 1];
    EXPECT_EQ(p, (SnapshotCell{0xF2, 0x15, 0x31, 0x11, 0xF2, 0x22, 1, 10, 0x10, 4, 2}));
}

TEST(Snapshots, FullAndEmptyQueues) {
    auto queue = std::make_unique<SnapshotQueue>();
    Board board = BoardFromText("1 . . . . .");
    Board out;
    EXPECT_EQ(PopSnapshot(*queue, out), 0);
    EXPECT_EQ(out, Board{});
    for (int i = 0; i < SnapshotSlots; ++i)
        ASSERT_EQ(PushSnapshot(*queue, board), -1);
    const SnapshotQueue full = *queue;
    EXPECT_EQ(PushSnapshot(*queue, BoardFromText("2 . . . . .")), 0);
    EXPECT_EQ(*queue, full);
}

TEST(Snapshots, RingWraps) {
    auto queue = std::make_unique<SnapshotQueue>();
    Board out;
    // After 30 pushes and pops, both indices sit at 6, which is 30 taken modulo the slot count.
    for (int i = 0; i < 30; ++i) {
        Board board;
        board.Cell(15, 1).occupied = 1;
        board.Cell(15, 1).wave = static_cast<std::uint8_t>(i);
        ASSERT_EQ(PushSnapshot(*queue, board), -1);
        ASSERT_EQ(PopSnapshot(*queue, out), -1);
        ASSERT_EQ(out.Cell(15, 1).wave, i);
    }
    EXPECT_EQ(queue->writeIndex, 6);
    EXPECT_EQ(queue->readIndex, 6);
    EXPECT_EQ(queue->count, 0);
}

TEST(Snapshots, ARecordNamingNoCellIsSkipped) {
    auto queue = std::make_unique<SnapshotQueue>();
    queue->count = 1; // a slot of zero bytes, never pushed
    Board out = BoardFromText("1 . . . . .");
    const Board before = out;
    // A slot of zero bytes pops successfully, but its cells name no board position, so nothing in
    // out is written.
    EXPECT_EQ(PopSnapshot(*queue, out), -1);
    EXPECT_EQ(out, before);
}

} // namespace
