// Drawing of the unmarked cells of a well.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "scene/draw_list.h"
#include "scene/scene_state.h"

// One 38x38 sheet sprite: texture number t (1-based), sheet row and column,
// frame offset k. Texture numbers outside 1..10 draw nothing.
void DrawSheetSprite(Drawer& d, int texture, int spriteRow, int spriteCol, int k, double x,
                     double y, float scaleX, float scaleY);

// Cell (row, col) of the own well; advances its animation frame and turns a
// landed incoming counter gem into a counter gem.
void DrawOwnCell(Board& ownBoard, int row, int col, float ownFallOffset, std::uint8_t ownAnimTick,
                 const SceneLayout& layout, Drawer& d);

// Cell (row, col) of the opponent's well while every cell is drawn at rest.
void DrawOtherCell(Board& otherBoard, int row, int col, std::uint8_t otherAnimTick,
                   const SceneLayout& layout, Drawer& d);
