// The main window on an X server of the test's own with no window manager:
// the boss key's minimise does nothing there, so the toolkit hides the window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/screen/window_rig.h"
#include "tests/support/x_display.h"

namespace {

TEST(NoWindowManagerX11, BossKeyHidesTheWindow) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string why;
    if (!StartOwnXServer(why))
        GTEST_SKIP() << why;
    WindowRig w;
    ASSERT_EQ(w.Open(), "");
    BossKey(w.rig.screen, false);
    EXPECT_EQ(w.rig.screen.state.bossKeyActive, -1);
    w.Settle(700); // past the toolkit's 500 ms wait
    EXPECT_EQ(w.rig.ui.WindowState(), UiWindowState::Hidden);
    EXPECT_TRUE(w.Flags() & SDL_WINDOW_HIDDEN);
    EXPECT_FALSE(w.Flags() & SDL_WINDOW_MINIMIZED);
}

} // namespace
