/*
 * Tests the pattern chooser dialog. `PatternAt` hit-tests a point, given x and y scale factors,
 * and returns a pattern number or 0 for a miss. The fixture tests open the chooser through its
 * button and click into its picture. They then check what a hit changes: the form's visibility,
 * the screen's chosen pattern, the scene's own-pattern fields and the calls RecordingHost
 * recorded. `ChooserFixture` combines gtest's `Test` with `DialogFixture`, so each test gets the
 * dialogs, clock and input script together. `Open` waits after the button click so that thumbnails
 * are painted before any test reads them.
 */
#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace {

// Defaults to a 1024x768 screen; `SmallChooserFixture` passes 800x600 through the same
// constructor.
struct ChooserFixture : ::testing::Test, DialogFixture {
    explicit ChooserFixture(int w = 1024, int h = 768) : DialogFixture(w, h) {}
    PatternForm& Chooser() { return dialogs.frmPaiLie; }
    void Open() {
        AnNiu_Click(screen, ButtonPattern);
        input.Wait(20); // Timer1 draws the thumbnails
    }
};

TEST(PatternAt, ClickBoxesAtTheLargeScale) {
    struct Case {
        float x, y;
        int pattern;
    };
    // The cases trace the boxes, which are inclusive at both edges. Pattern 1 covers x 41–82 and y
    // 24–66, and each later column sits 100 further right: pattern 5 covers 441–482 and pattern 8
    // covers 741–782. The second row covers y 124–166 and holds 9–16. Points at 40.99, 83, 800, x
    // 30 and the gap y 67–123 all miss.
    const Case cases[] = {
        {41, 24, 1},  {82, 66, 1},  {83, 40, 0},  {141, 124, 10}, {782, 166, 16},
        {30, 40, 0},  {60, 67, 0},  {60, 100, 0}, {60, 123, 0},   {40.99f, 30, 0},
        {441, 30, 5}, {482, 30, 5}, {782, 24, 8}, {800, 30, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PatternAt(c.x, c.y, 1, 1), c.pattern) << c.x << ", " << c.y;
    }
}

// Every bound is multiplied by the scale. With s = 0.78125, pattern 1's left edge 41·s is
// 32.03125, its right edge 82·s is 64.0625, and its top 24·s is 18.75. So 32.03 and 64.07 fall
// just outside the box, and so does 66.01·s, which lies just below its bottom edge.
TEST(PatternAt, SmallScaleBoundsAreScaledToo) {
    const float s = 0.78125f;
    EXPECT_EQ(PatternAt(32.03125f, 24 * s, s, s), 1);
    EXPECT_EQ(PatternAt(64.0625f, 66 * s, s, s), 1);
    EXPECT_EQ(PatternAt(32.03f, 30, s, s), 0);
    EXPECT_EQ(PatternAt(64.07f, 30, s, s), 0);
    EXPECT_EQ(PatternAt(64.0625f, 66.01f * s, s, s), 0);
}

TEST_F(ChooserFixture, AnInjectedClickChoosesAndLoadsTheTexture) {
    struct Case {
        int x, y, pattern;
    };
    // The cases cover the first pattern, the last one and one from the second row. Each hit hides
    // the chooser, marks the scene's own pattern as set, and ends with a texture load for that
    // number.
    for (const Case& c : {Case{41, 24, 1}, Case{782, 166, 16}, Case{141, 124, 10}}) {
        Open();
        ASSERT_TRUE(Chooser().Visible());
        ClickAt(*Chooser().paiLiePic, c.x, c.y);
        EXPECT_FALSE(Chooser().Visible()) << c.pattern;
        EXPECT_EQ(screen.engine.screen.chosenPattern, c.pattern);
        EXPECT_EQ(engine.scene.ownPatternSet, 1);
        EXPECT_EQ(engine.scene.ownPatternNumber, c.pattern);
        EXPECT_EQ(host.calls.back(), "LoadOwnPatternTexture " + std::to_string(c.pattern));
        input.Wait(600); // past the double-click time
    }
}

// The two misses keep the chooser open. With the lock at -1, a hit on pattern 1 still leaves the
// chosen pattern reading 1, but the chooser stays visible, the scene fields stay 0 and no texture
// load is recorded.
TEST_F(ChooserFixture, AMissAndALockedChoiceLeaveEverythingAsItWas) {
    Open();
    ClickAt(*Chooser().paiLiePic, 83, 40);
    ClickAt(*Chooser().paiLiePic, 60, 100); // between the rows
    EXPECT_TRUE(Chooser().Visible());
    engine.screen.patternChoiceLocked = -1;
    // Keeps the locked click from pairing with the earlier clicks as a double click.
    input.Wait(600);
    ClickAt(*Chooser().paiLiePic, 41, 24);
    EXPECT_TRUE(Chooser().Visible());
    EXPECT_EQ(screen.engine.screen.chosenPattern, 1);
    EXPECT_EQ(engine.scene.ownPatternSet, 0);
    EXPECT_EQ(engine.scene.ownPatternNumber, 0);
    for (const std::string& call : host.calls) {
        EXPECT_EQ(call.find("LoadOwnPatternTexture"), std::string::npos);
    }
}

TEST_F(ChooserFixture, TheTimerDrawsSixteenThumbnailsAndSkipsAMissingPicture) {
    // `LoadImageFile` returns an empty picture for 12, so exactly one thumbnail is skipped.
    host.missingImages = {12};
    Open();
    const auto& painted = Chooser().paiLiePic->Painted();
    ASSERT_EQ(painted.size(), 15u);
    // The background loads as picture 199 at this scale (198 at the small one). Thumbnails start
    // at picture 8 for pattern 1, so picture 12 is pattern 5's. That makes `painted[4]` pattern 6,
    // whose left edge is 30 + 5·100 = 530.
    EXPECT_EQ(RecordingHost::NumberOf(Chooser().paiLiePic->Picture()), 199);
    EXPECT_EQ(RecordingHost::NumberOf(painted[0].picture), 8);
    EXPECT_EQ(painted[0].dst, (UiBounds{30, 24, 42, 42}));
    EXPECT_EQ(painted[0].src, (UiRect{0, 0, 42, 42}));
    EXPECT_EQ(painted[4].dst.left, 530); // pattern 6: pattern 5's picture is missing
    EXPECT_EQ(painted.back().dst, (UiBounds{730, 124, 42, 42}));
    // After drawing, the timer has switched itself off and `picture1` is hidden.
    EXPECT_FALSE(Chooser().timer1->Enabled());
    EXPECT_FALSE(Chooser().picture1->Visible());
    EXPECT_DOUBLE_EQ(Chooser().Width(), 12000);
    EXPECT_DOUBLE_EQ(Chooser().Height(), 2850);
}

TEST_F(ChooserFixture, TheHoverSoundPlaysOnceUntilTheSceneResetsIt) {
    Open();
    auto [x, y] = At(*Chooser().paiLiePic, 100, 100);
    host.sounds.clear();
    // Two moves inside the picture play the sound only once and leave the hover state at 2.
    input.Move(x, y).Move(x + 5, y);
    EXPECT_EQ(host.sounds, (std::vector<std::string>{"sound/slippailie.wav 0"}));
    EXPECT_EQ(screen.state.patternHoverSoundState, 2);
}

// Starting from 95, the hide has not happened after 400 ms but has after 500 ms, and the counter
// is back at 0. When armed at 2, the counter stays frozen at 99 and the chooser stays open, even
// after 20000 ms.
TEST_F(ChooserFixture, TheAutomaticHideRunsEveryHundredTicksWhileArmed) {
    engine.screen.patternAutoHideArmed = 1;
    engine.screen.patternAutoHideTicks = 95;
    Open();
    input.Wait(400);
    EXPECT_TRUE(Chooser().Visible());
    input.Wait(100);
    EXPECT_FALSE(Chooser().Visible());
    EXPECT_EQ(engine.screen.patternAutoHideTicks, 0);

    engine.screen.patternAutoHideArmed = 2;
    engine.screen.patternAutoHideTicks = 99;
    Open();
    input.Wait(20000);
    EXPECT_TRUE(Chooser().Visible());
    EXPECT_EQ(engine.screen.patternAutoHideTicks, 99);
}

// With no chooser loaded yet, the first automatic hide loads the form and leaves it hidden.
TEST(PatternAutoHide, TheFirstHideCreatesTheChooserHidden) {
    DialogFixture f;
    f.engine.screen.patternAutoHideArmed = 1;
    f.engine.screen.patternAutoHideTicks = 99;
    ASSERT_FALSE(f.dialogs.frmPaiLie.Loaded());
    f.input.Wait(100);
    EXPECT_TRUE(f.dialogs.frmPaiLie.Loaded());
    EXPECT_FALSE(f.dialogs.frmPaiLie.Visible());
}

struct SmallChooserFixture : ChooserFixture {
    SmallChooserFixture() : ChooserFixture(800, 600) {}
};

TEST_F(SmallChooserFixture, TheSmallLayoutScalesTheWindowAndThumbnails) {
    Open();
    // The width is 12000·0.78125 and the background becomes picture 198. All 16 thumbnails are
    // painted, and `painted[8]`, which is pattern 9 at the start of the second row, has every
    // value scaled.
    EXPECT_DOUBLE_EQ(Chooser().Width(), 9375);
    EXPECT_DOUBLE_EQ(Chooser().Height(), 2850 * 0.78125);
    EXPECT_EQ(RecordingHost::NumberOf(Chooser().paiLiePic->Picture()), 198);
    const auto& painted = Chooser().paiLiePic->Painted();
    ASSERT_EQ(painted.size(), 16u);
    EXPECT_EQ(painted[8].dst, (UiBounds{30 * 0.78125, 124 * 0.78125, 42 * 0.78125, 42 * 0.78125}));
    ClickAt(*Chooser().paiLiePic, 120, 19); // pattern 2's box runs from 110.15625 to 142.1875
    EXPECT_EQ(screen.engine.screen.chosenPattern, 2);
}

} // namespace
