/*
 * Checks the single sprite that DrawOtherCellFalling emits for one cell of the opponent's well:
 * where it lands, its scale and which animation frame it shows. The cases cover pair gems, cells
 * with fallRows, both layouts, incoming gems, counter gems and power gems. Each test builds a
 * Board from text, draws through the Draw helper and compares fields of the returned
 * SpriteCommand. Drawing also changes the cell: it advances animFrame, and for incoming gems it
 * rewrites kind and texture. Repeated calls on one board therefore see the cell as the previous
 * call left it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/power_gems.h"
#include "scene/other_pair_drawing.h"
#include "tests/support/board_text.h"

namespace {

// Runs DrawOtherCellFalling into a fresh RecordingDrawer and expects exactly one sprite. If
// nothing was recorded it returns a default SpriteCommand, so the caller's field checks fail
// instead of indexing an empty vector. The board is taken by non-const reference because drawing
// changes the cell.
SpriteCommand Draw(Board& b, int row, int col, const OtherPairView& p,
                   const SceneLayout& l = SceneLayout{}) {
    RecordingDrawer d;
    DrawOtherCellFalling(b, row, col, p, l, d);
    const auto s = d.Sprites();
    EXPECT_EQ(s.size(), 1u) << row << "," << col;
    return s.empty() ? SpriteCommand{} : s[0];
}

TEST(OtherPairDrawing, PairGemsAreLoweredWhereTheyCanFall) {
    struct Case {
        const char* well;
        OtherPairView pair;
        int row, col, x, y;
    };
    const OtherPairView vertical{13, 3, 14, 3, 20.0f};
    const OtherPairView flat{14, 2, 14, 3, 20.0f};
    // The last text line is row 15 and the columns run from 1. A vertical pair is lowered by the
    // offset of 20 as a whole only while row 15 under it is empty: row 13 draws at 556 instead of
    // 536, and row 14 at 596 instead of 576. In the flat pair each gem is judged on its own, so
    // column 2, resting on the 4, stays at 576 while column 3 drops to 596. A gem on row 15 stays
    // at 616 because there is nothing below the floor.
    const Case cases[] = {
        {". . 1 . . .\n. . 2 . . .\n. . . . . .", vertical, 13, 3, 798, 556},
        {". . 1 . . .\n. . 2 . . .\n. . . . . .", vertical, 14, 3, 798, 596},
        {". . 1 . . .\n. . 2 . . .\n. . 4 . . .", vertical, 13, 3, 798, 536},
        {". . 1 . . .\n. . 2 . . .\n. . 4 . . .", vertical, 14, 3, 798, 576},
        {". 1 2 . . .\n. 4 . . . .", flat, 14, 2, 758, 576},
        {". 1 2 . . .\n. 4 . . . .", flat, 14, 3, 798, 596},
        {". 1 . . . .", {15, 2, 15, 3, 20.0f}, 15, 2, 758, 616},
    };
    for (const Case& c : cases) {
        Board b = BoardFromText(c.well);
        const SpriteCommand s = Draw(b, c.row, c.col, c.pair);
        EXPECT_EQ(s.dstX, c.x) << c.well << " @" << c.row << "," << c.col;
        EXPECT_EQ(s.dstY, c.y) << c.well << " @" << c.row << "," << c.col;
        EXPECT_EQ(s.scaleX, 1.0f);
    }
}

TEST(OtherPairDrawing, SmallLayoutRows) {
    // Falling on the 31-pixel pitch, at rest on the 31.25-pixel one.
    struct Case {
        bool pairCell;
        int row, fallRows, y;
    };
    // Row 4 falls at 137 and rests at 138. Eleven rows further down the gap grows: 137 + 11 × 31 =
    // 478 for the falling cell, against 481 at rest, where each row adds 31.25.
    const Case cases[] = {{true, 4, 0, 137},
                          {false, 4, 0, 138},
                          {false, 15, 1, 478},
                          {false, 15, 0, 481},
                          {false, 4, 1, 137}};
    for (const Case& c : cases) {
        Board b;
        BoardCell& cell = b.Cell(c.row, 4);
        cell = BoardCell{1, 2, KindNormal};
        SetCellSprite(cell.kind, cell.colour, cell);
        cell.fallRows = static_cast<std::uint8_t>(c.fallRows);
        OtherPairView p;
        // A pair cell uses the falling pitch even with fallRows 0, so it draws at 137 rather than
        // 138. The partner at c.row - 1 only makes the view a vertical pair.
        if (c.pairCell)
            p = {c.row, 4, c.row - 1, 4};
        const SpriteCommand s = Draw(b, c.row, 4, p, SceneLayout::Small());
        EXPECT_EQ(s.dstX, 655);
        EXPECT_EQ(s.dstY, c.y) << c.pairCell << " row " << c.row;
    }
}

TEST(OtherPairDrawing, PairFramesComeFromTheSharedTick) {
    Board b = BoardFromText("x3 d . . . .");
    const OtherPairView p{15, 1, 15, 2, 0.0f, 13};
    const SpriteCommand crash = Draw(b, 15, 1, p);
    const SpriteCommand diamond = Draw(b, 15, 2, p);
    // srcX / 38 + 1 - spriteCol recovers which frame was drawn, from 38-pixel frames starting at
    // spriteCol. With the view's tick of 13 the crash gem shows frame 5 and the diamond frame 6,
    // while each cell's animFrame reads 1 afterwards: pair gems take their frame from the view.
    EXPECT_EQ(crash.srcX / 38 + 1 - b.Cell(15, 1).spriteCol, 5);
    EXPECT_EQ(diamond.srcX / 38 + 1 - b.Cell(15, 2).spriteCol, 6);
    EXPECT_EQ(b.Cell(15, 1).animFrame, 1);
    EXPECT_EQ(b.Cell(15, 2).animFrame, 1);
}

// An incoming counter gem as the drop writes it.
Board Incoming() {
    Board b = BoardFromText("i25 . . . . .");
    BoardCell& c = b.Cell(15, 1);
    c.texture = TextureIncoming;
    c.spriteRow = 1;
    c.spriteCol = 1;
    return b;
}

TEST(OtherPairDrawing, IncomingCounterGems) {
    // Moving with frame 9: drawn as 0, then 1.
    Board b = Incoming();
    BoardCell& falling = b.Cell(15, 1);
    falling.fallRows = 1;
    falling.animFrame = 9;
    EXPECT_EQ(Draw(b, 15, 1, {}).srcX, 0);
    EXPECT_EQ(falling.animFrame, 1);

    // At rest with frame 2: landing frames 5, 6, 7, then a counter gem of 5.
    Board rest = Incoming();
    rest.Cell(15, 1).animFrame = 2;
    // Each Draw call advances the resting animation one frame, so three calls on the same board
    // collect the three landing frames. The last call itself turns the cell into a counter gem,
    // with no further step.
    std::vector<int> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(Draw(rest, 15, 1, {}).srcX / 38);
    EXPECT_EQ(frames, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(rest.Cell(15, 1).kind, KindCounter);
    EXPECT_EQ(rest.Cell(15, 1).spriteCol, 21);
    EXPECT_EQ(rest.Cell(15, 1).texture, TextureCounters);
}

TEST(OtherPairDrawing, CounterGemsMovingAndResting) {
    Board b = BoardFromText("k34 k34 . . . .");
    b.Cell(15, 1).fallRows = 1;
    b.Cell(15, 1).animFrame = 6;
    // All four pair coordinates are 0, so neither counter gem belongs to the pair. The offset of
    // 10 still applies to the cell with fallRows set: it draws at 626, ten pixels below the
    // resting 616.
    const OtherPairView p{0, 0, 0, 0, 10.0f, 0, 9};
    const SpriteCommand moving = Draw(b, 15, 1, p);
    EXPECT_EQ(moving.dstY, 626);
    EXPECT_EQ(moving.srcX / 38 + 1 - b.Cell(15, 1).spriteCol, 1);
    EXPECT_EQ(b.Cell(15, 1).animFrame, 7);
    const SpriteCommand resting = Draw(b, 15, 2, p);
    EXPECT_EQ(resting.dstY, 616);
    EXPECT_EQ(resting.srcX / 38 + 1 - b.Cell(15, 2).spriteCol, 2);
    EXPECT_EQ(b.Cell(15, 2).animFrame, 0);
}

TEST(OtherPairDrawing, PowerGemTileSizes) {
    Board b = BoardFromText("3a 3a . . . .\n3a 3a . . . .");
    FormPowerGems(b);
    struct Case {
        int row, col;
        int restW, restH, fallW, fallH;
    };
    // Scale times the 38-pixel frame gives the drawn size. The left column of the 2 × 2 gem is
    // widened to 40, and its top row is made 42 tall at rest but 40 while falling. The
    // bottom-right cell stays 38 × 38.
    const Case cases[] = {{14, 1, 40, 42, 40, 40},
                          {14, 2, 38, 42, 38, 40},
                          {15, 1, 40, 38, 40, 38},
                          {15, 2, 38, 38, 38, 38}};
    for (const Case& c : cases) {
        const SpriteCommand rest = Draw(b, c.row, c.col, {});
        EXPECT_EQ(std::lround(38 * rest.scaleX), c.restW) << c.row << "," << c.col;
        EXPECT_EQ(std::lround(38 * rest.scaleY), c.restH) << c.row << "," << c.col;
        // fallRows is set only around the second draw and then cleared, so the next case starts
        // from a resting gem.
        b.Cell(c.row, c.col).fallRows = 1;
        const SpriteCommand fall = Draw(b, c.row, c.col, {});
        b.Cell(c.row, c.col).fallRows = 0;
        EXPECT_EQ(std::lround(38 * fall.scaleX), c.fallW) << c.row << "," << c.col;
        EXPECT_EQ(std::lround(38 * fall.scaleY), c.fallH) << c.row << "," << c.col;
    }
}

} // namespace
