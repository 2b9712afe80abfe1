// The landing resolution: clears, gravity and chains, worked out on a copy of
// the well and stored as snapshots, three per chain step.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/engine_state.h"
#include "engine/host.h"

// Resolves the landing of gemA and gemB on `board`, which is read, never
// written. Player 1 also fills the chain table and, when nothing cleared,
// sends the report of step 0 with `ownSeat` to `sink`.
void ResolveBoard(EngineState& engine, const Board& board, const PairGem& gemA, const PairGem& gemB,
                  int player, std::uint8_t ownSeat, FrameSink& sink);

// Removes the marked cells of the working well, lets the rest fall and pushes
// the pre-gravity well with its fall distances to the queue of `player`.
void SettleBoard(EngineState& engine, Board& board, int player);
