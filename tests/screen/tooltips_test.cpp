/*
 * Tests hover behaviour on the main play screen through ScreenFixture: tooltip text over the
 * scene's name and cash areas, the hit rectangle in the small layout, animated item icons, and the
 * reset of the button bar's hover state. TipFixture fills the nid and cash captions of the first
 * two seats in SetUp, so the tooltips have text to show. Each test moves the virtual pointer with
 * input.Move and checks showPic's toolTipText or the painted frames.
 */
#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace {

struct TipFixture : ::testing::Test, ScreenFixture {
    void SetUp() override {
        screen.main.nid[0]->SetCaption("LongNickname0");
        screen.main.cash[0]->SetCaption("123456789");
        screen.main.nid[1]->SetCaption("OtherNickname");
        screen.main.cash[1]->SetCaption("987654321");
    }
};

TEST_F(TipFixture, SceneTooltipTable) {
    struct Case {
        int x, y;
        std::int16_t nameWidth0, cashLength0;
        const char* tip;
    };
    // Each case sets seat 0's nameWidth0 and cashLength0, then moves to (x, y). For example, (400,
    // 90) shows the nickname at width 8 but nothing at width 7, and (489, 90) shows nothing even
    // at width 8.
    const Case cases[] = {
        {400, 90, 8, 0, "LongNickname0"}, {400, 90, 7, 0, ""},
        {400, 110, 8, 9, "123456789"},    {500, 90, 8, 9, ""},
        {340, 80, 8, 0, "LongNickname0"}, {488, 129, 0, 8, "123456789"},
        {600, 90, 0, 0, "OtherNickname"}, {489, 90, 8, 0, ""},
    };
    // Seat 1's name width stays at 9 for every case.
    screen.state.nameWidth1 = 9;
    for (const auto& c : cases) {
        screen.state.nameWidth0 = c.nameWidth0;
        screen.state.cashLength0 = c.cashLength0;
        input.Move(c.x, c.y);
        EXPECT_EQ(screen.main.showPic->toolTipText, c.tip) << c.x << "," << c.y;
    }
    input.Move(400, 90);
    screen.state.nameWidth0 = 8;
    // A one-pixel move followed by 600 ms of waiting makes the shared tooltip visible with seat
    // 0's nickname.
    input.Move(401, 90).Wait(600);
    EXPECT_TRUE(ui.Tooltip().visible);
    EXPECT_EQ(ui.Tooltip().text, "LongNickname0");
}

TEST(Tooltips, SmallLayoutRectangle) {
    ScreenFixture f(800, 600);
    f.screen.main.nid[0]->SetCaption("N");
    f.screen.state.nameWidth0 = 8;
    f.input.Move(266, 63); // 340 x 0.78125 = 265.625, 80 x 0.78125 = 62.5
    EXPECT_EQ(f.screen.main.showPic->toolTipText, "N");
    // x 265 lies left of the scaled edge at 265.625, so the tooltip clears. In the same way, 381
    // falls inside the right edge at 381.25 and 382 falls outside it.
    f.input.Move(265, 63);
    EXPECT_EQ(f.screen.main.showPic->toolTipText, "");
    f.input.Move(381, 81); // 381.25 and 81.25
    EXPECT_EQ(f.screen.main.showPic->toolTipText, "N");
    f.input.Move(382, 81);
    EXPECT_EQ(f.screen.main.showPic->toolTipText, "");
}

TEST_F(TipFixture, ItemIconFramesAdvanceWhileHovered) {
    auto frameOf = [&](int i) {
        const auto& painted = screen.main.daojuPic[i]->Painted();
        // The frame is the source x of the last paint divided by the 43-pixel frame width, or -1
        // if nothing has been painted yet.
        return painted.empty() ? -1 : painted.back().src.x / 43;
    };
    screen.state.itemIconFrame = 0;
    auto [x, y] = Centre(*screen.main.daojuPic[1]);
    input.Move(x, y);
    std::vector<int> frames;
    for (int t = 0; t < 7; ++t) {
        input.Wait(100);
        frames.push_back(frameOf(1));
        // Only the hovered icon animates; icon 0 stays on frame 0 throughout.
        EXPECT_EQ(frameOf(0), 0);
    }
    // Six frames, then round again; the shared counter's start decides the first.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i], (frames[i - 1] + 1) % 6);
    }
    EXPECT_EQ(screen.main.daojuPic[1]->Painted().back().dst, (UiBounds{0, 0, 43, 57}));
    input.Move(x, y + 31); // the panel's background
    input.Wait(100);
    // Once the pointer leaves the icon, it goes back to frame 0.
    EXPECT_EQ(frameOf(1), 0);
}

TEST_F(TipFixture, AMoveOverTheSceneResetsTheBarHover) {
    auto [x, y] = Centre(*screen.main.anNiu[ButtonReady]);
    input.Move(x, y);
    EXPECT_TRUE(screen.state.buttonHover[ButtonReady]);
    // Hovering a bar button sets barHoverSoundState to 2. A move over the scene clears the hover,
    // the picture and that state, which is why the next hover plays its sound again.
    EXPECT_EQ(screen.state.barHoverSoundState, 2);
    input.Move(500, 300);
    EXPECT_FALSE(screen.state.buttonHover[ButtonReady]);
    EXPECT_EQ(screen.main.anNiu[ButtonReady]->Picture(), nullptr);
    EXPECT_EQ(screen.state.barHoverSoundState, 0);
    host.sounds.clear();
    input.Move(x, y);
    EXPECT_EQ(host.sounds.size(), 1u); // the next hover plays again
}

} // namespace
