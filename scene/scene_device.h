// The scene's device: its surface over Show_Pic, the HUD font and the
// drawer on them, made once at start-up; and the reset after a lost device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/font.h"
#include "platform/video.h"
#include "scene/scene_state.h"
#include "scene/video_drawer.h"

// Show_Pic: 1024 x 693 layout pixels.
inline constexpr int ShowPicWidth = 1024;
inline constexpr int ShowPicHeight = 693;
// What ResetDevice answers when the device could not be reset.
inline constexpr std::int32_t DeviceLostError = static_cast<std::int32_t>(0x88760868u);

struct SceneDevice {
    Video* video = nullptr;
    SurfaceId surface = 0;
    std::unique_ptr<Font> hudFont; // "宋体", 11 points, 9 in the small layout
    std::unique_ptr<VideoDrawer> drawer;
    ~SceneDevice();
};

// Makes the scene surface (Show_Pic's size at the layout scale, at z) and
// the font. False, with the reason, when the surface cannot be made; a
// missing font only leaves the texts undrawn (reported on stderr).
bool InitDirect3D(SceneDevice& device, Video& video, const SceneLayout& layout,
                  const SceneTextures& textures, int z, std::string& error);

// The HUD font's size for the layout.
int HudFontPoints(const SceneLayout& layout);

// Rebuilds the device; 0 then, with the whole background, the texts and
// both avatars drawn again; DeviceLostError, changing nothing, on failure.
std::int32_t ResetDevice(SceneContext& ctx);
