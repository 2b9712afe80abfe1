/*
 * Records each frame's draw commands and replays them onto the surface only when something
 * changed. Textures whose change count moved are uploaded again first. A frame whose command list
 * equals the last one, with no texture change and no device reset, is not replayed. The first
 * command after a finished frame starts a new list. Present and Status both finish the pending
 * frame before asking the device.
 */
#include "scene/video_drawer.h"

#include <cstdio>

#include "platform/text.h"

VideoDrawer::VideoDrawer(Video& video, SurfaceId surface, const SceneTextures& textures, Font* font)
    : video_(video), surface_(surface), textures_(textures), font_(font),
      resets_(video.ResetCount()) {}

VideoDrawer::~VideoDrawer() {
    for (TextureId id : ids_)
        if (id != 0)
            video_.DestroyTexture(id);
}

void VideoDrawer::DrawSprite(const SpriteCommand& c) {
    // Commands arriving after a finish belong to a new frame, so the old list is dropped here.
    if (finished_)
        frame_.clear();
    finished_ = false;
    frame_.emplace_back(c);
}

void VideoDrawer::DrawText(const TextCommand& c) {
    if (finished_)
        frame_.clear();
    finished_ = false;
    frame_.emplace_back(c);
}

bool VideoDrawer::Clear(const ClearCommand& c) {
    if (finished_)
        frame_.clear();
    finished_ = false;
    frame_.emplace_back(c);
    return true;
}

void VideoDrawer::SyncTextures() {
    for (int slot = 0; slot < SceneTextureCount; ++slot) {
        const SceneTexture* t = textures_.Slot(slot);
        // uploaded_ starts at 0, so a slot whose change count is still 0 is never uploaded.
        if (t == nullptr || t->changes == uploaded_[slot])
            continue;
        if (ids_[slot] != 0)
            video_.DestroyTexture(ids_[slot]);
        // An empty image leaves id 0, and a sprite drawn with id 0 shows nothing.
        ids_[slot] = t->image ? video_.CreateTexture(*t->image) : 0;
        uploaded_[slot] = t->changes;
        // A texture change forces a replay even when the command list is unchanged.
        changed_ = true;
    }
}

void VideoDrawer::Replay(const DrawCommand& command) {
    if (const auto* s = std::get_if<SpriteCommand>(&command)) {
        // Sprites naming a texture outside the 20 slots are dropped.
        if (s->texture < 0 || s->texture >= SceneTextureCount)
            return;
        SpriteDraw d;
        d.srcX = s->srcX;
        d.srcY = s->srcY;
        d.width = s->width;
        d.height = s->height;
        d.dstX = s->dstX;
        d.dstY = s->dstY;
        d.scaleX = s->scaleX;
        d.scaleY = s->scaleY;
        d.rotation = s->rotation;
        d.colour = s->colour;
        // An empty slot draws nothing.
        video_.DrawSprite(surface_, ids_[s->texture], d);
    } else if (const auto* t = std::get_if<TextCommand>(&command)) {
        if (font_ == nullptr)
            return;
        TextDraw d;
        d.utf8 = GbkToUtf8(t->text);
        // Left/top/right/bottom become x, y, width and height. For example, left 10 and right 110
        // give a width of 100.
        d.rect = {t->left, t->top, t->right - t->left, t->bottom - t->top};
        d.colour = t->colour;
        d.centred = t->centred;
        video_.DrawText(surface_, *font_, d);
    } else if (const auto* c = std::get_if<ClearCommand>(&command)) {
        // The back buffer has no alpha: a clear leaves opaque pixels.
        const std::uint32_t colour = c->colour | 0xFF000000u;
        bool ok = true;
        for (const ClearRect& r : c->rects)
            ok = video_.FillRect(surface_, {r.left, r.top, r.right - r.left, r.bottom - r.top},
                                 colour) &&
                 ok;
        // Repaired: a failing clear is reported once, not ignored.
        if (!ok && !clearFailReported_)
            std::fprintf(stderr, "qvrn: the scene could not be cleared\n");
        // After a successful clear, the next failure is reported again.
        clearFailReported_ = !ok;
    }
}

void VideoDrawer::FinishFrame() {
    if (finished_)
        return;
    finished_ = true;
    // The device's reset count differs from the one last seen, which marks a reset.
    if (video_.ResetCount() != resets_) {
        // A reset emptied the surface: this frame is drawn whatever it holds.
        resets_ = video_.ResetCount();
        last_.clear();
        changed_ = true;
    }
    SyncTextures();
    // Nothing to draw: no texture moved and the commands match the last replayed frame.
    if (!changed_ && frame_ == last_) {
        ++skipped;
        return;
    }
    for (const DrawCommand& c : frame_)
        Replay(c);
    ++replayed;
    // The list is kept for the next frame's comparison.
    last_ = frame_;
    changed_ = false;
}

bool VideoDrawer::Present() {
    FinishFrame();
    const bool shown = video_.Present();
    if (video_.LastPresentFailed()) {
        // Repaired: a failing present is reported once, not ignored.
        if (!presentFailReported_)
            std::fprintf(stderr, "qvrn: the scene could not be presented\n");
        // The message stays quiet until a present succeeds, which allows it to be printed again.
        presentFailReported_ = true;
    } else {
        presentFailReported_ = false;
    }
    return shown;
}

DeviceStatus VideoDrawer::Status() {
    FinishFrame();
    return video_.Status();
}

bool VideoDrawer::ResetDevice() {
    // Only the device is reset here. The forced full redraw follows when FinishFrame sees the new
    // reset count.
    return video_.ResetVideo();
}
