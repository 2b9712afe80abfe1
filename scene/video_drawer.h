// The scene's drawer on the video device: texture slots become textures,
// GBK texts are drawn as UTF-8, and a frame whose commands equal the last
// frame's is neither replayed nor presented.
#pragma once

#include <array>
#include <vector>

#include "platform/font.h"
#include "platform/video.h"
#include "scene/draw_list.h"
#include "scene/scene_textures.h"

class VideoDrawer : public Drawer {
public:
    VideoDrawer(Video& video, SurfaceId surface, const SceneTextures& textures, Font* font);
    ~VideoDrawer() override;
    VideoDrawer(const VideoDrawer&) = delete;
    VideoDrawer& operator=(const VideoDrawer&) = delete;

    void DrawSprite(const SpriteCommand& c) override;
    void DrawText(const TextCommand& c) override;
    bool Clear(const ClearCommand& c) override;
    bool Present() override;
    DeviceStatus Status() override;
    bool ResetDevice() override;

    // Frames drawn onto the surface and frames skipped as unchanged.
    int replayed = 0;
    int skipped = 0;

private:
    void SyncTextures();
    void FinishFrame();
    void Replay(const DrawCommand& c);

    Video& video_;
    SurfaceId surface_;
    const SceneTextures& textures_;
    Font* font_;
    std::array<TextureId, SceneTextureCount> ids_{};
    std::array<unsigned, SceneTextureCount> uploaded_{};
    std::vector<DrawCommand> frame_;
    std::vector<DrawCommand> last_;
    int resets_ = 0;
    bool finished_ = false;
    bool changed_ = false;
    bool clearFailReported_ = false;
    bool presentFailReported_ = false;
};
