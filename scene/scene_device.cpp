/*
 * Builds the scene's drawing device at start-up and restores it after a lost device. InitDirect3D
 * sizes a surface to Show_Pic at the layout scale, opens the HUD font and gives both to a
 * VideoDrawer. ResetDevice asks that drawer to rebuild the device, then marks the background,
 * texts and avatars to be drawn again.
 */
#include "scene/scene_device.h"

#include <cstdio>

SceneDevice::~SceneDevice() {
    // The drawer goes first, because it draws on the surface that is destroyed next.
    drawer.reset();
    if (video != nullptr && surface != 0)
        video->DestroySurface(surface);
}

int HudFontPoints(const SceneLayout& layout) {
    return layout.Large() ? 11 : 9;
}

bool InitDirect3D(SceneDevice& device, Video& video, const SceneLayout& layout,
                  const SceneTextures& textures, int z, std::string& error) {
    // In the small layout (scale 0.78125) this gives 800 x 541, since 693 x 0.78125 = 541.40625.
    const int w = RoundHalfEven(static_cast<float>(ShowPicWidth) * layout.layoutScaleX);
    const int h = RoundHalfEven(static_cast<float>(ShowPicHeight) * layout.layoutScaleY);
    const SurfaceId surface = video.CreateSurface(w, h, z);
    if (surface == 0) {
        error = "the scene surface could not be made";
        return false;
    }
    device.video = &video;
    device.surface = surface;
    device.hudFont = OpenSongFont(HudFontPoints(layout));
    // The drawer then gets a null font, and its replay skips every text command.
    if (!device.hudFont)
        std::fprintf(stderr, "qvrn: no font for the player texts\n");
    device.drawer = std::make_unique<VideoDrawer>(video, surface, textures, device.hudFont.get());
    return true;
}

std::int32_t ResetDevice(SceneContext& ctx) {
    if (!ctx.drawer.ResetDevice())
        return DeviceLostError;
    ctx.scene.backgroundRedraw = 1;
    ctx.engine.scene.textRedraw = 1;
    // Counts above 2 drop to 2, the count at which LoadAvatarTextures loads both avatars again.
    if (ctx.engine.scene.avatarCount >= 2)
        ctx.engine.scene.avatarCount = 2;
    return 0;
}
