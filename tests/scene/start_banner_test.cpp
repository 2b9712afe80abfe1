/*
 * Tests both sides' ready banner frame by frame through StepOwnBanner and StepOtherBanner.
 * BannerRig steps both sides each frame over one shared SceneFields. It works out the banner frame
 * from each sprite's source rectangle and tells the sides apart by destination x. A ready side
 * plays an opening run up to frame 9 and holds it while the other side is not ready. Once both are
 * ready they close through frames 10 onwards, which clears the ready flags and bannerSync.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/start_banner.h"
#include "tests/support/engine_fakes.h"

namespace {

// The banner frame each side drew in one rendered frame, -1 for none; the
// closing part may draw over the opening one, the last drawing counts.
struct Drawn {
    int own = -1;
    int other = -1;
};

int FrameOf(const SpriteCommand& s) {
    // Four frames per sheet row: a source at (BannerWidth, BannerHeight) is row 1, column 1, frame
    // 5.
    return s.srcY / BannerHeight * 4 + s.srcX / BannerWidth;
}

struct BannerRig {
    SceneFields f;
    SceneLayout layout;
    RecordingSound sound;

    // Every rig starts both sides at tick 1 and frame 1.
    BannerRig() {
        f.ownBannerTick = 1;
        f.ownBannerFrame = 1;
        f.otherBannerTick = 1;
        f.otherBannerFrame = 1;
    }
    Drawn Frame() {
        RecordingDrawer d;
        StepOwnBanner(f, layout, sound, d);
        StepOtherBanner(f, layout, sound, d);
        Drawn out;
        for (const SpriteCommand& s : d.Sprites())
            (s.dstX < 512 ? out.own : out.other) = FrameOf(s);
        return out;
    }
    // Runs n frames and lists what one side drew.
    std::vector<int> Run(int n, bool own) {
        std::vector<int> seq;
        for (int i = 0; i < n; ++i) {
            const Drawn d = Frame();
            seq.push_back(own ? d.own : d.other);
        }
        return seq;
    }
};

// Frame 0 once, frames 1 to 8 held two frames each, then 9: 18 frames in all.
const std::vector<int> Opening = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9};

// Only the own side is ready, so after the opening it holds 9, sets bannerSync and keeps its flag,
// and the start sound plays once.
TEST(StartBanner, OneSideReadyHoldsFrameNine) {
    BannerRig rig;
    rig.f.ownReadyBanner = 1;
    std::vector<int> seq = rig.Run(60, true);
    EXPECT_EQ(std::vector<int>(seq.begin(), seq.begin() + 18), Opening);
    for (int i = 18; i < 60; ++i)
        EXPECT_EQ(seq[i], 9) << i;
    EXPECT_EQ(rig.f.bannerSync, 1);
    EXPECT_EQ(rig.f.ownReadyBanner, 1);
    EXPECT_EQ(rig.sound.plays, (std::vector<RecordingSound::Play>{{"\\sound\\zbstart.wav", 2}}));
}

TEST(StartBanner, BothSidesCloseTogether) {
    struct Case {
        int ownStart; // frame in which each side declares ready
        int otherStart;
        std::vector<int> ownClose;
        std::vector<int> otherClose;
    };
    const Case cases[] = {
        // Same frame: the opponent's side closes first, the own one a frame later
        // and is cut off before frame 16.
        {0, 0, {10, 11, 11, 12, 12, 13, 13, 14, 14}, {10, 10, 11, 11, 12, 12, 13, 13, 14, 14}},
        // The own side comes second: both close in that frame; the own side
        // ends first, with frame 16.
        {5, 0, {10, 11, 11, 12, 12, 13, 13, 14, 14, 16}, {10, 10, 11, 11, 12, 12, 13, 13, 14}},
    };
    // Flags are raised before that frame's step, so a side draws in the very frame it declares
    // ready.
    for (const Case& c : cases) {
        BannerRig rig;
        std::vector<Drawn> seq;
        for (int i = 0; i < 80; ++i) {
            if (i == c.ownStart)
                rig.f.ownReadyBanner = 1;
            if (i == c.otherStart)
                rig.f.otherReadyBanner = 1;
            seq.push_back(rig.Frame());
        }
        std::vector<int> own;
        std::vector<int> other;
        bool ownClosing = false;
        bool otherClosing = false;
        // Each side's list starts at its first frame past 9 and skips frames where it drew
        // nothing.
        for (const Drawn& d : seq) {
            ownClosing = ownClosing || d.own > 9;
            otherClosing = otherClosing || d.other > 9;
            if (ownClosing && d.own >= 0)
                own.push_back(d.own);
            if (otherClosing && d.other >= 0)
                other.push_back(d.other);
        }
        EXPECT_EQ(own, c.ownClose) << c.ownStart;
        EXPECT_EQ(other, c.otherClose) << c.ownStart;
        // After both close, bannerSync and both flags are 0, and each side played the closing
        // sound once.
        EXPECT_EQ(rig.f.bannerSync, 0);
        EXPECT_EQ(rig.f.ownReadyBanner, 0);
        EXPECT_EQ(rig.f.otherReadyBanner, 0);
        int closeSounds = 0;
        for (const auto& p : rig.sound.plays)
            closeSounds += p == RecordingSound::Play{"\\sound\\zbstart2.wav", 3} ? 1 : 0;
        EXPECT_EQ(closeSounds, 2);
    }
}

TEST(StartBanner, GameStartBeforeBothCountedStopsBoth) {
    BannerRig rig;
    rig.f.ownReadyBanner = 1;
    rig.Run(25, true);
    // A value of 2 on both flags after 25 frames stops all banner drawing, and bannerSync keeps
    // the 1 that the one-sided hold set.
    rig.f.ownReadyBanner = 2;
    rig.f.otherReadyBanner = 2;
    for (int i = 0; i < 30; ++i) {
        const Drawn d = rig.Frame();
        EXPECT_EQ(d.own, -1);
        EXPECT_EQ(d.other, -1);
    }
    EXPECT_EQ(rig.f.bannerSync, 1);
}

// The own side plays 0, 1, 1, pauses with its flag down, and then resumes at frame 2 with no
// sound, because nothing reset its tick or frame.
TEST(StartBanner, SecondReadyWithoutResetHasNoSound) {
    BannerRig rig;
    rig.f.ownReadyBanner = 1;
    rig.Run(3, true);
    rig.f.ownReadyBanner = 0;
    rig.Run(3, true);
    rig.sound.plays.clear();
    rig.f.ownReadyBanner = 1;
    const std::vector<int> seq = rig.Run(2, true);
    EXPECT_EQ(seq, (std::vector<int>{2, 2}));
    EXPECT_TRUE(rig.sound.plays.empty());
}

TEST(StartBanner, PositionsInBothLayouts) {
    struct Case {
        SceneLayout layout;
        int ownX, ownY, otherX, otherY;
    };
    // The small positions are the default ones times 0.78125, rounded: 100 gives 78, 280 gives
    // 219, and 752 gives 587.5, rounded to 588.
    const Case cases[] = {{SceneLayout{}, 100, 280, 752, 280},
                          {SceneLayout::Small(), 78, 219, 588, 219}};
    for (const Case& c : cases) {
        SceneFields f;
        f.ownReadyBanner = 1;
        f.otherReadyBanner = 1;
        f.ownBannerTick = 1;
        f.otherBannerTick = 1;
        RecordingSound sound;
        RecordingDrawer d;
        StepOwnBanner(f, c.layout, sound, d);
        StepOtherBanner(f, c.layout, sound, d);
        const auto s = d.Sprites();
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0].dstX, c.ownX);
        EXPECT_EQ(s[0].dstY, c.ownY);
        EXPECT_EQ(s[1].dstX, c.otherX);
        EXPECT_EQ(s[1].dstY, c.otherY);
        EXPECT_EQ(s[0].texture, TexBanner);
        EXPECT_EQ(s[0].scaleX, c.layout.layoutScaleX);
        // The source is one 200 by 125 frame in either layout; the layout only changes the scale
        // and the destination.
        EXPECT_EQ(s[0].width, 200);
        EXPECT_EQ(s[0].height, 125);
    }
}

} // namespace
