// The crash rule and the diamond rule: they mark the cells a landing removes.
#pragma once

#include "engine/board.h"
#include "engine/engine_state.h"

// Marks every group set off by a crash gem touching its colour, and the counter
// gems next to marked cells: -1 when a crash gem fired, else 0.
int ClearCrashGroups(Board& board);

// Marks every diamond and the colour a diamond rests on. When it marked
// anything: records the chain step (player 1), pushes the marked snapshot to
// the queue of `player`, removes the marked cells and answers -1; else 0.
int ClearDiamondColour(EngineState& engine, Board& board, const PairGem& gemA, const PairGem& gemB,
                       int player);
