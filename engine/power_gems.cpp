/*
 * Finds power gems, rectangles of two or more rows and columns of same-colour normal gems, and
 * stores each one in its member cells as the bottom-right corner plus height and width. PowerGemOf
 * decodes and checks those fields. GrowPowerGem builds the largest valid rectangle ending at one
 * corner cell and writes it into every member. FormPowerGems sweeps the well from the
 * bottom-right, grows at each candidate corner and finally refreshes the sprites.
 */
#include "engine/power_gems.h"

namespace {

bool Matches(const Board& board, int row, int col, std::uint8_t colour) {
    const BoardCell& cell = board.Cell(row, col);
    return cell.occupied == 1 && cell.kind == KindNormal && cell.colour == colour;
}

// A candidate is valid when it holds only gems of the colour and every power
// gem it touches lies wholly inside it.
bool ValidCandidate(const Board& board, const PowerRect& candidate, std::uint8_t colour) {
    for (int r = candidate.top; r <= candidate.bottom; ++r) {
        for (int c = candidate.left; c <= candidate.right; ++c) {
            if (!Matches(board, r, c, colour))
                return false;
            PowerRect own;
            // A candidate may swallow an existing power gem but never cut through one, so power
            // gems never partly overlap.
            if (PowerGemOf(board, r, c, own) && !(candidate.Contains(own.top, own.left) &&
                                                  candidate.Contains(own.bottom, own.right)))
                return false;
        }
    }
    return true;
}

// Tiles 1 to 9 of a power gem, read row by row over a 3 x 3 square.
int TileOf(const PowerRect& g, int row, int col) {
    const bool top = row == g.top;
    const bool bottom = row == g.bottom;
    const bool left = col == g.left;
    const bool right = col == g.right;
    // Example for a gem 2 rows by 3 columns: the top row reads 1, 2, 3 and the bottom row 7, 8, 9.
    if (top && left)
        return 1;
    if (top && right)
        return 3;
    if (bottom && left)
        return 7;
    if (bottom && right)
        return 9;
    if (top)
        return 2;
    if (left)
        return 4;
    if (right)
        return 6;
    if (bottom)
        return 8;
    return 5;
}

void SetPowerGemSprites(Board& board) {
    for (int r = BoardRows; r >= FirstVisibleRow; --r) {
        for (int c = BoardCols; c >= 1; --c) {
            BoardCell& cell = board.Cell(r, c);
            // Cells whose inPowerGem is above 1 keep their sprite untouched.
            if (cell.occupied != 1 || cell.inPowerGem > 1)
                continue;
            PowerRect rect;
            if (cell.inPowerGem == 1 && PowerGemOf(board, r, c, rect)) {
                if (cell.colour < 1 || cell.colour > 4)
                    continue;
                // Colours 1 and 2 on sheet row 5, 3 and 4 on row 6; even colours
                // in columns 10 to 18.
                cell.spriteRow = static_cast<std::uint8_t>(cell.colour <= 2 ? 5 : 6);
                // Example: colour 2 at a top-left corner gets row 5 and column 1 + 9 = 10; colour
                // 3 at a bottom-right corner gets row 6 and column 9.
                cell.spriteCol =
                    static_cast<std::uint8_t>(TileOf(rect, r, c) + (cell.colour % 2 == 0 ? 9 : 0));
                continue;
            }
            // A member whose fields fail PowerGemOf falls through to here and is drawn as a single
            // gem.
            if (cell.kind == KindNormal || cell.kind == KindCrash || cell.kind == KindDiamond)
                SingleGemSprite(cell.kind, cell.colour, cell.spriteRow, cell.spriteCol,
                                cell.texture);
        }
    }
}

} // namespace

bool PowerGemOf(const Board& board, int row, int col, PowerRect& rect) {
    if (!Board::InWell(row, col))
        return false;
    const BoardCell& cell = board.Cell(row, col);
    if (cell.inPowerGem != 1)
        return false;
    const int b = cell.powerBottom;
    const int r = cell.powerRight;
    const int h = cell.powerHeight;
    const int w = cell.powerWidth;
    if (h < 2 || w < 2 || b > BoardRows || r > BoardCols || b - h + 1 < FirstVisibleRow ||
        r - w + 1 < 1)
        return false;
    // Example: bottom 10, right 4, height 2 and width 3 describe rows 9..10 and columns 2..4.
    const PowerRect found{b - h + 1, r - w + 1, b, r};
    if (!found.Contains(row, col))
        return false;
    rect = found;
    return true;
}

int GrowPowerGem(BoardCell& corner, int row, int col, Board& board) {
    if (!Board::InWell(row, col) || row < FirstVisibleRow)
        return 0;
    const std::uint8_t colour = corner.colour;
    if (!Matches(board, row, col, colour))
        return 0;
    PowerRect entryRect;
    // Membership and the corner's old size are read before the loop below overwrites them, so the
    // result can tell a new or resized gem.
    const bool wasMember = PowerGemOf(board, row, col, entryRect);
    const std::uint8_t entryHeight = corner.powerHeight;
    const std::uint8_t entryWidth = corner.powerWidth;

    // left and top scan along the corner's row and column; without one matching neighbour on each
    // side no 2 x 2 rectangle exists.
    int left = col;
    while (left > 1 && Matches(board, row, left - 1, colour))
        --left;
    int top = row;
    while (top > FirstVisibleRow && Matches(board, top - 1, col, colour))
        --top;
    if (top == row || left == col)
        return 0;

    // Each top edge offers its widest valid rectangle; a strictly larger area wins.
    int bestArea = 0;
    PowerRect best;
    // Tops run from the highest down to row - 1. For each top, i runs from the farthest left
    // inward and stops at the first valid candidate, the widest for that top. A tie in area keeps
    // the earlier, taller rectangle.
    for (int t = top; t < row; ++t) {
        for (int i = left; i < col; ++i) {
            const PowerRect candidate{t, i, row, col};
            if (!ValidCandidate(board, candidate, colour))
                continue;
            const int area = (row - t + 1) * (col - i + 1);
            if (area > bestArea) {
                bestArea = area;
                best = candidate;
            }
            break;
        }
    }
    if (bestArea == 0)
        return 0;

    const auto height = static_cast<std::uint8_t>(best.bottom - best.top + 1);
    const auto width = static_cast<std::uint8_t>(best.right - best.left + 1);
    for (int r = best.top; r <= best.bottom; ++r) {
        for (int c = best.left; c <= best.right; ++c) {
            // Every member, including the cells of a swallowed gem, is rewritten to the new corner
            // and size.
            BoardCell& cell = board.Cell(r, c);
            cell.inPowerGem = 1;
            cell.powerBottom = static_cast<std::uint8_t>(row);
            cell.powerRight = static_cast<std::uint8_t>(col);
            cell.powerHeight = height;
            cell.powerWidth = width;
        }
    }
    if (!wasMember)
        return -1;
    return (height != entryHeight || width != entryWidth) ? -1 : 0;
}

int FormPowerGems(Board& board) {
    int result = 0;
    for (int r = BoardRows; r >= FirstVisibleRow; --r) {
        for (int c = BoardCols; c >= 1; --c) {
            BoardCell& cell = board.Cell(r, c);
            if (cell.occupied != 1 || cell.kind != KindNormal)
                continue;
            PowerRect rect;
            const bool member = PowerGemOf(board, r, c, rect);
            // Loose cells, and members on their gem's bottom row or right column, can be corners
            // of a larger rectangle; interior members are skipped.
            if (!member || cell.powerBottom == r || cell.powerRight == c) {
                if (GrowPowerGem(cell, r, c, board) == -1)
                    result = -1;
            }
        }
    }
    SetPowerGemSprites(board);
    return result;
}
