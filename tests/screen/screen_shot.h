// A play screen with the default pictures (files, GIFs, design pictures) on
// the virtual clock, and a screenshot of its window through the toolkit's
// layer on a video device.
#pragma once

#include <memory>

#include "platform/dialog.h"
#include "platform/ui/video_window.h"
#include "services/picture_files.h"
#include "tests/screen/screen_fixture.h"

struct PictureHost : RecordingHost {
    PictureHost();
    UiPicture LoadImageFile(int number) override;
    UiPicture DesignPicture(const std::string& name) override;
    UiPicture GifPicture(int id) override;

    RecordingMessageBoxes boxes;
    PictureFiles files;
};

struct ScreenShotRig {
    ScreenShotRig(int screenWidth, int screenHeight);

    VirtualClock clock{5000};
    EventLoop loop{clock};
    Ui ui{loop, 1024, 768};
    EngineState engine;
    SceneState scene;
    PictureHost host;
    PlayScreen screen{ui, engine, scene, host};
    InputScript input{ui};

    // The centre of a control in window pixels.
    std::pair<int, int> Centre(const UiControl& c) const;
    // The window as the toolkit's layer draws it on `video` (made at the
    // window's size when null), every alpha 255.
    Image Shot(Video* video = nullptr);
};
