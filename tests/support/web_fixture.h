// The real web helper under X: an SDL window on an X display of its own, the
// helper's views inside it, pages from a loopback server. Skips without X,
// without the helper program or without X11 video.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "platform/event_loop.h"
#include "platform/web.h"
#include "tests/support/http_server.h"
#include "tests/support/x_display.h"

class RealHelper : public ::testing::Test {
public:
    void SetUp() override {
        std::string why;
        if (!EnsureXDisplay(why)) {
            GTEST_SKIP() << "no X display: " << why;
        }
        const char* build = std::getenv("QVRN_BUILD_DIR");
        std::string program = std::string(build ? build : ".") + "/game/qvrn-web";
        if (access(program.c_str(), X_OK) != 0) {
            GTEST_SKIP() << "qvrn-web is not built (no WebKitGTK)";
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            GTEST_SKIP() << "no X11 video: " << SDL_GetError();
        }
        window = SDL_CreateWindow("web test", 0, 0, 1024, 768, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        for (int i = 0; i < 10; ++i) {
            SDL_PumpEvents();
            SDL_Delay(10);
        }
        std::uint64_t parent = WebParentWindow(window);
        ASSERT_NE(parent, 0u);
        // The limit is tested on the virtual clock; here a loaded machine
        // may take long over a first page.
        helper = std::make_unique<WebHelper>(loop, program, parent, 300000);
    }

    void TearDown() override {
        views.clear();
        helper.reset();
        if (window) {
            SDL_DestroyWindow(window);
            SDL_Quit();
        }
    }

    struct Recorded {
        std::unique_ptr<WebView> view;
        std::vector<std::string> seen;
    };

    Recorded& View(bool banner) {
        views.push_back(std::make_unique<Recorded>());
        Recorded& r = *views.back();
        r.view = helper->CreateView(banner);
        r.view->events.DocumentComplete = [&r] { r.seen.push_back("complete"); };
        r.view->events.DownloadComplete = [&r] { r.seen.push_back("downloaded"); };
        r.view->events.NavigateError = [&r](int code) {
            r.seen.push_back("error " + std::to_string(code));
        };
        return r;
    }

    void Turn() {
        loop.PumpEvents(10);
        SDL_PumpEvents();
    }

    // Turns the loop until done holds, at most ms; the generous limits are
    // for a loaded machine, not a measure.
    bool Eventually(const std::function<bool()>& done, int ms = 180000) {
        std::uint32_t start = loop.Now();
        while (!done()) {
            if (ElapsedMs(start, loop.Now()) > static_cast<std::uint32_t>(ms)) {
                return false;
            }
            Turn();
        }
        return true;
    }

    // What the helper shows of view; nothing when it gives no answer in time
    // (a late answer then lands in the shared slot, not on the stack).
    std::optional<WebSnapshot> Snap(WebView& view) {
        auto got = std::make_shared<std::optional<WebSnapshot>>();
        helper->RequestSnapshot(view, [got](const WebSnapshot& s) { *got = s; });
        Eventually([&] { return got->has_value(); }, 10000);
        return *got;
    }

    RealClock clock;
    EventLoop loop{clock};
    SDL_Window* window = nullptr;
    std::unique_ptr<WebHelper> helper;
    std::vector<std::unique_ptr<Recorded>> views;
    HttpServer server;
};
