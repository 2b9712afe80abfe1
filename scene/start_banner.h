// The Ready/Go banner over each well: the opening part holds on frame 9 until
// both sides have reached it, then both play the closing part together.
#pragma once

#include "engine/host.h"
#include "engine/neighbour_state.h"
#include "scene/draw_list.h"
#include "scene/scene_state.h"

// Frames 0-16 of the banner sheet (textures[6]), 200 x 125, four per row.
inline constexpr int BannerWidth = 200;
inline constexpr int BannerHeight = 125;
inline constexpr int BannerHoldFrame = 9;

// The own well's banner section; runs before the opponent's in a frame.
void StepOwnBanner(SceneFields& scene, const SceneLayout& layout, SoundPort& sound, Drawer& d);

// The opponent well's banner section.
void StepOtherBanner(SceneFields& scene, const SceneLayout& layout, SoundPort& sound, Drawer& d);

// The own banner, a section of the own well step.
void OwnBannerSection(SceneContext& ctx);
