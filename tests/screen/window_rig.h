// A skinned play screen in a real window on an X server, for the window
// manager tests.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/ui/sdl_input.h"
#include "tests/screen/screen_shot.h"

// A skinned play screen (1040 x 796 on the 1280 x 1024 server) in a window.
struct WindowRig {
    ScreenShotRig rig{1280, 1024};
    std::unique_ptr<Video> video;
    std::unique_ptr<VideoWindowPort> port;
    int resizes = 0;

    std::string Open() {
        VideoOpen open = OpenVideoWindow("qvrn", rig.ui.WindowWidth(), rig.ui.WindowHeight());
        if (!open.video)
            return open.error;
        video = std::move(open.video);
        port = std::make_unique<VideoWindowPort>(*video, rig.ui);
        rig.ui.SetWindowPort(port.get());
        rig.ui.onResize = [this] {
            ++resizes;
            OnMainWindowResize(rig.screen);
        };
        if (!InitSdlEvents())
            return "no SDL events";
        Settle(300, false);
        return "";
    }
    ~WindowRig() {
        rig.ui.SetWindowPort(nullptr);
        port.reset();
        video.reset();
    }
    SDL_Window* Window() const { return static_cast<SDL_Window*>(video->WindowHandle()); }
    Uint32 Flags() const { return SDL_GetWindowFlags(Window()); }
    // Real time for the X server and the window manager, the virtual clock
    // moved along with it unless told otherwise.
    void Settle(int ms, bool clockToo = true) {
        for (int t = 0; t < ms; t += 10) {
            FeedSdlEvents(rig.ui);
            if (clockToo)
                rig.input.Wait(10);
            SDL_Delay(10);
        }
        FeedSdlEvents(rig.ui);
    }
};
