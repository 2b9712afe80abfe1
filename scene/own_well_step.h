// The per-frame step of the own well: replay, reports, drops, gravity, the
// pair's fall and the drawing, in a fixed order of sections.
#pragma once

#include "scene/scene_state.h"

void StepOwnBoard(SceneContext& ctx);

// Whether nothing falls and nothing explodes on rows 3 to 15.
bool OwnWellSettled(const Board& board);
