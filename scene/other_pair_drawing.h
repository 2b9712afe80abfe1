// The opponent's well while its pair falls on its own between replayed moves:
// pair gems and falling cells are lowered by otherFallOffset.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "scene/draw_list.h"
#include "scene/scene_state.h"

// What the falling mode reads besides the well.
struct OtherPairView {
    int row1 = 0; // bOtherRow1, bOtherCol1, bOtherRow2, bOtherCol2
    int col1 = 0;
    int row2 = 0;
    int col2 = 0;
    float fallOffset = 0.0f;   // otherFallOffset
    std::uint8_t pairTick = 0; // otherPairTick
    std::uint8_t animTick = 0; // otherAnimTick
};

// Whether the pair gem at (row, col) can still fall on `otherBoard`.
bool OtherPairGemFalls(const Board& otherBoard, const OtherPairView& pair, int row, int col);

// Cell (row, col) of the opponent's well in the falling mode (bMoniXia 1);
// advances its animation frame and turns a landed incoming counter gem into a
// counter gem.
void DrawOtherCellFalling(Board& otherBoard, int row, int col, const OtherPairView& pair,
                          const SceneLayout& layout, Drawer& d);
