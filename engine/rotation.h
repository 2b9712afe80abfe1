// Turning the own falling pair about its pivot.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/host.h"

struct EngineState;

// A quarter turn of the pair: direction 1 clockwise, 2 counter-clockwise.
void RotatePair(EngineState& engine, int direction, PairGem& gemA, PairGem& gemB, SoundPort& sound,
                FrameSink& frames);

// Where an animated turn in `direction` takes the turning gem; false when the
// gems do not stand side by side.
bool RotationTarget(int direction, const PairGem& turning, const PairGem& pivot, int& row,
                    int& col);
