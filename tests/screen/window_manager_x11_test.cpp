// The main window on a real X server of the test's own under openbox: the
// boss key iconifies, restoring runs Resize, the title strip drags the window,
// and the real screenshot equals its golden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "tests/screen/window_rig.h"
#include "tests/support/golden.h"
#include "tests/support/x_display.h"

namespace {

class WindowManagerX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // openbox starts before any window connects.
        serverReady = StartOwnXServer(why) && StartOpenbox(why);
    }
    void SetUp() override {
        if (!serverReady)
            GTEST_SKIP() << why;
    }
    static inline bool serverReady = false;
    static inline std::string why;
};

// A minute for each body.
void WithinAMinute(const std::function<void()>& body) {
    RunInChildWithin(60, body);
}

TEST_F(WindowManagerX11, BossKeyIconifiesAndRestoringRunsResize) {
    WithinAMinute([] {
        WindowRig w;
        ASSERT_EQ(w.Open(), "");
        BossKey(w.rig.screen, false);
        w.Settle(700);
        EXPECT_EQ(w.rig.ui.WindowState(), UiWindowState::Minimised);
        EXPECT_TRUE(w.Flags() & SDL_WINDOW_MINIMIZED); // iconified (X unmaps it, too)
        const int before = w.resizes;
        w.rig.ui.Restore();
        w.Settle(300);
        EXPECT_EQ(w.rig.ui.WindowState(), UiWindowState::Normal);
        EXPECT_FALSE(w.Flags() & SDL_WINDOW_MINIMIZED);
        EXPECT_GT(w.resizes, before);
        EXPECT_EQ(w.rig.screen.state.bossKeyActive, 0);
    });
}

TEST_F(WindowManagerX11, TitleStripDragsTheWindowUnderOpenbox) {
    WithinAMinute([] {
        WindowRig w;
        ASSERT_EQ(w.Open(), "");
        const struct {
            int x, y;
            bool drag;
        } points[] = {
            {300, 10, true},        {700, 5, true},    {20, 10, false}, // the icon
            {1040 - 22, 10, false},                                     // close
            {500, 300, false},      {500, 760, false}, {3, 400, false}, // scene, bar, side
        };
        for (const auto& p : points)
            EXPECT_EQ(w.rig.ui.HitTestDrag(p.x, p.y), p.drag) << p.x << "," << p.y;
        int x0, y0;
        SDL_GetWindowPosition(w.Window(), &x0, &y0);
        const std::string from = std::to_string(x0 + 400) + " " + std::to_string(y0 + 10);
        ASSERT_TRUE(RunXdotool("mousemove " + from));
        w.Settle(100);
        ASSERT_TRUE(RunXdotool("mousedown 1"));
        w.Settle(200);
        for (int step = 1; step <= 4; ++step) {
            RunXdotool("mousemove " + std::to_string(x0 + 400 - 20 * step) + " " +
                       std::to_string(y0 + 10 + 15 * step));
            w.Settle(60);
        }
        RunXdotool("mouseup 1");
        w.Settle(300);
        int x1, y1;
        SDL_GetWindowPosition(w.Window(), &x1, &y1);
        EXPECT_EQ(x1 - x0, -80);
        EXPECT_EQ(y1 - y0, 60);
    });
}

TEST_F(WindowManagerX11, RealScreenshotEqualsItsGolden) {
    WithinAMinute([] {
        WindowRig w;
        ASSERT_EQ(w.Open(), "");
        EXPECT_TRUE(MatchesGolden(w.rig.Shot(w.video.get()), "screen", "skinned_1280"));
    });
}

} // namespace
