// The scene in a real window under X (an Xvfb of the test's own when DISPLAY
// is unset) shows exactly what the headless canvas shows: the same goldens.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/scene/scene_rig.h"
#include "tests/support/golden.h"
#include "tests/support/x_display.h"

namespace {

struct Case {
    SceneShot shot;
    bool small;
    int frames;
    const char* golden;
};

TEST(SceneWindow, FramesInAWindowEqualTheHeadlessGoldens) {
    std::string why;
    if (!EnsureXDisplay(why))
        GTEST_SKIP() << why;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const Case cases[] = {{SceneShot::Idle, false, 3, "idle"},
                          {SceneShot::MidGame, false, 6, "mid_game"},
                          {SceneShot::Idle, true, 3, "idle_small"}};
    for (const Case& c : cases) {
        const SceneLayout layout = c.small ? SceneLayout::Small() : SceneLayout{};
        VideoOpen open = OpenVideoWindow("scene", SceneWidth(layout), SceneHeight(layout));
        ASSERT_TRUE(open.video) << open.error;
        SceneRig rig(*open.video, layout);
        ASSERT_EQ(rig.error, "");
        rig.Set(c.shot);
        for (int f = 0; f < c.frames; ++f)
            rig.Frame();
        EXPECT_GT(open.video->PresentCount(), 0);
        EXPECT_TRUE(MatchesGolden(rig.Shot(), "scene", c.golden)) << c.golden;
    }
}

} // namespace
