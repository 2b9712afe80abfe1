// The rendered frame: the round end, the clear, the background pieces, the
// numbers, countdowns and clock, both well steps, the incoming counts, the
// avatars, the result animations, the player texts, the newcomer help and
// the present; and the frame pacing.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "scene/scene_state.h"

inline constexpr std::uint32_t FramePeriodMs = 35;

// One frame, in its fixed order of steps.
void RenderFrame(SceneContext& ctx);

// The Huatu_Self tick: runs a frame and answers the interval until the next
// one (35 ms minus the frame's own time, at least 1 ms; 1 ms while the own
// split pair drops fast).
std::uint32_t HuatuSelfTick(SceneContext& ctx, const Clock& clock);

// The interval after a frame that took `elapsedMs`.
std::int32_t FrameIntervalAfter(std::uint32_t elapsedMs);
