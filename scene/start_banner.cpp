/*
 * Animates the Ready/Go banner of each well from the shared SceneFields. Each side plays its
 * opening frames, two ticks per frame, up to the hold frame, then adds one to bannerSync, once.
 * Once bannerSync reaches 2, each side plays its closing frames up to tick 30 and then sets the
 * sync back to 0. The own side's step runs before the opponent's in a frame, and the opponent's
 * side draws before it advances its tick.
 */
#include "scene/start_banner.h"

namespace {

constexpr const char* BannerStart = "\\sound\\zbstart.wav";
constexpr const char* BannerClose = "\\sound\\zbstart2.wav";
constexpr int CloseEndTick = 30;
constexpr int LastFrame = 16;

void DrawBannerFrame(int frame, int x, int y, const SceneLayout& l, Drawer& d) {
    // The sheet has four frames per row. Frame 9, for example, is column 1, row 2, so its source
    // is at (200, 250).
    DrawSpriteAt(d, TexBanner, (frame % 4) * BannerWidth, (frame / 4) * BannerHeight, BannerWidth,
                 BannerHeight, static_cast<float>(x) * l.layoutScaleX,
                 static_cast<float>(y) * l.layoutScaleY, l.layoutScaleX, l.layoutScaleY);
}

// The opening part and the count in bannerSync, alike on both sides.
void OpenAndCount(std::int16_t ready, std::int16_t& tick, std::int16_t& frame,
                  std::int16_t& counted, std::int16_t& sync, int x, const SceneLayout& l,
                  SoundPort& sound, Drawer& d) {
    if (ready == 1) {
        if (tick == 1)
            PlayEffect(sound, BannerStart, 2);
        // While the banner holds, tick is set back to 19 and then raised to 20 each frame. The
        // closing part therefore starts at tick 21, which is frame 10.
        frame = static_cast<std::int16_t>(tick / 2);
        if (frame >= BannerHoldFrame) {
            tick = 19;
            frame = BannerHoldFrame;
        }
        DrawBannerFrame(frame, x, 280, l, d);
        ++tick;
    }
    // counted goes from 0 to -1, so each side adds to bannerSync once and the sync reaches 2 only
    // when both sides are holding.
    if (counted == 0 && frame == BannerHoldFrame) {
        ++sync;
        counted = -1;
    }
}

} // namespace

void StepOwnBanner(SceneFields& s, const SceneLayout& l, SoundPort& sound, Drawer& d) {
    OpenAndCount(s.ownReadyBanner, s.ownBannerTick, s.ownBannerFrame, s.ownBannerCounted,
                 s.bannerSync, 100, l, sound, d);
    if (s.bannerSync != 2)
        return;
    s.ownReadyBanner = 0;
    // The frame is still 9 only on the first closing step, so the closing sound plays once.
    if (s.ownBannerFrame == BannerHoldFrame)
        PlayEffect(sound, BannerClose, 3);
    ++s.ownBannerTick;
    s.ownBannerFrame = static_cast<std::int16_t>(s.ownBannerTick / 2);
    // Tick 30 would give frame 15; at the end the frame is pinned to the last frame, 16.
    if (s.ownBannerTick >= CloseEndTick) {
        s.ownBannerTick = CloseEndTick;
        s.ownBannerFrame = LastFrame;
        s.bannerSync = 0;
    }
    DrawBannerFrame(s.ownBannerFrame, 100, 280, l, d);
}

void StepOtherBanner(SceneFields& s, const SceneLayout& l, SoundPort& sound, Drawer& d) {
    OpenAndCount(s.otherReadyBanner, s.otherBannerTick, s.otherBannerFrame, s.otherBannerCounted,
                 s.bannerSync, 752, l, sound, d);
    if (s.bannerSync != 2)
        return;
    s.otherReadyBanner = 0;
    if (s.otherBannerFrame == BannerHoldFrame)
        PlayEffect(sound, BannerClose, 3);
    // The opponent's side draws before it counts on, so it never shows frame 16.
    s.otherBannerFrame = static_cast<std::int16_t>(s.otherBannerTick / 2);
    DrawBannerFrame(s.otherBannerFrame, 752, 280, l, d);
    ++s.otherBannerTick;
    if (s.otherBannerTick >= CloseEndTick) {
        s.otherBannerTick = CloseEndTick;
        s.otherBannerFrame = LastFrame;
        s.bannerSync = 0;
        s.otherReadyBanner = 0;
        s.otherBannerCounted = 0;
    }
}

// Adapts StepOwnBanner to the SceneStep signature used by the well step.
void OwnBannerSection(SceneContext& ctx) {
    StepOwnBanner(ctx.engine.scene, ctx.scene.layout, ctx.sound, ctx.drawer);
}
