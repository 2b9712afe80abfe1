/*
 * Tests for the board model and its text form. BoardFromText parses a grid of cell tokens into a
 * Board, and WellIs and BoardText compare it with text or print it back. Cell bounds-checks
 * 1-based coordinates. The sprite setters and the pair sequence accessors are checked against
 * fixed tables of expected values. Each test builds a board from text and then inspects single
 * BoardCell fields.
 */
#include <gtest/gtest.h>

#include "engine/board.h"
#include "tests/support/board_text.h"

namespace {

TEST(BoardText, RoundTripsEveryKind) {
    const char* text = R"(
        .   .   d   d2  .   .
        x1  k45 i30 3?  .   .
        2a  2a  1   4   k10 .
        2a  2a  x4  3   3   .
    )";
    // Text lines are laid at the bottom of the well, so these four lines become rows 12 to 15 and
    // the last line is row 15.
    const Board board = BoardFromText(text);
    EXPECT_TRUE(WellIs(board, text));
    // The 2a block covers rows 14 and 15 in columns 1 and 2, so every member records (15, 2) as
    // the bottom-right corner and 2 as both height and width.
    const BoardCell& member = board.Cell(15, 2);
    EXPECT_EQ(member.inPowerGem, 1);
    EXPECT_EQ(member.powerBottom, 15);
    EXPECT_EQ(member.powerRight, 2);
    EXPECT_EQ(member.powerHeight, 2);
    EXPECT_EQ(member.powerWidth, 2);
    // The k45 token at row 13, column 2 yields counter 5. The k10 token at (14, 5) shows the
    // sprite column for a counter gem at 0.
    EXPECT_EQ(board.Cell(13, 2).counter, 5);
    EXPECT_EQ(board.Cell(13, 2).spriteCol, 21);
    EXPECT_EQ(board.Cell(14, 5).spriteCol, 1);
    EXPECT_EQ(board.Cell(12, 4).colour, 2);
    // Printing the board and parsing the result again must give an equal board, so every token
    // kind in this grid has to survive the round trip.
    EXPECT_EQ(BoardFromText(BoardText(board)), board);
}

TEST(BoardText, NeighbouringPowerGemsKeepTheirLabels) {
    const Board board = BoardFromText(R"(
        1a 1a 1b 1b . .
        1a 1a 1b 1b . .
    )");
    // Two touching power gems of the same colour stay apart because of their letters: 1a ends at
    // column 2 and 1b at column 4.
    EXPECT_EQ(board.Cell(15, 3).powerRight, 4);
    EXPECT_EQ(board.Cell(15, 2).powerRight, 2);
}

TEST(BoardText, RejectsBadText) {
    // The strings fail on a row of three cells, a row of seven, an unknown token, a one-digit
    // counter token, a repeated label on cells that do not touch, and an unknown suffix.
    for (const char* bad :
         {"1 2 3", "1 2 3 4 5 6 7", "1 2 3 4 5 q", "k4 . . . . .", "1a . 1a . . .", "1! . . . . ."})
        EXPECT_THROW(BoardFromText(bad), std::invalid_argument) << bad;
}

TEST(Board, ClearCellLeavesANeverUsedCell) {
    Board board = BoardFromText("3a 3a . . . .\n3a 3a . . . .");
    board.Cell(15, 1).wave = 2;
    board.Cell(15, 1).animFrame = 6;
    // Wave and animation frame are set first so that the comparison proves ClearCell resets them
    // as well, back to a default-constructed cell.
    ClearCell(board.Cell(15, 1));
    EXPECT_EQ(board.Cell(15, 1), BoardCell{});
}

TEST(Board, CellsOutsideTheWellAreRefused) {
    Board board;
    // Rows run from 1 to 15 and columns from 1 to 6; row 0, row 16 and column 7 must throw.
    EXPECT_THROW(board.Cell(0, 1), std::out_of_range);
    EXPECT_THROW(board.Cell(16, 1), std::out_of_range);
    EXPECT_THROW(board.Cell(1, 7), std::out_of_range);
    EXPECT_NO_THROW(board.Cell(15, 6));
}

struct SpriteCase {
    std::uint8_t kind, colour;
    std::uint8_t row, col, texture; // expected; 9, 9, 9 = unchanged
};

TEST(Board, SpriteTable) {
    const SpriteCase cases[] = {
        {KindNormal, 1, 1, 5, 1},  {KindNormal, 4, 1, 8, 1},   {KindCrash, 1, 2, 1, 1},
        {KindCrash, 2, 2, 9, 1},   {KindCrash, 3, 3, 1, 1},    {KindCrash, 4, 3, 9, 1},
        {KindDiamond, 0, 4, 1, 1}, {KindDiamond, 7, 4, 1, 1},  {KindCounter, 3, 3, 21, 3},
        {KindNormal, 0, 9, 9, 9},  {KindNormal, 5, 9, 9, 9},   {KindCrash, 0, 9, 9, 9},
        {KindCounter, 5, 9, 9, 9}, {KindIncoming, 2, 9, 9, 9}, {0, 1, 9, 9, 9},
        {6, 1, 9, 9, 9},
    };
    for (const SpriteCase& c : cases) {
        PairGem gem;
        gem.kind = c.kind;
        gem.colour = c.colour;
        // Presetting all three fields to 9 lets a case whose expected value is 9, 9, 9 prove that
        // the setter left the sprite alone.
        gem.spriteRow = gem.spriteCol = gem.texture = 9;
        SetGemSprite(gem);
        EXPECT_EQ(gem.spriteRow, c.row) << int(c.kind) << "/" << int(c.colour);
        EXPECT_EQ(gem.spriteCol, c.col) << int(c.kind) << "/" << int(c.colour);
        EXPECT_EQ(gem.texture, c.texture) << int(c.kind) << "/" << int(c.colour);

        BoardCell cell;
        cell.kind = c.kind;
        cell.colour = c.colour;
        cell.spriteRow = cell.spriteCol = cell.texture = 9;
        SetCellSprite(cell.kind, cell.colour, cell);
        // SetCellSprite has to agree with SetGemSprite in every case, the unchanged ones included.
        EXPECT_EQ(std::tie(cell.spriteRow, cell.spriteCol, cell.texture),
                  std::tie(gem.spriteRow, gem.spriteCol, gem.texture));
    }
}

TEST(Board, PairSequenceIsNumberedFromOne) {
    PairSequence sequence;
    sequence.Byte(199) = 0x13;
    sequence.Byte(200) = 0x30;
    // Byte(n) counts from 1: Byte(199) is bytes[198], and Byte(201) throws, so 200 bytes are
    // reachable.
    EXPECT_EQ(sequence.bytes[198], 0x13);
    EXPECT_EQ(SequenceKind(sequence.Byte(199)), KindNormal);
    EXPECT_EQ(SequenceColour(sequence.Byte(199)), 3);
    // 0x13 reads as a normal gem of colour 3 and 0x30 as a diamond, so the colour comes from the
    // low nibble.
    EXPECT_EQ(SequenceKind(sequence.Byte(200)), KindDiamond);
    EXPECT_THROW(sequence.Byte(201), std::out_of_range);
}

} // namespace
