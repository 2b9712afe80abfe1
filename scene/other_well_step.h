// The per-frame step of the opponent's mirror well: takes the queued opponent
// events, replays the recorded pair moves one per frame, lets the pair fall on
// its own between them, resolves each landing with the own well's rules and
// replays the result, drops the opponent's counter gems and draws the well.
#pragma once

#include <cstdint>

#include "engine/engine_state.h"
#include "engine/host.h"
#include "scene/draw_list.h"
#include "scene/scene_state.h"

// Moves of a replayed record that are read at most: a frame holds 19.
inline constexpr int ReplayMoveLimit = 19;
// The end-of-game flush waits this long after a top-out.
inline constexpr std::uint32_t EndFlushWaitMs = 3000;

// One frame of otherBoard. `nowMs` is the millisecond tick count
// (timeGetTime) of this frame.
void StepOtherBoard(EngineState& engine, SceneState& scene, SoundPort& sound, Drawer& d,
                    std::uint32_t nowMs);

// The opponent's well is busy: a snapshot waits, it is not settled, its
// delay runs or its counter gems are falling or landing.
bool OtherBoardBusy(const EngineState& engine);

// The opponent step as a section of the rendered frame (ctx.stepOtherBoard).
void StepOtherBoardSection(SceneContext& ctx);
