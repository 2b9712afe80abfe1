/*
 * Works out the landing of a pair on a copy of the well, so the caller's board is never changed.
 * Clearing functions mark cells, and SettleBoard removes the marked cells and drops what is above
 * them. Each chain step pushes three snapshots to the player's queue: the marked well, the
 * pre-gravity well with fall distances, and the settled well. The loop goes on only while
 * ClearCrashGroups returns -1 and three free slots remain. For the own player the chain count and
 * clear count are reset first, and the final queue count is stored in snapshotBase[0].
 */
#include "engine/resolve.h"

#include "engine/chain_report.h"
#include "engine/clears.h"
#include "engine/power_gems.h"
#include "engine/snapshots.h"

namespace {

// The pushes of one chain step: the marked well, the pre-gravity well from SettleBoard, and the
// settled well.
inline constexpr int SnapshotsPerStep = 3;

bool IsEmpty(const Board& board, int row, int col) {
    return board.Cell(row, col).occupied != 1;
}

// Only occupied cells are reset; empty cells keep whatever power fields they hold.
void ResetPowerFields(Board& board) {
    for (BoardCell& cell : board.cells) {
        if (cell.occupied != 1)
            continue;
        cell.inPowerGem = 0;
        cell.powerBottom = 0;
        cell.powerRight = 0;
        cell.powerHeight = 0;
        cell.powerWidth = 0;
    }
}

// The row-clear landing of the opponent's item feature: rows 13 to 15 go.
void ClearItemRows(EngineState& engine, Board& w) {
    for (int r = 13; r <= BoardRows; ++r)
        for (int c = 1; c <= BoardCols; ++c)
            w.Cell(r, c).clearMark = 1;
    // Gems are regrouped before the first push, so the snapshot shows the marked rows with their
    // power gems intact.
    ResetPowerFields(w);
    FormPowerGems(w);
    PushSnapshot(engine.otherSnapshots, w);
    ResetPowerFields(w);
    // The occupied cells of these rows are emptied here, so SettleBoard afterwards only has to
    // drop what is above them.
    for (int r = 13; r <= BoardRows; ++r)
        for (int c = 1; c <= BoardCols; ++c)
            if (w.Cell(r, c).occupied == 1)
                ClearCell(w.Cell(r, c));
    FormPowerGems(w);
    SettleBoard(engine, w, PlayerOther);
    FormPowerGems(w);
    PushSnapshot(engine.otherSnapshots, w);
    // Cleared so the row-clear item lands on only one resolution.
    engine.otherItemRowClear = 0;
}

// Moves the power gem g, whose bottom cell in column j lies above the empty
// cell (a, j), k rows down when every column under it is empty that far.
void DropPowerGem(Board& board, Board& pre, const PowerRect& g, int a, int k) {
    // If any cell between the gem's bottom and row a is occupied in any of its columns, nothing
    // moves and no fallRows are set.
    for (int r = g.bottom + 1; r <= a; ++r)
        for (int c = g.left; c <= g.right; ++c)
            if (!IsEmpty(board, r, c))
                return;
    // Copies bottom row first and right to left, so each source row is read before it can be
    // overwritten. Example: rows 5–7 with k=2 go 7→9, 6→8, then 5→7.
    for (int r = g.bottom; r >= g.top; --r) {
        for (int c = g.right; c >= g.left; --c) {
            BoardCell& moved = board.Cell(r + k, c);
            moved = board.Cell(r, c);
            // Moves the stored bottom row with the gem, so every member still points at its gem.
            moved.powerBottom = static_cast<std::uint8_t>(moved.powerBottom + k);
        }
    }
    // Empties the top k rows it left. When k is larger than the gem's height, the extra rows were
    // already checked empty.
    for (int r = g.top; r < g.top + k; ++r)
        for (int c = g.left; c <= g.right; ++c)
            ClearCell(board.Cell(r, c));
    // The fall distance goes on the gem's old cells in the pre-gravity copy, which is the copy the
    // snapshot shows.
    for (int r = g.top; r <= g.bottom; ++r)
        for (int c = g.left; c <= g.right; ++c)
            pre.Cell(r, c).fallRows = static_cast<std::uint8_t>(k);
}

} // namespace

void SettleBoard(EngineState& engine, Board& board, int player) {
    Board pre = board;
    // Marks are removed from the copy so the pushed pre-gravity well shows none.
    for (BoardCell& cell : pre.cells)
        cell.clearMark = 0;
    for (std::size_t i = 0; i < board.cells.size(); ++i) {
        if (board.cells[i].clearMark == 1) {
            ClearCell(board.cells[i]);
            ClearCell(pre.cells[i]);
        }
    }

    // Scans bottom-up and right to left. Each empty cell takes the nearest occupied cell above it.
    // Example: (15,3) empty, rows 14 and 13 empty, row 12 occupied: i=12, k=3. The source cell,
    // now empty, is filled later when the scan reaches its row.
    for (int a = BoardRows; a >= 1; --a) {
        for (int j = BoardCols; j >= 1; --j) {
            if (!IsEmpty(board, a, j))
                continue;
            int i = a - 1;
            while (i >= 1 && IsEmpty(board, i, j))
                --i;
            if (i < 1)
                continue;
            const int k = a - i;
            PowerRect g;
            // A member whose fields do not place it on its gem's bottom row
            // (a diverged mirror) falls as a loose gem.
            if (PowerGemOf(board, i, j, g) && g.bottom == i) {
                // The scan continues whether or not the gem could move.
                DropPowerGem(board, pre, g, a, k);
                continue;
            }
            board.Cell(a, j) = board.Cell(i, j);
            ClearCell(board.Cell(i, j));
            pre.Cell(i, j).fallRows = static_cast<std::uint8_t>(k);
        }
    }
    // The copy is pushed, not the settled well: it holds the cells at their old places with their
    // fall distances.
    PushSnapshot(SnapshotsOf(engine, player), pre);
}

void ResolveBoard(EngineState& engine, const Board& board, const PairGem& gemA, const PairGem& gemB,
                  int player, std::uint8_t ownSeat, FrameSink& sink) {
    Board w = board;
    SnapshotQueue& queue = SnapshotsOf(engine, player);
    if (player == PlayerOwn) {
        engine.chainCount = 0;
        engine.clearCount = ClearCount{};
    }
    // The item rows are cleared only on the opponent's well.
    if (player != PlayerOwn && engine.otherItemRowClear == 1)
        ClearItemRows(engine, w);

    FormPowerGems(w);
    // Only when this returns -1 is the well settled and the settled well pushed.
    if (ClearDiamondColour(engine, w, gemA, gemB, player) == -1) {
        SettleBoard(engine, w, player);
        FormPowerGems(w);
        PushSnapshot(queue, w);
    }

    for (;;) {
        // Repaired: the chain stops where the queue holds no further step, so both
        // wells end on the last stored step and its report carries the end mark.
        if (queue.count + SnapshotsPerStep > SnapshotSlots)
            break;
        // Starting at FirstVisibleRow, old marks are removed and empty cells lose stale colour and
        // kind before the next group search.
        for (int r = FirstVisibleRow; r <= BoardRows; ++r) {
            for (int c = 1; c <= BoardCols; ++c) {
                BoardCell& cell = w.Cell(r, c);
                cell.clearMark = 0;
                if (cell.occupied == 0) {
                    cell.kind = 0;
                    cell.colour = 0;
                }
            }
        }
        if (ClearCrashGroups(w) != -1)
            break;
        if (player == PlayerOwn)
            RecordChainStep(engine, w, false);
        PushSnapshot(queue, w);
        SettleBoard(engine, w, player);
        FormPowerGems(w);
        PushSnapshot(queue, w);
    }

    if (player == PlayerOwn) {
        engine.snapshotBase[0] = queue.count;
        // A count still 0 means no chain step was recorded, so the step-0 report is sent.
        if (engine.chainCount == 0)
            SendChainReport(engine, 0, ownSeat, sink);
    }
}
