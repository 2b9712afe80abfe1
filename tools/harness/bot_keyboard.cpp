/*
 * Places each dealt pair by scoring every vertical and side-by-side spot on the own board, then
 * turns that choice into one key press per tick. OnDeal clears the per-pair counters and picks
 * targetCol and turnsWanted; BeforeTick releases every key and then presses space to turn, right
 * or left to move, or down. While turns or moves remain to try, each press is followed by a tick
 * with no press, and both kinds of try are bounded, so a pair that cannot reach its target is
 * still pressed down.
 */
#include "tools/harness/bot_keyboard.h"

#include "engine/game_timers.h"
#include "engine/pair_moves.h"

namespace {

// Top occupied row of a column, 16 when it is empty.
int TopRow(const Board& b, int col, const PairGem& a, const PairGem& g) {
    for (int r = FirstVisibleRow; r <= BoardRows; ++r) {
        // The falling pair's own cells are skipped so the pair is not taken for the stack under
        // it.
        if ((a.row == r && a.col == col) || (g.row == r && g.col == col))
            continue;
        if (b.Cell(r, col).occupied == 1)
            return r;
    }
    return BoardRows + 1;
}

// Same-colour cells beside and below (row, col), the pair's own cells aside.
int Neighbours(const Board& b, int row, int col, int colour) {
    int n = 0;
    const int cells[3][2] = {{row + 1, col}, {row, col - 1}, {row, col + 1}};
    for (const auto& rc : cells)
        if (Board::InWell(rc[0], rc[1]) && b.Cell(rc[0], rc[1]).occupied == 1 &&
            b.Cell(rc[0], rc[1]).colour == colour && b.Cell(rc[0], rc[1]).kind != KindDiamond)
            ++n;
    return n;
}

int GemScore(const Board& b, const PairGem& g, int row, int col) {
    // A gem that would sit above the visible well scores -1000, so a placement that overflows
    // loses to any other.
    if (row < FirstVisibleRow)
        return -1000;
    // A diamond scores 12 unless it lands on the bottom row; a crash gem 15 beside a same-colour
    // gem and -2 otherwise; a normal gem 2 per same-colour neighbour.
    if (g.kind == KindDiamond)
        return row < BoardRows ? 12 : 0;
    const int n = Neighbours(b, row, col, g.colour);
    return g.kind == KindCrash ? (n > 0 ? 15 : -2) : 2 * n;
}

int Score(const Board& b, const PairGem& a, const PairGem& g, int colB, int colA) {
    const int topB = TopRow(b, colB, a, g);
    const int rowB = topB - 1;
    // In one column A sits on B: in an empty column rowB is BoardRows and rowA BoardRows - 1, and
    // adding both rows makes lower placements score higher.
    const int rowA = colA == colB ? rowB - 1 : TopRow(b, colA, a, g) - 1;
    int score = GemScore(b, g, rowB, colB) + GemScore(b, a, rowA, colA) + rowA + rowB;
    if (colA == colB && a.colour == g.colour)
        score += 2;
    // A side-by-side pair whose gems land on different rows costs 3.
    if (colA != colB && rowA != rowB)
        score -= 3;
    // Column 4 is kept low: any gem there above row 9 costs 100.
    if ((colB == 4 || colA == 4) && (rowB < 9 || rowA < 9))
        score -= 100;
    return score;
}

} // namespace

void BotKeyboard::OnDeal(const EngineState& e, int pairsDealt) {
    turnsTried = 0;
    moveTries = 0;
    pressedLast = false;
    // From pair stackFrom on, every pair goes straight into column 4 with no turn.
    if (pairsDealt >= stackFrom) {
        targetCol = 4;
        turnsWanted = 0;
        return;
    }
    int best = -100000;
    // Only a strictly higher score replaces best, so on ties the lower column wins and, in one
    // column, vertical beats side-by-side.
    for (int col = 1; col <= BoardCols; ++col) {
        const int vertical = Score(e.ownBoard, e.fallingGemA, e.fallingGemB, col, col);
        if (vertical > best) {
            best = vertical;
            targetCol = col;
            turnsWanted = 0;
        }
        if (col < BoardCols) {
            // The side spot puts B in col and A in col + 1, which is what turnsWanted 1 asks
            // BeforeTick to reach.
            const int side = Score(e.ownBoard, e.fallingGemA, e.fallingGemB, col, col + 1);
            if (side > best) {
                best = side;
                targetCol = col;
                turnsWanted = 1;
            }
        }
    }
    (void)seed;
}

void BotKeyboard::BeforeTick(const EngineState& e, ScriptedKeyboard& keyboard) {
    keyboard.ReleaseAll();
    const bool playing = e.pairState == PairStateFalling || e.pairState == PairStateLanded;
    // Keys are pressed only while a pair is falling or landed, the key gate is 1 and the rotation
    // cooldown is over.
    if (!playing || e.keyGate != 1 || e.rotationCooldown != 0)
        return;
    const PairGem& a = e.fallingGemA;
    const PairGem& b = e.fallingGemB;
    // While a turn or move may still come, the tick after a press stays idle.
    const bool sideways = turnsTried < turnsWanted + 2 && moveTries < 12;
    if (pressedLast && sideways) {
        pressedLast = false;
        return;
    }
    const bool aRight = a.row == b.row && a.col == b.col + 1;
    // Turns until A is just right of B, at most turnsWanted + 2 times, then moves B toward
    // targetCol at most 12 times, then drops.
    if (turnsWanted > 0 && !aRight && turnsTried < turnsWanted + 2) {
        ++turnsTried;
        keyboard.Press(ScanSpace);
        pressedLast = true;
    } else if (b.col != targetCol && moveTries < 12) {
        ++moveTries;
        keyboard.Press(b.col < targetCol ? ScanRight : ScanLeft);
        pressedLast = true;
    } else {
        keyboard.Press(ScanDown);
    }
}
