// The landings of one client: its own well's (the spawn tick resolved a
// landed pair) and its mirror's (a rendered frame replayed the other's
// landing), and the fields both wells share, compared and written as text.
#pragma once

#include <cstdint>
#include <string>

#include "engine/board.h"
#include "engine/engine_state.h"

// Whether two cells agree in the fields both wells share: occupied, kind,
// colour, counter, power-gem membership and rectangle.
bool SameSharedFields(const BoardCell& a, const BoardCell& b);

// The shared fields of every cell, one line: rows 1 to 16 parted by '/',
// cells by ' ', "." for an empty cell, else kind:colour:counter with
// ":p" and the power-gem rectangle for a power-gem member. Two wells give
// the same line exactly when every cell has the same shared fields.
std::string SharedWellText(const Board& board);

class LandingWatch {
public:
    // After each spawn-timer tick: whether the own well resolved a landing.
    bool OwnLanded(const EngineState& e);
    // After each rendered frame: whether the mirror resolved a landing.
    bool MirrorLanded(const EngineState& e);

private:
    std::int16_t ownResolved = 0;
    std::int16_t replayingMoves = 0;
    std::int16_t replayStep = 0;
};
