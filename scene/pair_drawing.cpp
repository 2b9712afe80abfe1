/*
 * Draws the own falling pair and its pivot marker cell by cell as the own well's cell pass reaches
 * them, and carries out a requested turn while drawing. DrawOwnPairCell runs the gem A, gem B and
 * marker steps for one cell. The PairPass shared across the pass records the cell gem A entered
 * through a turn, so when the top-down scan later reaches that cell the gem is neither drawn nor
 * turned again. A turn moves gem A around gem B on the board and in gem A's coordinates, then
 * recomputes whether the pair has landed.
 */
#include "scene/pair_drawing.h"

#include "engine/pair_moves.h"
#include "scene/cell_drawing.h"

namespace {

bool At(const PairGem& g, int row, int col) {
    return g.row == row && g.col == col;
}

// Requests 1 and 2 are the two turn directions and select a column of Turns as request minus 1.
bool TurnPending(const EngineState& e) {
    return e.rotationRequest == 1 || e.rotationRequest == 2;
}

// A gem on the bottom row counts as resting on the floor.
bool CellBelowOccupied(const Board& b, int row, int col) {
    return row >= BoardRows || b.Cell(row + 1, col).occupied == 1;
}

// The rest test of one pair gem; a resting vertical pair zeroes the offset.
bool Rests(EngineState& e, const PairGem& g) {
    const PairGem& a = e.fallingGemA;
    const PairGem& b = e.fallingGemB;
    if (a.col == b.col && a.row != b.row) {
        const PairGem& lower = a.row > b.row ? a : b;
        if (CellBelowOccupied(e.ownBoard, lower.row, lower.col)) {
            e.ownFallOffset = 0.0f;
            return true;
        }
        return false;
    }
    return CellBelowOccupied(e.ownBoard, g.row, g.col);
}

// Sheet frame of a pair gem; false for kinds that are not drawn.
bool GemFrame(PairGem& g, int& k) {
    // The counters advance on every draw call. Crash gems show 8 frames; diamonds show 8 frames,
    // each for two calls, since 16 counter values are halved. Counter gems show 4 frames.
    switch (g.kind) {
    case KindNormal:
        k = 0;
        return true;
    case KindCrash:
        k = g.animCounter;
        g.animCounter = static_cast<std::uint8_t>((g.animCounter + 1) % 8);
        return true;
    case KindDiamond:
        k = g.animCounter / 2;
        g.animCounter = static_cast<std::uint8_t>((g.animCounter + 1) % 16);
        return true;
    case KindCounter:
        k = g.animCounter;
        g.animCounter = static_cast<std::uint8_t>((g.animCounter + 1) % 4);
        return true;
    default:
        return false;
    }
}

void DrawAt(SceneContext& ctx, int texture, int spriteRow, int spriteCol, int k, int row, int col,
            float f, float dx, float dy, float scaleX, float scaleY) {
    const SceneLayout& l = ctx.scene.layout;
    // Columns are 40 px apart and row 3 is the top of the board. In the large layout the whole
    // position is scaled. In the small layout only the board origin is scaled and rows are 31
    // unscaled pixels apart. Example, small layout: row 5 gives ownBoardY times scaleY plus 62
    // plus f.
    const float x = (static_cast<float>(l.ownBoardX + 40 * (col - 1)) + dx) * l.layoutScaleX;
    const float y =
        l.Large() ? (static_cast<float>(l.ownBoardY + 40 * (row - 3)) + f + dy) * l.layoutScaleY
                  : static_cast<float>(l.ownBoardY) * l.layoutScaleY +
                        static_cast<float>(31 * (row - 3)) + f + dy;
    DrawSheetSprite(ctx.drawer, texture, spriteRow, spriteCol, k, x, y, scaleX, scaleY);
}

void DrawGem(SceneContext& ctx, PairGem& g, int row, int col, float f, float dx, float dy) {
    int k = 0;
    if (!GemFrame(g, k))
        return;
    const SceneLayout& l = ctx.scene.layout;
    const float sx = l.Large() ? l.layoutScaleX : l.SmallGemX();
    const float sy = l.Large() ? l.layoutScaleY : l.SmallGemY();
    DrawAt(ctx, g.texture, g.spriteRow, g.spriteCol, k, row, col, f, dx, dy, sx, sy);
}

// dx and dy shift the sprite drawn during the turn; dRow and dCol move gem A to its new cell.
struct Turn {
    float dx, dy;
    int dRow, dCol;
};

// Gem A's place next to gem B: 0 above, 1 right, 2 below, 3 left; -1 none.
int PlaceOf(const PairGem& a, const PairGem& b) {
    if (a.col == b.col && a.row == b.row - 1)
        return 0;
    if (a.row == b.row && a.col == b.col + 1)
        return 1;
    if (a.col == b.col && a.row == b.row + 1)
        return 2;
    if (a.row == b.row && a.col == b.col - 1)
        return 3;
    return -1;
}

// Indexed as [place][request - 1]. Request 1 turns gem A clockwise around gem B and request 2
// turns it the other way. Example: with gem A above gem B at (r, c), request 1 adds (1, 1) and
// moves A from (r - 1, c) to (r, c + 1), right of B.
constexpr Turn Turns[4][2] = {
    {{32, 8, 1, 1}, {-32, 8, 1, -1}},
    {{-8, 32, 1, -1}, {-8, -32, -1, -1}},
    {{-32, -8, -1, -1}, {32, -8, -1, 1}},
    {{8, -32, -1, 1}, {8, 32, 1, 1}},
};

void GemAStep(SceneContext& ctx, PairPass& pass, int row, int col) {
    EngineState& e = ctx.engine;
    PairGem& a = e.fallingGemA;
    if (!At(a, row, col) || e.pairState == PairStateSettle)
        return;
    // This cell is the one gem A just entered through a turn in this pass; skipping it stops a
    // second turn or draw.
    if (TurnPending(e) && row == pass.turnedRow && col == pass.turnedCol)
        return;
    const float f = Rests(e, a) ? 0.0f : e.ownFallOffset;
    if (!TurnPending(e)) {
        DrawGem(ctx, a, row, col, f, 0, 0);
        return;
    }
    // If the gems are not adjacent, place is -1 and nothing moves, but landing is still
    // recomputed.
    const int place = PlaceOf(a, e.fallingGemB);
    if (place >= 0) {
        // The gem is drawn at its old cell, shifted by the turn offset, before its board cell is
        // copied to the new place and the old one is cleared.
        const Turn& t = Turns[place][e.rotationRequest - 1];
        DrawGem(ctx, a, row, col, f, t.dx, t.dy);
        const int newRow = row + t.dRow;
        const int newCol = col + t.dCol;
        e.ownBoard.Cell(newRow, newCol) = e.ownBoard.Cell(row, col);
        ClearCell(e.ownBoard.Cell(row, col));
        a.row = static_cast<std::uint8_t>(newRow);
        a.col = static_cast<std::uint8_t>(newCol);
        pass.turnedRow = newRow;
        pass.turnedCol = newCol;
        e.rotationCooldown = 1;
    }
    RecomputePairLanded(e, e.fallingGemA, e.fallingGemB);
}

void GemBStep(SceneContext& ctx, PairPass& pass, int row, int col) {
    EngineState& e = ctx.engine;
    PairGem& b = e.fallingGemB;
    if (!At(b, row, col) || e.pairState == PairStateSettle)
        return;
    if (TurnPending(e) && row == pass.turnedRow && col == pass.turnedCol)
        return;
    // Gem B is the centre of the turn and never moves in it; it is only drawn.
    const float f = Rests(e, b) ? 0.0f : e.ownFallOffset;
    DrawGem(ctx, b, row, col, f, 0, 0);
}

void MarkerStep(SceneContext& ctx, const PairPass& pass, int row, int col) {
    EngineState& e = ctx.engine;
    PairGem& m = e.pivotMarker;
    // The marker is drawn only for an unlanded marker that CooldownAndPivotMarker flagged this
    // pass.
    if (!At(m, row, col) || m.landed != 0 || e.pairState == PairStateSettle ||
        !pass.pivotMarkerShown)
        return;
    const SceneLayout& l = ctx.scene.layout;
    // The 40/38 factor scales the marker sprite up to the 40-px cell.
    const float sx = static_cast<float>(40.0 / 38.0 * l.layoutScaleX);
    const float sy = static_cast<float>(40.0 / 38.0 * l.layoutScaleY);
    DrawAt(ctx, TextureGems, 1, 1, m.animCounter / 2, row, col, e.ownFallOffset, 0, 0, sx, sy);
    // The counter runs from 0 to 7 and is halved for the frame, so each of the 4 frames shows for
    // two calls.
    m.animCounter = static_cast<std::uint8_t>((m.animCounter + 1) % 8);
}

} // namespace

// The turned cell is included so the cell pass does not also draw, from board data, the gem a turn
// just moved there.
bool IsOwnPairCell(const EngineState& e, const PairPass& pass, int row, int col) {
    const PairGem& a = e.fallingGemA;
    const PairGem& b = e.fallingGemB;
    return (At(a, row, col) && a.landed == 0) || (At(b, row, col) && b.landed == 0) ||
           (TurnPending(e) && row == pass.turnedRow && col == pass.turnedCol);
}

void DrawOwnPairCell(SceneContext& ctx, PairPass& pass, int row, int col) {
    GemAStep(ctx, pass, row, col);
    GemBStep(ctx, pass, row, col);
    MarkerStep(ctx, pass, row, col);
}
