/*
 * Tests FormPowerGems, which joins same-colour normal gems into rectangles of at least 2 × 2,
 * writes bottom, right, height and width onto the members, then sets sprites for tiles and loose
 * gems. It returns -1 when something formed and 0 when nothing changed. In the well text, a letter
 * after the colour marks membership of one power gem. PowerGemOf rejects a member whose stored
 * rectangle runs outside the well.
 */
#include <gtest/gtest.h>

#include "engine/power_gems.h"
#include "tests/support/board_text.h"

namespace {

TEST(PowerGems, SquareFormsOnceWithItsTiles) {
    Board board = BoardFromText(R"(
        2 2 . . . .
        2 2 . . . .
    )");
    EXPECT_EQ(FormPowerGems(board), -1);
    EXPECT_TRUE(WellIs(board, "2a 2a . . . .\n2a 2a . . . ."));
    const BoardCell& corner = board.Cell(15, 2);
    EXPECT_EQ(
        std::tie(corner.powerBottom, corner.powerRight, corner.powerHeight, corner.powerWidth),
        std::make_tuple(15, 2, 2, 2));
    auto sprite = [&](int r, int c) {
        return std::make_pair(int(board.Cell(r, c).spriteRow), int(board.Cell(r, c).spriteCol));
    };
    EXPECT_EQ(sprite(14, 1), std::make_pair(5, 10));
    EXPECT_EQ(sprite(14, 2), std::make_pair(5, 12));
    EXPECT_EQ(sprite(15, 1), std::make_pair(5, 16));
    EXPECT_EQ(sprite(15, 2), std::make_pair(5, 18));
    EXPECT_EQ(board.Cell(15, 2).texture, 1);

    // The copy shows that a second pass over an already formed square changes nothing.
    const Board once = board;
    EXPECT_EQ(FormPowerGems(board), 0);
    EXPECT_EQ(board, once);
}

struct FormCase {
    const char* name;
    const char* before;
    const char* after;
};

// In the equal-areas case, the 3 × 2 block in columns 5 and 6 and the 2 × 3 block in rows 14 and
// 15 both cover 6 cells, and the 3 × 2 is chosen.
TEST(PowerGems, FormingTable) {
    const FormCase cases[] = {
        {"an L forms nothing", "3 . . . . .\n3 3 . . . .", "3 . . . . .\n3 3 . . . ."},
        {"a crash gem in the square", "3 x3 . . . .\n3 3 . . . .", "3 x3 . . . .\n3 3 . . . ."},
        {"a diamond in the square", "3 d . . . .\n3 3 . . . .", "3 d . . . .\n3 3 . . . ."},
        {"a counter gem in the square", "3 k33 . . . .\n3 3 . . . .", "3 k33 . . . .\n3 3 . . . ."},
        {"equal areas: the taller wins", ". . . 4 1 1\n. . . 1 1 1\n. . . 1 1 1",
         ". . . 4 1a 1a\n. . . 1 1a 1a\n. . . 1 1a 1a"},
        {"grows right through a loose corner", ". 2a 2a 2 . .\n. 2a 2a 2 . .",
         ". 2a 2a 2a . .\n. 2a 2a 2a . ."},
        {"two side by side merge", "1a 1a 1b 1b . .\n1a 1a 1b 1b . .",
         "1a 1a 1a 1a . .\n1a 1a 1a 1a . ."},
        {"a rectangle that would cut a power gem is refused",
         "4a 4a 3 . . .\n4a 4a 4 . . .\n4 4 4 . . .\n4 4 4 . . .",
         "4a 4a 3 . . .\n4a 4a 4 . . .\n4b 4b 4b . . .\n4b 4b 4b . . ."},
        {"grows upwards through its corner", "2 2 2 . . .\n2a 2a 2 . . .\n2a 2a 2 . . .",
         "2a 2a 2a . . .\n2a 2a 2a . . .\n2a 2a 2a . . ."},
        {"a member off the corner changes nothing", "1 1a 1a . . .\n. 1a 1a . . .",
         "1 1a 1a . . .\n. 1a 1a . . ."},
    };
    for (const FormCase& c : cases) {
        Board board = BoardFromText(c.before);
        FormPowerGems(board);
        EXPECT_TRUE(WellIs(board, c.after)) << c.name;
    }
}

TEST(PowerGems, RefusedRectangleLeavesTheOldGemAndFormsANewOne) {
    // The refused 3 x 3 would cut the gem of rows 12 and 13.
    Board board = BoardFromText(R"(
        4a 4a 3 . . .
        4a 4a 4 . . .
        4  4  4 . . .
        4  4  4 . . .
    )");
    FormPowerGems(board);
    // The old gem keeps bottom 13 and height 2, while rows 14 and 15 form a new 2 × 3 gem across
    // columns 1 to 3.
    EXPECT_EQ(board.Cell(12, 1).powerBottom, 13);
    EXPECT_EQ(board.Cell(12, 1).powerHeight, 2);
    const BoardCell& fresh = board.Cell(14, 1);
    EXPECT_EQ(std::tie(fresh.powerBottom, fresh.powerRight, fresh.powerHeight, fresh.powerWidth),
              std::make_tuple(15, 3, 2, 3));
}

// The text covers rows 2 to 15, so the colour-1 gems sit in rows 2, 3 and 4. Row 2 stays out with
// its sprite untouched, and only rows 3 and 4 form a square.
TEST(PowerGems, HiddenRowsNeverJoin) {
    Board board = BoardFromText(R"(
        1 1 . . . .
        1 1 . . . .
        1 1 . . . .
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
    )");
    board.Cell(2, 1).spriteRow = 77;
    FormPowerGems(board);
    EXPECT_EQ(board.Cell(2, 1).inPowerGem, 0);
    EXPECT_EQ(board.Cell(2, 1).spriteRow, 77);
    EXPECT_EQ(board.Cell(3, 1).powerHeight, 2);
    EXPECT_EQ(board.Cell(4, 2).powerBottom, 4);
}

// A 3 × 3 gem gets sprite row 6 with columns 1 to 9 taken row by row. The crash gem gets (3, 9),
// and the counter gem keeps its sprite column.
TEST(PowerGems, SpritePassTilesAndLooseGems) {
    Board board = BoardFromText(R"(
        3 3 3 x4 k21 d
        3 3 3 .  .   .
        3 3 3 .  .   .
    )");
    board.Cell(15, 6).spriteRow = 0; // a diamond always gets (4, 1, 1)
    board.Cell(13, 5).spriteCol = 42;
    FormPowerGems(board);
    const int expected[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(board.Cell(13 + r, 1 + c).spriteRow, 6);
            EXPECT_EQ(board.Cell(13 + r, 1 + c).spriteCol, expected[r][c]);
        }
    EXPECT_EQ(board.Cell(13, 4).spriteRow, 3);
    EXPECT_EQ(board.Cell(13, 4).spriteCol, 9);
    EXPECT_EQ(board.Cell(13, 5).spriteCol, 42);
    EXPECT_EQ(board.Cell(13, 6).spriteRow, 4);
    EXPECT_EQ(board.Cell(13, 6).spriteCol, 1);
    EXPECT_EQ(board.Cell(13, 6).texture, 1);
}

TEST(PowerGems, DivergedFieldsAreTreatedAsLoose) {
    // A member whose rectangle lies outside the well or away from it.
    Board board = BoardFromText(R"(
        2 2 . . . .
        2 2 . . . .
    )");
    BoardCell& odd = board.Cell(15, 2);
    odd.inPowerGem = 1;
    odd.powerBottom = 15;
    odd.powerRight = 9;
    odd.powerHeight = 14;
    odd.powerWidth = 1;
    // Column 9 and height 14 do not fit the well, so PowerGemOf refuses. Forming then treats the
    // cells as loose and builds the square anew.
    PowerRect rect;
    EXPECT_FALSE(PowerGemOf(board, 15, 2, rect));
    FormPowerGems(board);
    EXPECT_TRUE(WellIs(board, "2a 2a . . . .\n2a 2a . . . ."));
}

} // namespace
