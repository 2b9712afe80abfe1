/*
 * Checks how each well's previews are drawn: the cover sprite over the hidden rows and the next
 * pair of gems, for the own and the other side, in the default and the small layout. Each test
 * calls a draw function with a RecordingDrawer and reads back the recorded sprite list. So it
 * checks source rectangles, destinations and scales, not pixels. Gem builds a pair gem and lets
 * SetGemSprite fill in its sprite fields before the gem is used.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scene/previews.h"

namespace {

// SetGemSprite runs after kind and colour are set, so spriteCol matches them; the animation test
// subtracts that column.
PairGem Gem(std::uint8_t kind, std::uint8_t colour) {
    PairGem g;
    g.kind = kind;
    g.colour = colour;
    SetGemSprite(g);
    return g;
}

TEST(Previews, CoverOverTheHiddenRows) {
    struct Case {
        WellSide side;
        SceneLayout layout;
        int srcX, w, x, y;
    };
    // The small layout moves only the destination (70 to 55, 56 to 44); the source rectangle is
    // the same in both layouts.
    const Case cases[] = {{WellSide::Own, SceneLayout{}, 70, 243, 70, 56},
                          {WellSide::Other, SceneLayout{}, 713, 247, 713, 56},
                          {WellSide::Own, SceneLayout::Small(), 70, 243, 55, 44},
                          {WellSide::Other, SceneLayout::Small(), 713, 247, 557, 44}};
    for (const Case& c : cases) {
        RecordingDrawer d;
        DrawWellCover(c.side, c.layout, d);
        const auto s = d.Sprites();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].texture, TexBackground);
        EXPECT_EQ(s[0].srcX, c.srcX);
        EXPECT_EQ(s[0].srcY, 56);
        EXPECT_EQ(s[0].width, c.w);
        EXPECT_EQ(s[0].height, 80);
        EXPECT_EQ(s[0].dstX, c.x);
        EXPECT_EQ(s[0].dstY, c.y);
        // Exact float equality: the cover's horizontal scale is the layout's own factor, passed
        // through as it is.
        EXPECT_EQ(s[0].scaleX, c.layout.layoutScaleX);
    }
}

TEST(Previews, NextPairPlacesAndScales) {
    const float s = 0.78125f;
    // The small layout scales gems by 40/41 of 0.78125, about 0.762; the own side keeps the plain
    // layout scale across, while the other side uses this value on both axes.
    const float gem = static_cast<float>(40.0 / 41.0 * s);
    struct Case {
        WellSide side;
        SceneLayout layout;
        int x, yA, yB;
        float scaleX, scaleY;
    };
    const Case cases[] = {{WellSide::Own, SceneLayout{}, 352, 162, 202, 1.0f, 1.0f},
                          {WellSide::Other, SceneLayout{}, 639, 162, 202, 1.0f, 1.0f},
                          {WellSide::Own, SceneLayout::Small(), 275, 127, 158, s, gem},
                          {WellSide::Other, SceneLayout::Small(), 499, 127, 158, gem, gem}};
    for (const Case& c : cases) {
        EngineState e;
        // Both sides get the flag and the same two gems, so one loop body serves all four cases.
        e.scene.nextPairShown = {1, 1};
        e.nextGemA = e.otherNextGemA = Gem(KindNormal, 3);
        e.nextGemB = e.otherNextGemB = Gem(KindNormal, 4);
        RecordingDrawer d;
        DrawNextPair(c.side, e, c.layout, d);
        const auto sp = d.Sprites();
        ASSERT_EQ(sp.size(), 2u);
        EXPECT_EQ(sp[0].dstX, c.x);
        EXPECT_EQ(sp[0].dstY, c.yA);
        EXPECT_EQ(sp[1].dstY, c.yB);
        EXPECT_FLOAT_EQ(sp[0].scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(sp[0].scaleY, c.scaleY);
        EXPECT_EQ(sp[0].width, 38);
        // A normal gem's source column is (4 + colour - 1) cells of 38 pixels: colour 3 gives
        // column 6, x 228, and colour 4 gives column 7, x 266.
        EXPECT_EQ(sp[0].srcX, (4 + 3 - 1) * 38);
        EXPECT_EQ(sp[1].srcX, (4 + 4 - 1) * 38);
    }
}

TEST(Previews, CrashGemsAndDiamondsAnimate) {
    EngineState e;
    e.scene.nextPairShown[0] = 1;
    e.nextGemA = Gem(KindCrash, 2);
    e.nextGemB = Gem(KindDiamond, 0);
    std::vector<int> crash;
    std::vector<int> diamond;
    // No clock is set, so the expected sequences show the animation advancing once per
    // DrawNextPair call.
    for (int i = 0; i < 17; ++i) {
        RecordingDrawer d;
        DrawNextPair(WellSide::Own, e, SceneLayout{}, d);
        const auto s = d.Sprites();
        ASSERT_EQ(s.size(), 2u);
        // srcX / 38 + 1 turns the source x back into a column number, and subtracting the gem's
        // base column leaves the animation step.
        crash.push_back(s[0].srcX / 38 + 1 - e.nextGemA.spriteCol);
        diamond.push_back(s[1].srcX / 38 + 1 - e.nextGemB.spriteCol);
    }
    // Crash gems step once per call through eight frames, and diamonds hold each frame for two
    // calls; both are back at 0 on the seventeenth call.
    EXPECT_EQ(crash, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(diamond, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 0}));
}

TEST(Previews, NothingWithoutAFlagOrAGem) {
    EngineState e;
    e.nextGemA = Gem(KindNormal, 1);
    e.nextGemB = Gem(KindNormal, 2);
    RecordingDrawer d;
    DrawNextPair(WellSide::Own, e, SceneLayout{}, d);
    // Neither nextPairShown flag is set yet, so nothing is recorded even though both gems exist.
    EXPECT_TRUE(d.commands.empty());
    e.scene.nextPairShown[1] = 1;
    // otherNextGemA stays default-constructed; the first call recorded nothing, so the count
    // covers only this call.
    e.otherNextGemB = Gem(KindNormal, 2);
    DrawNextPair(WellSide::Other, e, SceneLayout{}, d);
    EXPECT_EQ(d.Sprites().size(), 1u); // gem A of kind 0 draws nothing
}

} // namespace
