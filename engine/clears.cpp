/*
 * Marks the cells a landing removes under the crash rule and the diamond rule. ClearCrashGroups
 * spreads outward from every crash gem in waves, one list per wave. It marks same-colour
 * neighbours and touching counter gems and records each cell's wave. WavePowerGemCounters then
 * gives counter gems beside a marked power gem a later wave. ClearDiamondColour marks every
 * diamond and one colour, records and snapshots the marked well, and removes the marked cells
 * itself. ClearCrashGroups leaves its marks on the board.
 */
#include "engine/clears.h"

#include <array>

#include "engine/power_gems.h"

namespace {

struct CellPos {
    std::uint8_t row = 0;
    std::uint8_t col = 0;
};

// A cell enters the lists when its mark goes from 0 to 1, and its mark is taken
// back at most once (a seed that did not fire), so one call lists a cell at most
// twice: 180 entries hold any list.
inline constexpr int CrashListSize = 2 * BoardCells;

struct CrashList {
    std::array<CellPos, CrashListSize> entries{};
    int count = 0;

    // Past 180 entries, an append is dropped.
    void Append(int row, int col) {
        if (count < CrashListSize)
            entries[static_cast<std::size_t>(count++)] = {static_cast<std::uint8_t>(row),
                                                          static_cast<std::uint8_t>(col)};
    }
};

// The four neighbours in the rule's order: up, right, down, left.
constexpr int NeighbourRow[4] = {-1, 0, 1, 0};
constexpr int NeighbourCol[4] = {0, 1, 0, -1};

// Used only for a seed crash gem that fired in the first wave. It marks whichever of its four
// neighbours is an unmarked counter gem.
void MarkNeighbourCounters(Board& board, int row, int col) {
    for (int n = 0; n < 4; ++n) {
        const int r = row + NeighbourRow[n];
        const int c = col + NeighbourCol[n];
        if (!Board::InWell(r, c))
            continue;
        BoardCell& cell = board.Cell(r, c);
        // Kept: the wave stays as it was, as on the opponent's client.
        if (cell.kind == KindCounter && cell.clearMark == 0)
            cell.clearMark = 1;
    }
}

// A counter gem on a side of a marked power gem explodes one wave after the
// power-gem cell next to it.
void WaveCounterBeside(Board& board, int row, int col, int fromRow, int fromCol) {
    if (!Board::InWell(row, col))
        return;
    BoardCell& cell = board.Cell(row, col);
    // Only a counter gem takes the wave. For example, a power-gem cell at wave 2 gives the counter
    // below it wave 3. A counter beside two such cells keeps the wave written last.
    if (cell.kind == KindCounter)
        cell.wave = static_cast<std::uint8_t>(board.Cell(fromRow, fromCol).wave + 1);
}

void WavePowerGemCounters(Board& board) {
    for (int r = 1; r <= BoardRows; ++r) {
        for (int c = 1; c <= BoardCols; ++c) {
            const BoardCell& cell = board.Cell(r, c);
            PowerRect g;
            // The gem's four sides are walked, bottom, right, top and left, once for every marked
            // cell of the gem.
            if (cell.clearMark != 1 || !PowerGemOf(board, r, c, g))
                continue;
            for (int j = g.left; j <= g.right; ++j)
                WaveCounterBeside(board, g.bottom + 1, j, g.bottom, j);
            for (int i = g.top; i <= g.bottom; ++i)
                WaveCounterBeside(board, i, g.right + 1, i, g.right);
            for (int j = g.left; j <= g.right; ++j)
                WaveCounterBeside(board, g.top - 1, j, g.top, j);
            for (int i = g.top; i <= g.bottom; ++i)
                WaveCounterBeside(board, i, g.left - 1, i, g.left);
        }
    }
}

} // namespace

int ClearCrashGroups(Board& board) {
    CrashList current;
    CrashList next;
    // Once a cell has taken its wave, visited stops it from spreading again in a later wave.
    std::array<std::array<bool, BoardCols + 1>, BoardRows + 1> visited{};
    bool anyListed = false;

    // The first wave lists every crash gem, marked or not.
    for (int r = 1; r <= BoardRows; ++r)
        for (int c = 1; c <= BoardCols; ++c)
            if (board.Cell(r, c).kind == KindCrash)
                current.Append(r, c);

    int wave = 1;
    bool firstWave = true;
    // Each pass is one wave, and the cells it marks become the next wave's list. For example, a
    // crash gem with a same-colour neighbour, which has a further same-colour neighbour, gives
    // waves 1, 2 and 3.
    while (current.count > 0) {
        for (int e = 0; e < current.count; ++e) {
            const int row = current.entries[static_cast<std::size_t>(e)].row;
            const int col = current.entries[static_cast<std::size_t>(e)].col;
            if (visited[row][col])
                continue;
            BoardCell& own = board.Cell(row, col);
            bool fired = false;
            for (int n = 0; n < 4; ++n) {
                const int r = row + NeighbourRow[n];
                const int c = col + NeighbourCol[n];
                if (!Board::InWell(r, c))
                    continue;
                BoardCell& cell = board.Cell(r, c);
                if (cell.kind == KindCounter) {
                    // A counter gem is marked only beside a cell that is itself marked, and it
                    // explodes one wave after that cell.
                    if (cell.clearMark == 0 && own.clearMark == 1) {
                        cell.clearMark = 1;
                        cell.wave = static_cast<std::uint8_t>(wave + 1);
                    }
                } else if (cell.colour == own.colour && cell.clearMark == 0) {
                    cell.clearMark = 1;
                    next.Append(r, c);
                    fired = true;
                    anyListed = true;
                }
            }
            // From the second wave on, every listed cell is marked with the current wave, whether
            // or not it spreads further.
            if (!firstWave) {
                own.clearMark = 1;
                own.wave = static_cast<std::uint8_t>(wave);
                visited[row][col] = true;
            } else if (fired) {
                own.clearMark = 1;
                own.wave = 1;
                visited[row][col] = true;
                MarkNeighbourCounters(board, row, col);
            } else {
                // Takes back the mark an earlier seed gave this crash gem; the
                // next list marks it again.
                own.clearMark = 0;
            }
        }
        current = next;
        next.count = 0;
        ++wave;
        firstWave = false;
    }

    WavePowerGemCounters(board);
    // Answers -1 when any cell was listed beyond the seeds, which happens only if a crash gem
    // fired.
    return anyListed ? -1 : 0;
}

int ClearDiamondColour(EngineState& engine, Board& board, const PairGem& gemA, const PairGem& gemB,
                       int player) {
    // The colour under a diamond; 0 when it rests on nothing or lies outside the well.
    auto colourBelow = [&board](int row, int col) -> int {
        // Row 15 has nothing below it. Row 15, a position outside the well and an empty cell below
        // all give -1, which the callers skip.
        if (row < 1 || row > BoardRows - 1 || col < 1 || col > BoardCols)
            return -1;
        const BoardCell& below = board.Cell(row + 1, col);
        return below.occupied == 1 ? below.colour : -1;
    };

    // A diamond resting on the well overrides the pair's diamond. Among several, the scan keeps
    // the bottom-most, then the right-most. target stays 0 when no diamond rests on a cell.
    int target = 0;
    if (gemA.kind == KindDiamond) {
        const int c = colourBelow(gemA.row, gemA.col);
        if (c >= 0)
            target = c;
    } else if (gemB.kind == KindDiamond) {
        const int c = colourBelow(gemB.row, gemB.col);
        if (c >= 0)
            target = c;
    }
    for (int r = 1; r <= BoardRows; ++r) {
        for (int c = 1; c <= BoardCols; ++c) {
            const BoardCell& cell = board.Cell(r, c);
            if (cell.occupied != 1 || cell.kind != KindDiamond)
                continue;
            const int below = colourBelow(r, c);
            if (below >= 0)
                target = below;
        }
    }

    bool marked = false;
    for (BoardCell& cell : board.cells) {
        // Every diamond is marked, occupied or not, along with every occupied cell of the target
        // colour.
        if (cell.kind == KindDiamond || (cell.occupied == 1 && cell.colour == target)) {
            cell.clearMark = 1;
            cell.wave = 1;
            marked = true;
        }
    }
    if (!marked)
        return 0;

    // The chain step is recorded and the snapshot pushed before the clear, so both still see the
    // marks.
    if (player == PlayerOwn)
        RecordChainStep(engine, board, true);
    PushSnapshot(SnapshotsOf(engine, player), board);
    // ClearCell zeroes every field, so removed cells are left unoccupied and unmarked.
    for (BoardCell& cell : board.cells)
        if (cell.clearMark == 1)
            ClearCell(cell);
    return -1;
}
