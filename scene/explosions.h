// Explosions of the marked cells of an applied snapshot: the scan, the
// explosion sounds and the drawing, for either well.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/host.h"
#include "scene/draw_list.h"
#include "scene/scene_state.h"

// At most ten power gems of a step are told apart.
inline constexpr int ExplosionGroups = 10;

// One well as the explosion code sees it.
struct ExplosionWell {
    Board& board;
    ExplosionState& state;
    std::int16_t chainClock = 0;
    bool own = true;
    // Own well: waiting cells under an unlanded pair gem are not drawn.
    const PairGem* gemA = nullptr;
    const PairGem* gemB = nullptr;
    // Opponent's well: the last replayed pair cells and their fall offset.
    int pairRow1 = 0;
    int pairCol1 = 0;
    int pairRow2 = 0;
    int pairCol2 = 0;
    float fallOffset = 0.0f;
};

void ScanExplosion(ExplosionWell& w);
void PlayExplosionSounds(ExplosionWell& w, SoundPort& sound);
void DrawMarkedCells(ExplosionWell& w, const SceneLayout& layout, Drawer& d);

// The explosion sheet row of a marked cell, 0 when it has none.
int ExplosionSheetRow(const BoardCell& c);
