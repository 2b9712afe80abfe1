/*
 * Checks the well renderer against a recording drawer and a recording sound. It covers cell
 * positions and sprite cells in both layouts, falling and landing animations, power-gem
 * stretching, and the explosion scan, sounds and frames. Each test builds a Board by hand or from
 * text, calls a drawing function and reads back the recorded SpriteCommand values. The explosion
 * tests keep one board, ExplosionState and RecordingSound for the whole test, so state advances
 * from call to call. In the large layout a cell of the own well at row r, column c is drawn at x =
 * 30 + 40·c, y = 16 + 40·r.
 */
#include <gtest/gtest.h>

#include "engine/board.h"
#include "scene/cell_drawing.h"
#include "scene/draw_list.h"
#include "scene/explosions.h"
#include "tests/support/board_text.h"
#include "tests/support/engine_fakes.h"

namespace {

TEST(DrawList, RoundsHalvesToEven) {
    // Exact halves go to the even neighbour (137.5 → 138, 262.5 → 262, 0.5 → 0, −1.5 → −2), while
    // values off the half, such as 2.51 or 106.25, round to the nearest integer.
    const std::pair<double, int> cases[] = {{137.5, 138}, {262.5, 262}, {387.5, 388},
                                            {0.5, 0},     {1.5, 2},     {106.25, 106},
                                            {2.51, 3},    {-0.5, 0},    {-1.5, -2}};
    for (auto [v, want] : cases)
        EXPECT_EQ(RoundHalfEven(v), want) << v;
}

// Expects exactly one recorded sprite and returns it; with none it returns a default
// SpriteCommand, so the caller's checks fail instead of indexing an empty vector.
SpriteCommand OnlySprite(const RecordingDrawer& d) {
    const auto s = d.Sprites();
    EXPECT_EQ(s.size(), 1u);
    return s.empty() ? SpriteCommand{} : s[0];
}

// Builds a default board with one occupied cell and fills that cell's sprite fields through
// SetCellSprite.
Board OneGem(int row, int col, std::uint8_t kind = KindNormal, std::uint8_t colour = 2) {
    Board b;
    BoardCell& c = b.Cell(row, col);
    c.occupied = 1;
    c.kind = kind;
    c.colour = colour;
    SetCellSprite(c.kind, c.colour, c);
    return b;
}

TEST(CellDrawing, OwnAndOtherPositionsInBothLayouts) {
    struct Case {
        bool own;
        bool small;
        int row, col, x, y;
    };
    // The large own-well cases follow x = 30 + 40·col, y = 16 + 40·row, so row 1 is at 56 and row
    // 15 at 616; the other well is drawn 648 pixels further right (718 against 70 for column 1).
    const Case cases[] = {
        {true, false, 3, 1, 70, 136},   {true, false, 15, 6, 270, 616},
        {true, false, 1, 1, 70, 56},    {true, false, 2, 1, 70, 96},
        {false, false, 3, 1, 718, 136}, {true, true, 3, 1, 55, 106},
        {true, true, 3, 5, 180, 106},   {true, true, 15, 6, 211, 478},
        {false, true, 3, 1, 561, 106},  {false, true, 4, 4, 655, 138},
        {false, true, 8, 6, 717, 262},  {false, true, 12, 2, 592, 388},
    };
    for (const Case& c : cases) {
        Board b = OneGem(c.row, c.col);
        RecordingDrawer d;
        // A value-initialised SceneLayout is the large layout; Small() gives the reduced one.
        const SceneLayout l = c.small ? SceneLayout::Small() : SceneLayout{};
        if (c.own)
            DrawOwnCell(b, c.row, c.col, 0.0f, 0, l, d);
        else
            DrawOtherCell(b, c.row, c.col, 0, l, d);
        const SpriteCommand s = OnlySprite(d);
        EXPECT_EQ(s.dstX, c.x) << c.row << "," << c.col;
        EXPECT_EQ(s.dstY, c.y) << c.row << "," << c.col;
        EXPECT_EQ(s.texture, TexGems);
        EXPECT_EQ(s.srcX, (4 + 2 - 1) * 38); // colour 2: sheet column 6
    }
}

TEST(CellDrawing, MovingGemTakesTheFallOffsetCounterDoesNot) {
    Board b = OneGem(5, 2);
    b.Cell(5, 2).fallRows = 2;
    RecordingDrawer d;
    DrawOwnCell(b, 5, 2, 12.0f, 0, {}, d);
    // Row 5 sits at y 216 (16 + 40·5), and a gem with fallRows set is shifted down by the 12-pixel
    // fall offset.
    EXPECT_EQ(OnlySprite(d).dstY, 136 + 80 + 12);
    Board k = OneGem(5, 2, KindCounter, 3);
    k.Cell(5, 2).counter = 5;
    k.Cell(5, 2).fallRows = 2;
    d.Forget();
    DrawOwnCell(k, 5, 2, 12.0f, 0, {}, d);
    // A counter gem ignores the offset and stays at 216, yet drawing still advances its animFrame
    // from 0 to 1.
    EXPECT_EQ(OnlySprite(d).dstY, 216);
    EXPECT_EQ(k.Cell(5, 2).animFrame, 1);
}

TEST(CellDrawing, IncomingGemLandsThroughFramesFiveToSeven) {
    Board b = OneGem(15, 3, KindIncoming, 4);
    BoardCell& c = b.Cell(15, 3);
    c.spriteRow = 1;
    c.spriteCol = 1;
    c.texture = TextureIncoming;
    c.counter = 5;
    // Starting at animFrame 3, the first three draws show sheet columns 5, 6 and 7. The third draw
    // turns the cell into a counter gem with sprite column 21 on the counter texture, so the
    // fourth draw shows column 20 (srcX / 38).
    c.animFrame = 3;
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        RecordingDrawer d;
        DrawOwnCell(b, 15, 3, 0.0f, 0, {}, d);
        for (const auto& s : d.Sprites())
            frames.push_back(s.srcX / 38);
        if (i == 2) {
            EXPECT_EQ(c.kind, KindCounter);
            EXPECT_EQ(c.animFrame, 0);
            EXPECT_EQ(c.spriteCol, 21);
            EXPECT_EQ(c.texture, TextureCounters);
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{5, 6, 7, 20}));
    // A moving incoming gem at frame 9 shows frame 0 next.
    Board m = OneGem(4, 1, KindIncoming, 1);
    // Copies the converted counter cell, then turns it back into a falling incoming gem at
    // animFrame 9.
    m.Cell(4, 1) = c;
    m.Cell(4, 1).kind = KindIncoming;
    m.Cell(4, 1).spriteCol = 1;
    m.Cell(4, 1).texture = TextureIncoming;
    m.Cell(4, 1).animFrame = 9;
    m.Cell(4, 1).fallRows = 3;
    RecordingDrawer d;
    DrawOwnCell(m, 4, 1, 0.0f, 0, {}, d);
    // Frame 9 wraps: the sprite comes from srcX 0 and animFrame is left at 1.
    EXPECT_EQ(OnlySprite(d).srcX, 0);
    EXPECT_EQ(m.Cell(4, 1).animFrame, 1);
}

TEST(CellDrawing, PowerGemTilesStretchOverThePitch) {
    // The loop below treats the two text lines as rows 14 and 15, columns 1 and 2, and marks them
    // as one 2×2 power gem whose bottom row is 15 and right column is 2.
    Board b = BoardFromText("1a 1a . . . .\n1a 1a . . . .");
    for (int r = 14; r <= 15; ++r)
        for (int c = 1; c <= 2; ++c) {
            BoardCell& cell = b.Cell(r, c);
            cell.inPowerGem = 1;
            cell.powerBottom = 15;
            cell.powerRight = 2;
            cell.powerHeight = 2;
            cell.powerWidth = 2;
        }
    // Turns a scale factor on the 38-pixel source tile back into a drawn size, rounded to nearest.
    auto px = [](float s) { return static_cast<int>(38 * s + 0.5f); };
    // Tiles away from the gem's bottom or right edge stretch: row 14 is 41 high, column 1 is 41 or
    // 40 wide, and the bottom-right tile stays 38×38.
    const std::tuple<int, int, int, int> want[] = {
        {14, 1, 41, 41}, {14, 2, 38, 41}, {15, 1, 40, 38}, {15, 2, 38, 38}};
    for (auto [r, c, w, h] : want) {
        RecordingDrawer d;
        DrawOwnCell(b, r, c, 0.0f, 0, {}, d);
        const SpriteCommand s = OnlySprite(d);
        EXPECT_EQ(px(s.scaleX), w) << r << "," << c;
        EXPECT_EQ(px(s.scaleY), h) << r << "," << c;
    }
}

struct ExplosionFixture : ::testing::Test {
    Board board;
    ExplosionState state;
    RecordingSound sound;

    // Wraps the shared board and state as the own or the other well; chainClock goes to the
    // drawing calls.
    ExplosionWell Well(bool own, std::int16_t clock = 0) {
        ExplosionWell w{board, state};
        w.own = own;
        w.chainClock = clock;
        return w;
    }
    // Makes the cell an occupied normal gem marked to clear in the given wave.
    void Mark(int r, int c, int wave, std::uint8_t colour = 1) {
        BoardCell& cell = board.Cell(r, c);
        cell.occupied = 1;
        cell.kind = KindNormal;
        cell.colour = colour;
        cell.clearMark = 1;
        cell.wave = static_cast<std::uint8_t>(wave);
    }
    // Runs scan and sounds for n frames; returns the plays per frame number.
    std::vector<std::pair<int, RecordingSound::Play>> Frames(bool own, int n) {
        std::vector<std::pair<int, RecordingSound::Play>> out;
        // Set once before the loop; later frames see whatever ScanExplosion leaves in the shared
        // state.
        state.scan = 1;
        for (int f = 1; f <= n; ++f) {
            ExplosionWell w = Well(own);
            ScanExplosion(w);
            // Plays recorded before this frame are skipped, so each entry is tagged with the frame
            // that produced it.
            const std::size_t before = sound.plays.size();
            PlayExplosionSounds(w, sound);
            for (std::size_t i = before; i < sound.plays.size(); ++i)
                out.push_back({f, sound.plays[i]});
        }
        return out;
    }
};

using Plays = std::vector<std::pair<int, RecordingSound::Play>>;
const std::string Bomb = "\\sound\\bombone.wav";
const std::string Crystal = "\\sound\\ctystalbomb.wav";

TEST_F(ExplosionFixture, OneAndTwoWavesPlayOnceInTheScanFrame) {
    Mark(15, 1, 1);
    // One wave plays the bomb on channel 0 in frame 1; with two waves the single play uses channel
    // 1 in the own well but channel 0 in the other.
    EXPECT_EQ(Frames(true, 5), (Plays{{1, {Bomb, 0}}}));
    Mark(14, 1, 2);
    sound.plays.clear();
    EXPECT_EQ(Frames(true, 5), (Plays{{1, {Bomb, 1}}}));
    sound.plays.clear();
    EXPECT_EQ(Frames(false, 5), (Plays{{1, {Bomb, 0}}}));
}

TEST_F(ExplosionFixture, FiveWavesStepEveryThirdFrame) {
    for (int w = 1; w <= 5; ++w)
        Mark(16 - w, 1, w);
    // The own well plays every third frame, with channels cycling 1, 2, 3, 0 over four plays; the
    // other well adds a fifth play at frame 15.
    EXPECT_EQ(Frames(true, 20),
              (Plays{{3, {Bomb, 1}}, {6, {Bomb, 2}}, {9, {Bomb, 3}}, {12, {Bomb, 0}}}));
    sound.plays.clear();
    EXPECT_EQ(
        Frames(false, 20),
        (Plays{{3, {Bomb, 1}}, {6, {Bomb, 2}}, {9, {Bomb, 3}}, {12, {Bomb, 0}}, {15, {Bomb, 1}}}));
}

TEST_F(ExplosionFixture, PowerGemSoundsItsWaves) {
    // Waves 1..6 in column 6; a power gem in columns 1-2 with waves 2..4.
    for (int w = 1; w <= 6; ++w)
        Mark(16 - w, 6, w);
    // Wave numbers for the gem's cells in rows 14–15, columns 1–2.
    const int waves[2][2] = {{2, 3}, {3, 4}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            Mark(14 + r, 1 + c, waves[r][c], 2);
            BoardCell& cell = board.Cell(14 + r, 1 + c);
            cell.inPowerGem = 1;
            cell.powerBottom = 15;
            cell.powerRight = 2;
            cell.powerHeight = 2;
            cell.powerWidth = 2;
        }
    // In the own well waves 2 to 4 each play the crystal sound on channel 1. In the other well
    // only wave 2 does, and the later waves go back to bomb plays with cycling channels.
    EXPECT_EQ(Frames(true, 20), (Plays{{3, {Bomb, 1}},
                                       {6, {Crystal, 1}},
                                       {9, {Crystal, 1}},
                                       {12, {Crystal, 1}},
                                       {15, {Bomb, 1}}}));
    sound.plays.clear();
    EXPECT_EQ(Frames(false, 20), (Plays{{3, {Bomb, 1}},
                                        {6, {Crystal, 1}},
                                        {9, {Bomb, 3}},
                                        {12, {Bomb, 0}},
                                        {15, {Bomb, 1}},
                                        {18, {Bomb, 2}}}));
}

TEST_F(ExplosionFixture, ElevenPowerGemsStayInsideTheGroupTable) {
    int n = 0;
    // Places two single-cell power gems per row, in columns 1 and 4, from row 3 up, twelve in all,
    // so groupCount must stop at ExplosionGroups.
    for (int r = 3; r <= 15 && n < 12; r += 1)
        for (int c = 1; c <= 6 && n < 12; c += 3, ++n) {
            Mark(r, c, 1);
            BoardCell& cell = board.Cell(r, c);
            cell.inPowerGem = 1;
            cell.powerBottom = static_cast<std::uint8_t>(r);
            cell.powerRight = static_cast<std::uint8_t>(c);
            cell.powerHeight = 1;
            cell.powerWidth = 1;
        }
    state.scan = 1;
    ExplosionWell w = Well(true);
    ScanExplosion(w);
    EXPECT_EQ(state.groupCount, ExplosionGroups);
}

TEST_F(ExplosionFixture, CellsExplodeForTenFramesThenVanish) {
    Mark(5, 2, 1, 3);
    int drawn = 0;
    // Twelve calls give only ten draws: each draw takes the next 120-wide frame along the sheet,
    // and once animFrame reaches 10 the cell is no longer drawn.
    for (int f = 0; f < 12; ++f) {
        RecordingDrawer d;
        ExplosionWell w = Well(true, 1);
        DrawMarkedCells(w, {}, d);
        for (const auto& s : d.Sprites()) {
            EXPECT_EQ(s.texture, TexExplosions);
            EXPECT_EQ(s.srcY, 120 * 4); // colour 3 outside a power gem: row 5
            EXPECT_EQ(s.srcX, 120 * drawn);
            // The 120-pixel frame is centred on the 40-pixel cell at (110, 216), so it starts 40
            // up and 40 to the left.
            EXPECT_EQ(s.dstX, 70 + 40 - 40);
            EXPECT_EQ(s.dstY, 136 + 80 - 40);
            ++drawn;
        }
    }
    EXPECT_EQ(drawn, 10);
    EXPECT_EQ(board.Cell(5, 2).animFrame, 10);
}

TEST_F(ExplosionFixture, CellWithoutSheetRowFinishesUnseen) {
    // Colour 7 has no explosion sheet row, so nothing is drawn, yet animFrame still reaches 10.
    Mark(5, 2, 1, 7);
    for (int f = 0; f < 10; ++f) {
        RecordingDrawer d;
        ExplosionWell w = Well(true, 1);
        DrawMarkedCells(w, {}, d);
        EXPECT_TRUE(d.commands.empty());
    }
    EXPECT_EQ(board.Cell(5, 2).animFrame, 10);
}

TEST_F(ExplosionFixture, WaitingCellsDrawStillExceptUnderTheFallingPair) {
    // With chainClock 1 this wave-2 cell is drawn still from the gem sheet: colour 4 is srcX 7·38,
    // at x 150, y 256 for row 6, column 3.
    Mark(6, 3, 2, 4);
    SetCellSprite(KindNormal, 4, board.Cell(6, 3));
    RecordingDrawer d;
    ExplosionWell w = Well(true, 1);
    DrawMarkedCells(w, {}, d);
    const SpriteCommand s = OnlySprite(d);
    EXPECT_EQ(s.texture, TexGems);
    EXPECT_EQ(s.srcX, 7 * 38);
    EXPECT_EQ(s.dstX, 150);
    EXPECT_EQ(s.dstY, 256);
    PairGem gem;
    gem.row = 6;
    gem.col = 3;
    // Once the falling pair's gem sits on the same cell, the still gem is not drawn.
    w.gemA = &gem;
    d.Forget();
    DrawMarkedCells(w, {}, d);
    EXPECT_TRUE(d.commands.empty());
}

} // namespace
