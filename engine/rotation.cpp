/*
 * Turns the own falling pair about its pivot P. SideOf finds where the other gem O stands relative
 * to P (a larger row is lower). Clockwise or CounterClockwise then choose a form by checking free
 * cells in engine.ownBoard. Carry applies floor turns, kicks and flips at once to the board and
 * the gem positions. An animated turn only stores a request and a cooldown for code elsewhere;
 * RotationTarget gives the cell it aims at. Turns that leave the pivot within one column of the
 * stored spot on the same row are counted, and a seventh such turn is refused.
 */
#include "engine/rotation.h"

#include <cstdlib>

#include "engine/engine_state.h"
#include "engine/pair_moves.h"

namespace {

enum class Side { Above, Right, Below, Left, Apart };
enum class Form { None, Animated, FloorTurn, Kick, Flip };

// Above means O is one row above P; Right means O is one column to the right of P.
Side SideOf(const PairGem& o, const PairGem& p) {
    if (o.col == p.col && o.row + 1 == p.row)
        return Side::Above;
    if (o.col == p.col && o.row == p.row + 1)
        return Side::Below;
    if (o.row == p.row && o.col == p.col + 1)
        return Side::Right;
    if (o.row == p.row && o.col + 1 == p.col)
        return Side::Left;
    return Side::Apart;
}

// The form chosen and where it takes the gems.
struct Turn {
    Form form = Form::None;
    int row = 0; // animated and floor turn: O's target; kick: P's new cell
    int col = 0;
};

// offset is how far the pair has slid toward the next row. FreeOrHigh lets a turn pass before that
// slide is far enough to matter.
struct Cells {
    const Board& board;
    float offset;
    bool Free(int row, int col) const {
        return Board::InWell(row, col) && board.Cell(row, col).occupied == 0;
    }
    // Free, or the pair has not yet slid more than 6 pixels into the row below.
    bool FreeOrHigh(int row, int col) const { return Free(row, col) || offset <= 6.0f; }
};

Turn Clockwise(const Cells& w, Side side, int r, int c) {
    switch (side) {
    case Side::Above:
        // O above P turns to P's right. At row 15 there is no row below, so the floor turn instead
        // needs row 14 free in that column.
        if (c >= 1 && c <= 5 && r <= 14 && w.Free(r, c + 1) && w.FreeOrHigh(r + 1, c + 1))
            return {Form::Animated, r, c + 1};
        if (c >= 1 && c <= 5 && r == 15 && w.Free(15, c + 1) && w.Free(14, c + 1))
            return {Form::FloorTurn, 15, c + 1};
        // Right blocked: P steps one column left and O drops into P's old cell, which leaves O on
        // P's right.
        if (c >= 2 && c <= 6 && w.Free(r, c - 1) && (r > 14 || w.FreeOrHigh(r + 1, c - 1)))
            return {Form::Kick, r, c - 1};
        // Nothing fits: the gems swap cells, a half turn.
        return {Form::Flip};
    case Side::Right:
        if (r >= 1 && r <= 14 && w.Free(r + 1, c))
            return {Form::Animated, r + 1, c};
        return {};
    case Side::Below:
        // O below P turns to P's left, which needs both rows the pair spans free in that column.
        // The kick moves P right and lifts O into P's old cell.
        if (c >= 2 && c <= 6 && r + 1 <= 14 && w.Free(r, c - 1) && w.Free(r + 1, c - 1) &&
            w.FreeOrHigh(r + 2, c - 1))
            return {Form::Animated, r, c - 1};
        if (c <= 5 && r + 1 <= 14 && w.Free(r, c + 1) && w.Free(r + 1, c + 1) &&
            w.FreeOrHigh(r + 2, c + 1))
            return {Form::Kick, r, c + 1};
        return {Form::Flip};
    case Side::Left:
        if (r >= 2 && w.Free(r - 1, c))
            return {Form::Animated, r - 1, c};
        return {};
    case Side::Apart:
        break;
    }
    return {};
}

Turn CounterClockwise(const Cells& w, Side side, int r, int c) {
    switch (side) {
    case Side::Above:
        if (c >= 2 && c <= 6 && r <= 14 && w.Free(r, c - 1) && w.FreeOrHigh(r + 1, c - 1))
            return {Form::Animated, r, c - 1};
        if (c >= 2 && c <= 6 && r == 15 && w.Free(15, c - 1) && w.Free(14, c - 1))
            return {Form::FloorTurn, 15, c - 1};
        // Left column at the floor: P steps to column 2 and O takes (15,1), which leaves O on P's
        // left.
        if (c == 1 && r == 15 && w.Free(15, 2))
            return {Form::Kick, 15, 2};
        if (c >= 1 && c <= 5 && r <= 14 && w.Free(r, c + 1) && w.FreeOrHigh(r + 1, c + 1))
            return {Form::Kick, r, c + 1};
        return {Form::Flip};
    case Side::Below:
        if (c >= 1 && c <= 5 && r + 1 <= 14 && w.Free(r, c + 1) && w.Free(r + 1, c + 1) &&
            w.FreeOrHigh(r + 2, c + 1))
            return {Form::Animated, r, c + 1};
        if (c >= 2 && c <= 6 && r + 1 <= 14 && w.Free(r, c - 1) && w.Free(r + 1, c - 1) &&
            w.FreeOrHigh(r + 2, c - 1))
            return {Form::Kick, r, c - 1};
        return {Form::Flip};
    case Side::Right:
        if (r >= 2 && r <= 15 && w.Free(r - 1, c))
            return {Form::Animated, r - 1, c};
        return {};
    case Side::Left:
        if (r >= 1 && r <= 14 && w.Free(r + 1, c))
            return {Form::Animated, r + 1, c};
        return {};
    case Side::Apart:
        break;
    }
    return {};
}

void Carry(Board& board, PairGem& o, PairGem& p, const Turn& turn) {
    // P's cell is saved before any form changes p.
    const int r = p.row;
    const int c = p.col;
    switch (turn.form) {
    case Form::FloorTurn:
        // A floor turn moves only O. P keeps its cell.
        board.Cell(turn.row, turn.col) = board.Cell(o.row, o.col);
        ClearCell(board.Cell(o.row, o.col));
        o.row = static_cast<std::uint8_t>(turn.row);
        o.col = static_cast<std::uint8_t>(turn.col);
        break;
    case Form::Kick:
        board.Cell(turn.row, turn.col) = board.Cell(r, c);
        board.Cell(r, c) = board.Cell(o.row, o.col);
        ClearCell(board.Cell(o.row, o.col));
        // O keeps its column and takes P's old row; P keeps its row and takes the kick column.
        p.col = static_cast<std::uint8_t>(turn.col);
        o.row = static_cast<std::uint8_t>(r);
        break;
    case Form::Flip: {
        const BoardCell saved = board.Cell(r, c);
        board.Cell(r, c) = board.Cell(o.row, o.col);
        board.Cell(o.row, o.col) = saved;
        std::swap(p.row, o.row);
        std::swap(p.col, o.col);
        break;
    }
    case Form::None:
    case Form::Animated:
        break;
    }
}

bool AwayFromCount(const EngineState& engine, const PairGem& p) {
    // True when the pivot is on another row than the stored spot, or more than one column away
    // from it.
    return std::abs(p.col - engine.rotationCol) > 1 || p.row != engine.rotationRow;
}

} // namespace

bool RotationTarget(int direction, const PairGem& turning, const PairGem& pivot, int& row,
                    int& col) {
    const int r = pivot.row;
    const int c = pivot.col;
    // Clockwise: above -> right -> below -> left -> above.
    switch (SideOf(turning, pivot)) {
    case Side::Above:
        // These targets equal the animated targets chosen by Clockwise and CounterClockwise.
        row = r, col = direction == 1 ? c + 1 : c - 1;
        return true;
    case Side::Right:
        row = direction == 1 ? r + 1 : r - 1, col = c;
        return true;
    case Side::Below:
        row = r, col = direction == 1 ? c - 1 : c + 1;
        return true;
    case Side::Left:
        row = direction == 1 ? r - 1 : r + 1, col = c;
        return true;
    case Side::Apart:
        break;
    }
    return false;
}

void RotatePair(EngineState& engine, int direction, PairGem& gemA, PairGem& gemB, SoundPort& sound,
                FrameSink& frames) {
    // A pair with neither gem marked as pivot, or a direction other than 1 or 2, is not turned.
    PairGem* pivot = gemA.pivot == 1 ? &gemA : gemB.pivot == 1 ? &gemB : nullptr;
    if (pivot == nullptr || (direction != 1 && direction != 2))
        return;
    PairGem& p = *pivot;
    PairGem& o = pivot == &gemA ? gemB : gemA;
    if (!Board::InWell(p.row, p.col) || !Board::InWell(o.row, o.col))
        return;

    // Trace of the limit: the first turn at a spot sets the count to 1, and five more raise it to
    // 6, so the seventh is refused.
    if (AwayFromCount(engine, p))
        engine.rotationCount = 0;
    if (engine.rotationCount > 5)
        return;

    // Captured before the turn, so the move entry holds the pair as it was before turning.
    const PairMove entry{PairGemByte(gemA), PairPosByte(gemA), PairGemByte(gemB), PairPosByte(gemB),
                         static_cast<std::uint8_t>(direction)};
    const Cells cells{engine.ownBoard, engine.ownFallOffset};
    const Side side = SideOf(o, p);
    const Turn turn = direction == 1 ? Clockwise(cells, side, p.row, p.col)
                                     : CounterClockwise(cells, side, p.row, p.col);
    if (turn.form == Form::None)
        return;

    if (turn.form == Form::Animated) {
        // An animated turn leaves the board unchanged here and only records the request and a
        // two-tick cooldown.
        engine.rotationRequest = static_cast<std::uint8_t>(direction);
        engine.rotationCooldown = 2;
    } else {
        Carry(engine.ownBoard, o, p, turn);
    }

    AppendPairMove(engine, entry, frames);
    // Tested after Carry, so a kick that moves the pivot can start a new count at its new cell.
    if (AwayFromCount(engine, p)) {
        engine.rotationCount = 1;
        engine.rotationRow = p.row;
        engine.rotationCol = p.col;
    } else {
        ++engine.rotationCount;
    }
    // The turn sound plays for every form except a flip.
    if (turn.form != Form::Flip && sound.SoundEffectsOn())
        sound.PlayOnChannel("\\sound\\turn.wav", 0);
}
