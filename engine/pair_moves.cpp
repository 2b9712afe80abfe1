/*
 * Moves this client's falling pair over ownBoard, for key actions through MovePair and for gravity
 * through StepPairDown, and logs each successful step as a PairMove in engine.moveRecord. A step
 * copies whole cells to their new places, clears the vacated ones and then updates the PairGem
 * rows and columns, so cells and coordinates stay in step. After every attempt RecomputePairLanded
 * derives both landed flags and pairState from the board. Gravity and fast-drop steps raise
 * pendingMoves, and SendMoveRecord queues the record as a frame only while such a counted step
 * waits.
 */
#include "engine/pair_moves.h"

#include <algorithm>

#include "engine/engine_state.h"
#include "engine/frames.h"
#include "engine/rotation.h"

namespace {

// Outside the well counts as occupied, so nothing moves out of it.
bool IsFree(const Board& board, int row, int col) {
    return Board::InWell(row, col) && board.Cell(row, col).occupied == 0;
}
bool IsBlocked(const Board& board, int row, int col) {
    return !IsFree(board, row, col);
}

// Copies the whole cell and clears the old one.
void MoveCell(Board& board, int fromRow, int fromCol, int toRow, int toCol) {
    board.Cell(toRow, toCol) = board.Cell(fromRow, fromCol);
    ClearCell(board.Cell(fromRow, fromCol));
}

bool AllPlaced(const PairGem& a, const PairGem& b) {
    return a.row != 0 && a.col != 0 && b.row != 0 && b.col != 0;
}
bool IsVertical(const PairGem& a, const PairGem& b) {
    return a.col == b.col && a.row != b.row;
}
bool IsHorizontal(const PairGem& a, const PairGem& b) {
    return a.row == b.row && a.col != b.col;
}
bool BothInWell(const PairGem& a, const PairGem& b) {
    return Board::InWell(a.row, a.col) && Board::InWell(b.row, b.col);
}

// The entry of a step taken by MovePair or StepPairDown: the pivot's colour
// nibble carries 8.
PairMove StepEntry(const PairGem& a, const PairGem& b) {
    auto gem = [](const PairGem& g) {
        return static_cast<std::uint8_t>(PairGemByte(g) + (g.pivot == 1 ? 8 : 0));
    };
    return {gem(a), PairPosByte(a), gem(b), PairPosByte(b), 0};
}

bool MoveSideways(EngineState& engine, int action, PairGem& a, PairGem& b, SoundPort& sound) {
    Board& board = engine.ownBoard;
    if (!BothInWell(a, b))
        return false;
    // maxRow is the lower gem's row, and minCol and maxCol bound the pair, so the overlap test
    // looks beside the leading edge.
    const int maxRow = std::max(a.row, b.row);
    const int minCol = std::min(a.col, b.col);
    const int maxCol = std::max(a.col, b.col);
    const bool left = action == MoveLeft;
    const int dc = left ? -1 : 1;

    // The overlap rule: no move beside an occupied cell of the row below once
    // the pair overlaps that row, nor at all from the spawn rows.
    const bool look =
        left ? (minCol > 1 && maxRow < BoardRows) : (maxCol < BoardCols && maxRow < BoardRows);
    if (look) {
        const int col = left ? minCol - 1 : maxCol + 1;
        if (board.Cell(maxRow + 1, col).occupied != 0 &&
            (engine.ownFallOffset > 6.0f || maxRow <= 2))
            return false;
    }

    if (IsVertical(a, b)) {
        const int col = a.col;
        // A vertical pair moves right only from columns 1 to 5 and left only from column 2 onward,
        // and both destination cells must be free.
        if (left ? col <= 1 : (col < 1 || col > 5))
            return false;
        if (IsBlocked(board, a.row, col + dc) || IsBlocked(board, b.row, col + dc))
            return false;
        // Both cells are copied before either original is cleared; the destinations lie in another
        // column, so nothing is overwritten.
        board.Cell(a.row, col + dc) = board.Cell(a.row, col);
        board.Cell(b.row, col + dc) = board.Cell(b.row, col);
        ClearCell(board.Cell(a.row, col));
        ClearCell(board.Cell(b.row, col));
    } else if (IsHorizontal(a, b)) {
        // lead is the gem on the side of travel. Its cell is copied outward first, then the tail
        // moves into the lead's old cell: moving left with a at column 3 and b at 4, column 3 goes
        // to 2, then column 4 goes to 3 and column 4 is cleared.
        const PairGem& lead = (left ? (a.col < b.col) : (a.col > b.col)) ? a : b;
        const PairGem& tail = &lead == &a ? b : a;
        if (left ? lead.col <= 1 : lead.col >= BoardCols)
            return false;
        if (IsBlocked(board, lead.row, lead.col + dc))
            return false;
        board.Cell(lead.row, lead.col + dc) = board.Cell(lead.row, lead.col);
        MoveCell(board, tail.row, tail.col, lead.row, lead.col);
    } else {
        return false; // a split pair
    }

    a.col = static_cast<std::uint8_t>(a.col + dc);
    b.col = static_cast<std::uint8_t>(b.col + dc);
    // The move sound is skipped while the lower gem is still in row 1.
    if (maxRow >= 2 && maxRow <= BoardRows)
        PlayEffect(sound, "\\sound\\move.wav", 0);
    return true;
}

bool FastDrop(EngineState& engine, PairGem& a, PairGem& b, SoundPort& sound) {
    Board& board = engine.ownBoard;
    if (!BothInWell(a, b))
        return false;
    bool moved = false;
    if (IsVertical(a, b)) {
        PairGem& lower = a.row > b.row ? a : b;
        PairGem& upper = &lower == &a ? b : a;
        const int l = lower.row;
        // A vertical pair resting on the floor or on a filled cell is marked landed and reports no
        // move.
        if (l >= BoardRows || IsBlocked(board, l + 1, lower.col)) {
            a.landed = 1;
            b.landed = 1;
            return false;
        }
        int d = 0;
        // d counts free cells under the lower gem, at most 3 and never past the floor; the test
        // above ensures d is at least 1.
        while (d < std::min(3, BoardRows - l) && IsFree(board, l + 1 + d, lower.col))
            ++d;
        const int col = lower.col;
        board.Cell(l + d, col) = board.Cell(l, col);
        board.Cell(upper.row + d, col) = board.Cell(upper.row, col);
        ClearCell(board.Cell(upper.row, col));
        // With the upper gem directly above, its new row for d = 1 is l itself, so row l is
        // cleared only when d >= 2. Example: l = 10, rows 11 and 12 free, 13 filled gives d = 2;
        // the lower gem goes to 12, the upper from 9 to 11, and rows 9 and 10 are cleared.
        if (d >= 2)
            ClearCell(board.Cell(l, col));
        lower.row = static_cast<std::uint8_t>(lower.row + d);
        upper.row = static_cast<std::uint8_t>(upper.row + d);
        PlayEffect(sound, "\\sound\\controlload.wav", 1);
        moved = true;
    } else if (IsHorizontal(a, b)) {
        const int w = a.row;
        int d = 0;
        // d is the depth free under both columns at once, so a gem blocked directly below makes d
        // 0 and holds its partner still in this call too.
        while (d < std::min(3, BoardRows - w) && IsFree(board, w + 1 + d, a.col) &&
               IsFree(board, w + 1 + d, b.col))
            ++d;
        // Each gem still falling either lands, when its cell below is blocked, or drops d rows;
        // the sound can play once per moved gem.
        for (PairGem* g : {&a, &b}) {
            if (g->landed != 0)
                continue;
            if (g->row >= BoardRows || IsBlocked(board, g->row + 1, g->col)) {
                g->landed = 1;
            } else if (d > 0) {
                MoveCell(board, g->row, g->col, g->row + d, g->col);
                g->row = static_cast<std::uint8_t>(g->row + d);
                PlayEffect(sound, "\\sound\\controlload.wav", 1);
                moved = true;
            }
        }
    }
    if (moved)
        engine.ownFallOffset = 0.0f;
    return moved;
}

} // namespace

// Entry k starts at byte 1 + 5k, so the 20 entries fill bytes 1..100 after the count byte, and
// unused entries stay zero.
std::array<std::uint8_t, MoveRecordSize> MoveRecordBytes(const MoveRecord& record) {
    std::array<std::uint8_t, MoveRecordSize> bytes{};
    bytes[0] = record.count;
    for (std::size_t k = 0; k < record.moves.size(); ++k) {
        const PairMove& m = record.moves[k];
        const std::size_t at = 1 + 5 * k;
        bytes[at] = m.gemA;
        bytes[at + 1] = m.posA;
        bytes[at + 2] = m.gemB;
        bytes[at + 3] = m.posB;
        bytes[at + 4] = m.action;
    }
    return bytes;
}

std::uint8_t PairGemByte(const PairGem& gem) {
    return static_cast<std::uint8_t>(gem.kind * 16 + gem.colour);
}
std::uint8_t PairPosByte(const PairGem& gem) {
    return static_cast<std::uint8_t>(gem.row * 16 + gem.col);
}

std::uint8_t OwnSeat(const EngineState& engine) {
    return engine.link.playerSlots[0].seat;
}

void SendMoveRecord(EngineState& engine, FrameSink& frames) {
    // The record is erased even when no frame goes out, so entries logged without a counted step
    // are dropped here.
    if (engine.pendingMoves >= 1 && engine.moveRecord.count > 0) {
        const auto bytes = MoveRecordBytes(engine.moveRecord);
        frames.QueueFrame(BuildMoves(OwnSeat(engine), bytes));
    }
    engine.pendingMoves = 0;
    engine.moveRecord = MoveRecord{};
    engine.sendTick = 0;
}

void AppendPairMove(EngineState& engine, const PairMove& move, FrameSink& frames) {
    // Repaired: a 20th entry would put its action byte on the frame's event
    // tag; the send decision is made before it is appended.
    if (engine.moveRecord.count >= MoveRecordLimit)
        SendMoveRecord(engine, frames);
    MoveRecord& record = engine.moveRecord;
    record.moves[record.count] = move;
    ++record.count;
}

void TestPairSupport(EngineState& engine, const PairGem& gemA, const PairGem& gemB) {
    if (!AllPlaced(gemA, gemB))
        return;
    const Board& board = engine.ownBoard;
    // In a vertical pair only the lower gem's support matters, and both flags are set together;
    // otherwise each gem is tested on its own column.
    if (IsVertical(gemA, gemB)) {
        const PairGem& lower = gemA.row > gemB.row ? gemA : gemB;
        if (lower.row < BoardRows && IsFree(board, lower.row + 1, lower.col)) {
            engine.gemACanFall = 1;
            engine.gemBCanFall = 1;
        }
        return;
    }
    if (gemA.row < BoardRows && IsFree(board, gemA.row + 1, gemA.col))
        engine.gemACanFall = 1;
    if (gemB.row < BoardRows && IsFree(board, gemB.row + 1, gemB.col))
        engine.gemBCanFall = 1;
}

void RecomputePairLanded(EngineState& engine, PairGem& gemA, PairGem& gemB) {
    engine.gemACanFall = 0;
    engine.gemBCanFall = 0;
    TestPairSupport(engine, gemA, gemB);
    // A gem is landed exactly when TestPairSupport found no free cell below it, and pairState 3
    // needs both gems landed.
    gemA.landed = engine.gemACanFall == 1 ? 0 : 1;
    gemB.landed = engine.gemBCanFall == 1 ? 0 : 1;
    engine.pairState = (gemA.landed == 1 && gemB.landed == 1) ? PairStateLanded : PairStateFalling;
}

void MovePair(EngineState& engine, int action, PairGem& gemA, PairGem& gemB, SoundPort& sound,
              FrameSink& frames) {
    // This test reads engine.fallingGemA and fallingGemB rather than the gems passed in. When gem
    // A has nothing free below, the sub-row slide is reset before the action.
    if (AllPlaced(engine.fallingGemA, engine.fallingGemB)) {
        engine.gemACanFall = 0;
        engine.gemBCanFall = 0;
        TestPairSupport(engine, engine.fallingGemA, engine.fallingGemB);
        if (engine.gemACanFall == 0)
            engine.ownFallOffset = 0.0f;
    }
    if (engine.pairState != PairStateFalling && engine.pairState != PairStateLanded)
        return;

    // The entry is taken before the action, because entries record the positions from before the
    // step.
    PairMove entry = StepEntry(gemA, gemB);
    bool moved = false;
    switch (action) {
    case MoveRotateA:
    case MoveRotateB:
        // Rotation leaves moved false, so no entry is appended here.
        RotatePair(engine, action, gemA, gemB, sound, frames);
        break;
    case MoveLeft:
    case MoveRight:
        moved = MoveSideways(engine, action, gemA, gemB, sound);
        break;
    case MoveFastDrop:
        moved = FastDrop(engine, gemA, gemB, sound);
        break;
    default:
        break;
    }
    // The flags are recomputed even when the action failed, so a blocked pair can still switch to
    // landed.
    RecomputePairLanded(engine, gemA, gemB);
    if (moved) {
        entry.action = static_cast<std::uint8_t>(action);
        AppendPairMove(engine, entry, frames);
        // Counted after the append, so an early send of 19 waiting entries
        // leaves this step its count.
        if (action == MoveFastDrop)
            ++engine.pendingMoves;
    }
}

void StepPairDown(EngineState& engine, PairGem& gemA, PairGem& gemB, FrameSink& frames) {
    if (engine.pairState != PairStateFalling && engine.pairState != PairStateLanded)
        return;
    Board& board = engine.ownBoard;
    PairMove entry = StepEntry(gemA, gemB);
    bool moved = false;

    if (!BothInWell(gemA, gemB)) {
        // No pair on the well: nothing to move.
    } else if (IsVertical(gemA, gemB)) {
        PairGem& lower = gemA.row > gemB.row ? gemA : gemB;
        PairGem& upper = &lower == &gemA ? gemB : gemA;
        if (lower.row >= BoardRows || IsBlocked(board, lower.row + 1, lower.col)) {
            gemA.landed = 1;
            gemB.landed = 1;
        } else {
            // The vertical pair steps as a unit: the lower cell moves down first, then the upper
            // gem takes the lower gem's old cell.
            board.Cell(lower.row + 1, lower.col) = board.Cell(lower.row, lower.col);
            MoveCell(board, upper.row, upper.col, lower.row, lower.col);
            ++lower.row;
            ++upper.row;
            moved = true;
        }
    } else {
        // A horizontal or split pair falls gem by gem, each on its own column, and a landed gem
        // stays put.
        for (PairGem* g : {&gemA, &gemB}) {
            if (g->landed == 1)
                continue;
            if (g->row < BoardRows && IsFree(board, g->row + 1, g->col)) {
                MoveCell(board, g->row, g->col, g->row + 1, g->col);
                ++g->row;
                moved = true;
            } else {
                g->landed = 1;
            }
        }
    }

    RecomputePairLanded(engine, gemA, gemB);
    if (moved) {
        engine.ownFallOffset = 0.0f;
        // rest counts gems that can no longer fall after the step. A horizontal pair where A drops
        // and B rests gives 1 and MoveFallSplit; 0 gives MoveFall and 2 gives MoveFallRest.
        const int rest = gemA.landed + gemB.landed;
        entry.action = rest == 0 ? MoveFall : rest == 1 ? MoveFallSplit : MoveFallRest;
        AppendPairMove(engine, entry, frames);
        ++engine.pendingMoves; // after the append, as in MovePair
    }
}
