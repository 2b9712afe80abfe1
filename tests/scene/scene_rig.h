// The scene on a real video device: the default pictures in the texture
// slots, the scene surface and HUD font, and a drawer that keeps each
// frame's list while the video drawer draws it. For golden screenshots and
// for comparing a window with the headless canvas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/render_frame.h"
#include "scene/scene_device.h"
#include "scene/scene_textures.h"
#include "tests/support/engine_fakes.h"

// Hands every command to the drawer behind it and keeps the frame's list.
class TeeDrawer : public Drawer {
public:
    Drawer* next = nullptr;
    std::vector<DrawCommand> frame;

    void DrawSprite(const SpriteCommand& c) override;
    void DrawText(const TextCommand& c) override;
    bool Clear(const ClearCommand& c) override;
    bool Present() override { return next->Present(); }
    DeviceStatus Status() override { return next->Status(); }
    bool ResetDevice() override { return next->ResetDevice(); }
};

// The scenes the goldens show, each a function that sets the state up.
enum class SceneShot { Idle, MidGame, Hud };

struct SceneRig {
    Video& video;
    SceneTextures textures;
    SceneDevice device;
    EngineState e;
    SceneState s;
    RecordingSound sound;
    RecordingFrameSink frames;
    TeeDrawer tee;
    std::string error; // why the rig could not be made; empty when it is ready

    SceneRig(Video& video, const SceneLayout& layout);

    void Set(SceneShot shot);
    // One RenderFrame through the video drawer.
    void Frame();
    // The canvas the scene surface is composed on (as big as the surface).
    Image Shot();
    // The last frame's list drawn a second time onto the surface, by a drawer
    // that has not seen it (so it is not skipped as unchanged).
    void DrawLastFrameAgain();
};

const char* ShotName(SceneShot shot);

// The scene surface's size in the layout.
int SceneWidth(const SceneLayout& layout);
int SceneHeight(const SceneLayout& layout);
