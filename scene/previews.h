// The background cover over the two hidden rows and the next-pair preview
// beside each well.
#pragma once

#include "engine/engine_state.h"
#include "scene/draw_list.h"
#include "scene/scene_state.h"

enum class WellSide { Own, Other };

// Paints the background back over rows 1 and 2 of the side's well.
void DrawWellCover(WellSide side, const SceneLayout& layout, Drawer& d);

// Draws the side's next pair while its preview flag is 1 and advances the
// animation counters of its crash gems and diamonds.
void DrawNextPair(WellSide side, EngineState& engine, const SceneLayout& layout, Drawer& d);

// The own cover and preview, a section of the own well step.
void OwnCoverAndPreviewSection(SceneContext& ctx);
