// The game and table resets and the engine's share of the idle-screen reset.
#pragma once

#include "engine/host.h"

struct EngineState;

// Everything that belongs to one game.
void ResetGameState(EngineState& engine);

// ResetGameState, then what belongs to the table.
void ResetTableState(EngineState& engine);

// The engine's fields of the reset to the idle screen, and the game timers off.
void ResetEngineForNewGame(EngineState& engine, GameTimerPort& timers);

// The engine's share of the ready button: latches it and readies the own
// side's banners and marks; false, changing nothing, when it was latched.
bool LatchOwnReady(EngineState& engine);
