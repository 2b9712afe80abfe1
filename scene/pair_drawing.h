// Drawing of the own falling pair, its pivot marker and its animated turn.
#pragma once

#include "scene/scene_state.h"

// Values of one own well step that the pair drawing keeps.
struct PairPass {
    int turnedRow = 0; // the cell gem A entered by a turn in this pass
    int turnedCol = 0;
    bool pivotMarkerShown = false;
};

// Whether the cell pass leaves (row, col) to the pair drawing.
bool IsOwnPairCell(const EngineState& e, const PairPass& pass, int row, int col);

// Gem A, gem B and the marker at (row, col); performs a pending turn.
void DrawOwnPairCell(SceneContext& ctx, PairPass& pass, int row, int col);
