// Golden screenshots of the scene from the software renderer, compared
// exactly. After a deliberate change of the drawing or the default pictures,
// regenerate them with
//   QVRN_UPDATE_GOLDENS=1 ctest --test-dir <build> -R SceneGolden
// and review the PNGs under tests/scene/golden before committing them.
#include <gtest/gtest.h>

#include "tests/scene/scene_rig.h"
#include "tests/support/golden.h"

namespace {

struct Case {
    SceneShot shot;
    bool small;
    int frames; // rendered before the screenshot
};

std::string Name(const Case& c);

void PrintTo(const Case& c, std::ostream* os) {
    *os << Name(c);
}

class SceneGolden : public ::testing::TestWithParam<Case> {};

std::string Name(const Case& c) {
    return std::string(ShotName(c.shot)) + (c.small ? "_small" : "");
}

TEST_P(SceneGolden, MatchesAndItsLastFrameDrawnTwiceEqualsOnce) {
    const Case& c = GetParam();
    const SceneLayout layout = c.small ? SceneLayout::Small() : SceneLayout{};
    VideoOpen open = OpenHeadlessVideo(SceneWidth(layout), SceneHeight(layout));
    ASSERT_TRUE(open.video) << open.error;
    SceneRig rig(*open.video, layout);
    ASSERT_EQ(rig.error, "");
    rig.Set(c.shot);
    for (int f = 0; f < c.frames; ++f)
        rig.Frame();
    const Image once = rig.Shot();
    EXPECT_TRUE(MatchesGolden(once, "scene", Name(c)));
    // The frame skip relies on this: a frame drawn over itself is unchanged.
    rig.DrawLastFrameAgain();
    EXPECT_EQ(DifferingPixels(rig.Shot(), once), 0) << Name(c);
}

INSTANTIATE_TEST_SUITE_P(Shots, SceneGolden,
                         ::testing::Values(Case{SceneShot::Idle, false, 3},
                                           Case{SceneShot::MidGame, false, 6},
                                           Case{SceneShot::Idle, true, 3},
                                           Case{SceneShot::Hud, false, 1}),
                         [](const auto& info) { return Name(info.param); });

} // namespace
