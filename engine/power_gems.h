// Power gems: rectangles of at least 2 x 2 normal gems of one colour.
#pragma once

#include "engine/board.h"

// The rectangle of a power gem, rows top..bottom and columns left..right.
struct PowerRect {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    bool Contains(int row, int col) const {
        return row >= top && row <= bottom && col >= left && col <= right;
    }
};

// The power gem of the cell at (row, col). False for a loose cell, and for a
// member whose fields do not describe a rectangle inside the well around the
// cell (a diverged mirror): the rules treat such a cell as loose.
bool PowerGemOf(const Board& board, int row, int col, PowerRect& rect);

// Grows power gems over the whole well, then sets the sprites of rows 3 to 15:
// -1 when a power gem was born or changed size, else 0.
int FormPowerGems(Board& board);

// Makes the largest power gem whose bottom-right corner is `corner`, the cell at
// (row, col): -1 when the corner joined a power gem or its size changed, else 0.
int GrowPowerGem(BoardCell& corner, int row, int col, Board& board);
