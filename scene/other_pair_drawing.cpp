/*
 * Draws one cell of the opponent's well while its pair falls on its own, choosing frame, position
 * and scale by kind. DrawOtherCellFalling sends the two pair cells to DrawPairGem, lowered by
 * fallOffset while OtherPairGemFalls allows it. It sends other cells to DrawLooseCell, lowered
 * while fallRows is above zero. Drawing also advances the cell's animFrame, so each call is one
 * animation step. Positions follow a 40-pixel grid from otherBoardX and otherBoardY, with row 3 at
 * the top edge.
 */
#include "scene/other_pair_drawing.h"

#include <algorithm>

#include "scene/cell_drawing.h"

namespace {

struct Scale {
    float x;
    float y;
};

float F(double v) {
    return static_cast<float>(v);
}

bool IsPairCell(const OtherPairView& p, int row, int col) {
    return (row == p.row1 && col == p.col1) || (row == p.row2 && col == p.col2);
}

// The large layout draws gems unscaled; the small one uses SmallGemX and SmallGemY.
Scale GemScale(const SceneLayout& l) {
    return l.Large() ? Scale{1.0f, 1.0f} : Scale{l.SmallGemX(), l.SmallGemY()};
}

float RestY(const SceneLayout& l, int row) {
    return static_cast<float>(l.otherBoardY + 40 * (row - 3)) * l.layoutScaleY;
}

// Lowered by the offset: the 40-pixel rule, or the 31-pixel pitch of the
// small layout.
float FallingY(const SceneLayout& l, int row, float offset, bool smallPitch) {
    // Power gems pass smallPitch false and always use the 40-pixel rule. In the small layout, row
    // 5 with offset 10 lands at otherBoardY × layoutScaleY + 62 + 10, the offset staying unscaled.
    // The large rule scales the offset too.
    if (l.Large() || !smallPitch)
        return (static_cast<float>(l.otherBoardY + 40 * (row - 3)) + offset) * l.layoutScaleY;
    return static_cast<float>(l.otherBoardY) * l.layoutScaleY + static_cast<float>(31 * (row - 3)) +
           offset;
}

float CellX(const SceneLayout& l, int col) {
    return static_cast<float>(l.otherBoardX + 40 * (col - 1)) * l.layoutScaleX;
}

void DrawPairGem(BoardCell& c, int row, int col, const OtherPairView& p, bool falls,
                 const SceneLayout& l, Drawer& d) {
    // The frame comes from the cell's own animFrame for normal and counter gems (counter divided
    // by 4). Crash and diamond gems use the shared pairTick; pairTick wraps at 16, so the
    // diamond's pairTick / 2 stays within 0–7. Other kinds draw nothing.
    int k = 0;
    switch (c.kind) {
    case KindNormal:
        k = c.animFrame;
        break;
    case KindCrash:
        k = p.pairTick % 8;
        break;
    case KindDiamond:
        k = p.pairTick / 2;
        break;
    case KindCounter:
        k = c.animFrame / 4;
        break;
    default:
        return;
    }
    const float y = falls ? FallingY(l, row, p.fallOffset, true) : RestY(l, row);
    const Scale s = GemScale(l);
    DrawSheetSprite(d, c.texture, c.spriteRow, c.spriteCol, k, CellX(l, col), y, s.x, s.y);
    // Normal gems are not advanced here; crash and diamond gems cycle animFrame through 8 values
    // and counter gems through 16.
    if (c.kind == KindCrash || c.kind == KindDiamond)
        c.animFrame = static_cast<std::uint8_t>((c.animFrame + 1) % 8);
    else if (c.kind == KindCounter)
        c.animFrame = static_cast<std::uint8_t>((c.animFrame + 1) % 16);
}

enum class Tile { Right, Bottom, Corner, Inner };

// The tile is classified by place in the power-gem rectangle. Right and Bottom exclude the corner,
// which is tested separately; everything else counts as Inner.
Tile PowerTile(const BoardCell& c, int row, int col) {
    const int top = c.powerBottom - c.powerHeight + 1;
    const int left = c.powerRight - c.powerWidth + 1;
    if (top <= row && row < c.powerBottom && col == c.powerRight)
        return Tile::Right;
    if (left <= col && col < c.powerRight && row == c.powerBottom)
        return Tile::Bottom;
    if (col == c.powerRight && row == c.powerBottom)
        return Tile::Corner;
    return Tile::Inner;
}

// The small layout uses fixed factors times the layout scale, whether moving or not. In the large
// layout a moving power gem shortens the Right and Inner height factor from 42/38 to 40/38.
Scale PowerScale(Tile t, bool moving, const SceneLayout& l) {
    if (!l.Large()) {
        const float sx = l.layoutScaleX;
        const float sy = l.layoutScaleY;
        switch (t) {
        case Tile::Right:
            return {F(40.0 / 41.0 * sx), F(42.0 / 38.0 * sy)};
        case Tile::Bottom:
            return {F(41.0 / 38.0 * sx), F(40.0 / 41.0 * sy)};
        case Tile::Corner:
            return {F(40.0 / 41.0 * sx), F(40.0 / 41.0 * sy)};
        case Tile::Inner:
            return {F(41.0 / 38.0 * sx), F(42.0 / 38.0 * sy)};
        }
    }
    const float tall = F(moving ? 40.0 / 38.0 : 42.0 / 38.0);
    switch (t) {
    case Tile::Right:
        return {1.0f, tall};
    case Tile::Bottom:
        return {F(40.0 / 38.0), 1.0f};
    case Tile::Corner:
        return {1.0f, 1.0f};
    case Tile::Inner:
        return {F(40.0 / 38.0), tall};
    }
    return {1.0f, 1.0f};
}

void DrawLooseCell(BoardCell& c, int row, int col, const OtherPairView& p, const SceneLayout& l,
                   Drawer& d) {
    const bool moving = c.fallRows > 0;
    const float x = CellX(l, col);
    if (c.inPowerGem == 1) {
        const float y = moving ? FallingY(l, row, p.fallOffset, false) : RestY(l, row);
        const Scale s = PowerScale(PowerTile(c, row, col), moving, l);
        DrawSheetSprite(d, c.texture, c.spriteRow, c.spriteCol, 0, x, y, s.x, s.y);
        return;
    }
    // Cells whose inPowerGem is neither 0 nor 1 are not drawn.
    if (c.inPowerGem != 0)
        return;
    const float y = moving ? FallingY(l, row, p.fallOffset, true) : RestY(l, row);
    const auto draw = [&](int k, Scale s) {
        DrawSheetSprite(d, c.texture, c.spriteRow, c.spriteCol, k, x, y, s.x, s.y);
    };
    const Scale gem = GemScale(l);
    // Incoming gems use the plain layout scale in the small layout, not the gem scale.
    const Scale plain = l.Large() ? Scale{1.0f, 1.0f} : Scale{l.layoutScaleX, l.layoutScaleY};
    switch (c.kind) {
    case KindNormal:
        draw(0, gem);
        break;
    case KindCrash:
        draw(c.animFrame, gem);
        c.animFrame = static_cast<std::uint8_t>((c.animFrame + 1) % 8);
        break;
    // Diamond frames run over 16 steps halved, so each of frames 0–7 shows twice.
    case KindDiamond:
        draw(c.animFrame / 2, gem);
        c.animFrame = static_cast<std::uint8_t>((c.animFrame + 1) % 16);
        break;
    case KindCounter:
        if (moving) {
            draw(c.animFrame / 4, gem);
            c.animFrame = static_cast<std::uint8_t>((c.animFrame + 1) % 16);
        } else {
            draw(p.animTick / 4, gem);
        }
        break;
    case KindIncoming:
        // While falling, an incoming gem cycles frames 0–4; a frame left at 8 or above restarts
        // from 0.
        if (moving) {
            if (c.animFrame >= 8)
                c.animFrame = 0;
            draw(c.animFrame, plain);
            c.animFrame = static_cast<std::uint8_t>((c.animFrame + 1) % 5);
            break;
        }
        // At rest the appearance jumps to frame 5 and draws 5, 6 and 7 on successive calls. For
        // example, a gem landing at frame 2 is shown as 5, then 6, then 7; the third call leaves 8
        // and turns it into a counter gem with a new sprite.
        if (c.animFrame < 5)
            c.animFrame = 5;
        if (c.animFrame < 8) {
            draw(c.animFrame, plain);
            ++c.animFrame;
        }
        if (c.animFrame == 8) {
            c.kind = KindCounter;
            c.animFrame = 0;
            SetCellSprite(c.kind, c.colour, c);
        }
        break;
    default:
        break;
    }
}

} // namespace

// A gem on the bottom row cannot fall. A vertical pair is tested below its lower gem for both
// cells; any other cell tests directly beneath itself.
bool OtherPairGemFalls(const Board& b, const OtherPairView& p, int row, int col) {
    if (row >= BoardRows)
        return false;
    if (p.col1 != p.col2 || p.row1 == p.row2)
        return b.Cell(row + 1, col).occupied == 0;
    const int low = std::max(p.row1, p.row2);
    if (low >= BoardRows)
        return false;
    return b.Cell(low + 1, col).occupied == 0;
}

void DrawOtherCellFalling(Board& otherBoard, int row, int col, const OtherPairView& pair,
                          const SceneLayout& l, Drawer& d) {
    BoardCell& c = otherBoard.Cell(row, col);
    if (IsPairCell(pair, row, col))
        DrawPairGem(c, row, col, pair, OtherPairGemFalls(otherBoard, pair, row, col), l, d);
    else
        DrawLooseCell(c, row, col, pair, l, d);
}
