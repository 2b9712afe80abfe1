/*
 * Turns one board cell into a sheet sprite command, choosing its animation frame and scale from
 * the cell's kind and the layout. A cell inside a power gem takes a tile shape from its place in
 * the gem's rectangle and a scale for that tile; other cells use the gem scale. Both drawing
 * functions advance the cell's animFrame as a side effect, so drawing a cell twice in one frame
 * advances it twice. An incoming gem that reaches frame 8 becomes a counter gem through
 * SetCellSprite.
 */
#include "scene/cell_drawing.h"

namespace {

enum class Tile { Right, Bottom, Corner, Inner };

// (powerBottom, powerRight) is the gem's bottom-right cell; e.g. a 2x2 gem with bottom 5 and right
// 4 spans rows 4..5 and columns 3..4, so (4,4) is Right, (5,3) Bottom, (5,4) Corner and (4,3)
// Inner. A cell outside the rectangle also falls to Inner.
Tile PowerTile(const BoardCell& c, int row, int col) {
    const int bottom = c.powerBottom;
    const int right = c.powerRight;
    const int top = bottom - c.powerHeight + 1;
    const int left = right - c.powerWidth + 1;
    if (top <= row && row < bottom && col == right)
        return Tile::Right;
    if (left <= col && col < right && row == bottom)
        return Tile::Bottom;
    if (col == right && row == bottom)
        return Tile::Corner;
    return Tile::Inner;
}

struct Scale {
    float x;
    float y;
};

float F(double v) {
    return static_cast<float>(v);
}

// Ratios of 40, 41 and 42 to 38 resize the 38-pixel sprite. The small layout ignores own and
// moving and multiplies by the layout scales; in the large layout Right and Inner depend on
// whether the cell is the player's and whether it is falling.
Scale PowerScale(Tile t, bool own, bool moving, const SceneLayout& l) {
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
    switch (t) {
    case Tile::Right:
        return {1.0f, F(!own ? 42.0 / 38.0 : moving ? 40.0 / 38.0 : 41.0 / 38.0)};
    case Tile::Bottom:
        return {F(40.0 / 38.0), 1.0f};
    case Tile::Corner:
        return {1.0f, 1.0f};
    case Tile::Inner:
        if (!own)
            return {F(40.0 / 38.0), F(42.0 / 38.0)};
        return moving ? Scale{F(40.0 / 38.0), F(40.0 / 38.0)}
                      : Scale{F(41.0 / 38.0), F(41.0 / 38.0)};
    }
    return {1.0f, 1.0f};
}

// The large layout draws gems unscaled; the small layout takes its factors from SceneLayout.
Scale GemScale(const SceneLayout& l) {
    return l.Large() ? Scale{1.0f, 1.0f} : Scale{l.SmallGemX(), l.SmallGemY()};
}

} // namespace

// Frames lie side by side along a sheet row; e.g. row 2, column 3, k 1 gives the source (3 *
// SpriteSize, SpriteSize).
void DrawSheetSprite(Drawer& d, int texture, int spriteRow, int spriteCol, int k, double x,
                     double y, float scaleX, float scaleY) {
    if (texture < 1 || texture > 10)
        return;
    DrawSpriteAt(d, texture - 1, (spriteCol + k - 1) * SpriteSize, (spriteRow - 1) * SpriteSize,
                 SpriteSize, SpriteSize, x, y, scaleX, scaleY);
}

void DrawOwnCell(Board& ownBoard, int row, int col, float ownFallOffset, std::uint8_t ownAnimTick,
                 const SceneLayout& l, Drawer& d) {
    BoardCell& c = ownBoard.Cell(row, col);
    const bool moving = c.fallRows > 0;
    // Only falling cells of a power gem or of kinds Normal, Crash and Diamond take the fall
    // offset; other kinds are drawn at their row.
    const bool fallsWithOffset =
        c.inPowerGem == 1 || c.kind == KindNormal || c.kind == KindCrash || c.kind == KindDiamond;
    const float f = moving && fallsWithOffset ? ownFallOffset : 0.0f;
    // Cells are 40 design pixels apart and row 3 sits at the board origin. In the small layout
    // only the origin is scaled and the row step is 31 back-buffer pixels; e.g. row 5 is 62 pixels
    // plus the offset below the scaled origin.
    const float x = static_cast<float>(l.ownBoardX + 40 * (col - 1)) * l.layoutScaleX;
    const float y = l.Large()
                        ? (static_cast<float>(l.ownBoardY + 40 * (row - 3)) + f) * l.layoutScaleY
                        : static_cast<float>(l.ownBoardY) * l.layoutScaleY +
                              static_cast<float>(31 * (row - 3)) + f;
    const auto draw = [&](int k, Scale s) {
        DrawSheetSprite(d, c.texture, c.spriteRow, c.spriteCol, k, x, y, s.x, s.y);
    };

    if (c.inPowerGem == 1) {
        draw(0, PowerScale(PowerTile(c, row, col), true, moving, l));
        return;
    }
    const Scale gem = GemScale(l);
    switch (c.kind) {
    case KindNormal:
        draw(0, gem);
        break;
    case KindCrash:
    case KindDiamond:
        draw(c.animFrame, gem);
        // Crash and Diamond cycle through eight frames, one per call.
        c.animFrame = static_cast<std::uint8_t>((c.animFrame + 1) % 8);
        break;
    case KindCounter:
        // A falling counter steps through 16 calls, four per frame, giving frames 0..3. At rest it
        // follows the shared tick, so every resting counter shows the same frame.
        if (moving) {
            draw(c.animFrame / 4, gem);
            c.animFrame = static_cast<std::uint8_t>((c.animFrame + 1) % 16);
        } else {
            draw(ownAnimTick / 4, gem);
        }
        break;
    case KindIncoming:
        // While falling, an incoming gem loops over frames 0..4; a frame left at 8 or more is
        // reset first.
        if (moving) {
            if (c.animFrame >= 8)
                c.animFrame = 0;
            draw(c.animFrame, gem);
            c.animFrame = static_cast<std::uint8_t>((c.animFrame + 1) % 5);
            break;
        }
        // Once landed it plays frames 5..7 once, one per call, and at 8 becomes a counter gem with
        // frame 0 and whatever sprite SetCellSprite chooses.
        if (c.animFrame < 5)
            c.animFrame = 5;
        if (c.animFrame < 8) {
            const Scale landing =
                l.Large() ? Scale{1.0f, F(40.0 / 41.0)} : Scale{l.layoutScaleX, l.layoutScaleY};
            draw(c.animFrame, landing);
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

// Works like DrawOwnCell without a fall offset, so power tiles get moving = false. Diamonds run at
// half speed here, each frame shown for two calls of a 16-call cycle. An incoming gem steps on
// from its current frame at the layout scale and becomes a counter gem at 8.
void DrawOtherCell(Board& otherBoard, int row, int col, std::uint8_t otherAnimTick,
                   const SceneLayout& l, Drawer& d) {
    BoardCell& c = otherBoard.Cell(row, col);
    const float x = static_cast<float>(l.otherBoardX + 40 * (col - 1)) * l.layoutScaleX;
    const float y = static_cast<float>(l.otherBoardY + 40 * (row - 3)) * l.layoutScaleY;
    const auto draw = [&](int k, Scale s) {
        DrawSheetSprite(d, c.texture, c.spriteRow, c.spriteCol, k, x, y, s.x, s.y);
    };

    if (c.inPowerGem == 1) {
        draw(0, PowerScale(PowerTile(c, row, col), false, false, l));
        return;
    }
    const Scale gem = GemScale(l);
    switch (c.kind) {
    case KindNormal:
        draw(0, gem);
        break;
    case KindCrash:
        draw(c.animFrame, gem);
        c.animFrame = static_cast<std::uint8_t>((c.animFrame + 1) % 8);
        break;
    case KindDiamond:
        draw(c.animFrame / 2, gem);
        c.animFrame = static_cast<std::uint8_t>((c.animFrame + 1) % 16);
        break;
    case KindCounter:
        draw(otherAnimTick / 4, gem);
        break;
    case KindIncoming:
        draw(c.animFrame, {l.layoutScaleX, l.layoutScaleY});
        ++c.animFrame;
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
