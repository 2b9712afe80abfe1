// Wells written as text, for tests.
//
// One line per row, six tokens per line separated by blanks; the lines given are
// the bottom rows of the well (row 15 last), rows above them are empty. Blank
// lines are skipped. Tokens:
//   .      empty cell
//   3      normal gem of colour 3
//   3a     normal gem of colour 3 in power gem `a` (all cells labelled `a` fill
//          its rectangle; the label only tells neighbouring power gems apart)
//   3?     normal gem of colour 3 with inPowerGem 1 and no rectangle (diverged)
//   x2     crash gem of colour 2
//   d      diamond (d1..d4: a diamond whose colour byte holds a colour)
//   k45    counter gem of colour 4 with countdown 5
//   i15    counter gem of colour 1 still dropping in, countdown 5
// The builder gives every gem its single-gem sprite (counter gems the sprite
// of their countdown); power-gem tiles come from FormPowerGems.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/board.h"
#include "engine/snapshots.h"

// Throws std::invalid_argument naming the line and token of a bad text.
Board BoardFromText(std::string_view text);

// The well in the builder's notation, from its first non-empty row down (all
// 15 rows with `allRows`). Power gems are labelled a, b, ... by their top-left
// cells in row-major order; a member the rules treat as loose prints as `3?`.
std::string BoardText(const Board& board, bool allRows = false);

// The marked cells with their wave (others "."), from the first row that has
// a marked cell.
std::string WaveText(const Board& board);

// The cells' fallRows (0 as "."), from the first row that has one.
std::string FallText(const Board& board);

// Passes when two grids hold the same tokens line by line; blanks and blank
// lines do not count. For WaveText and FallText against a literal.
::testing::AssertionResult GridIs(std::string_view actual, std::string_view expected);

// Passes when the well reads as `text` (rows above the text empty).
::testing::AssertionResult WellIs(const Board& board, std::string_view text);

// The snapshots held by the queue, oldest first; the queue is not changed.
std::vector<Board> Snapshots(const SnapshotQueue& queue);

// A pair gem as the mirror builds it from a landed cell: row, col, colour, kind.
PairGem LandedGem(const Board& board, int row, int col);
