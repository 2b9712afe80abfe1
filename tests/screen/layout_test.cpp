/*
 * Checks the play screen's geometry at the 1024 by 768 and 800 by 600 layouts, the reset between
 * games, and the window skin and title controls on a screen larger than the window. Each
 * ScreenFixture is built for one screen size. Positions at the small layout are the large ones
 * times 800/1024, which is 0.78125. Skin tests paint into a recording canvas, compare its text
 * lines, and drive the title controls with injected mouse moves and clicks.
 */
#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace {

// ExpectLayout multiplies all four numbers by the layout factor before comparing.
struct RectCase {
    const char* name;
    double left, top, width, height; // at the 1.0 layout
};

const RectCase PanelRects[] = {
    {"AnNiu0", 416, 45, 50, 22},       {"AnNiu1", 735, 10, 60, 24},
    {"AnNiu2", 797, 10, 60, 24},       {"AnNiu3", 859, 10, 60, 24},
    {"AnNiu4", 921, 10, 60, 24},       {"AnNiu5", 735, 42, 60, 24},
    {"AnNiu6", 797, 42, 60, 24},       {"AnNiu7", 859, 42, 60, 24},
    {"AnNiu8", 921, 42, 60, 24},       {"AnNiu9", 572, 10, 51, 24},
    {"AnNiu10", 650, 10, 51, 24},      {"AnNiu11", 496, 10, 51, 24},
    {"Location", 490, 45, 231, 20},    {"Lbchat", 451, 11, 22, 26},
    {"Sysmsg0", 230, 10, 221, 13},     {"Chat", 230, 41, 171, 24},
    {"daoju_pic0", 77, 8, 43, 57},     {"daoju_pic1", 122, 8, 43, 57},
    {"daoju_pic2", 168, 8, 43, 57},    {"Tou0", 945, 11, 70, 65},
    {"Tou1", 10, 11, 70, 65},          {"lblTimeUse1", 48, 186, 97, 22},
    {"lblOutTime0", 919, 217, 97, 22}, {"List1", 885, 260, 153, 160},
    {"Time_Img", 920, 778, 81, 38},    {"Bird0", 936, 680, 82, 80},
    {"Bird1", 5, 680, 82, 80},
};

void ExpectLayout(ScreenFixture& f, double k) {
    for (const auto& c : PanelRects) {
        UiControl* control = f.screen.main.Find(c.name);
        ASSERT_NE(control, nullptr) << c.name;
        // Bounds are compared exactly. 0.78125 is 25/32, a binary fraction, so the scaled integers
        // are exact doubles.
        EXPECT_EQ(control->Bounds(), (UiBounds{c.left * k, c.top * k, c.width * k, c.height * k}))
            << c.name;
    }
}

TEST(Layout, RectanglesAtTheLargeLayout) {
    ScreenFixture f(1024, 768);
    ExpectLayout(f, 1.0);
    const MainForm& m = f.screen.main;
    EXPECT_EQ(RecordingHost::NumberOf(m.picXia->Picture()), 7);
    EXPECT_EQ(m.sysmsg[1]->Bounds(), (UiBounds{230, 22, 221, 13})); // one pixel of overlap
    EXPECT_EQ(m.number->Bounds(), (UiBounds{968, 783, 24, 24}));
    EXPECT_EQ(m.lblTimeUse0->font.size, 9);
    EXPECT_EQ(m.showPic->Bounds(), (UiBounds{0, 0, 1024, 693}));
    EXPECT_EQ(m.picXia->Bounds(), (UiBounds{0, 693, 1024, 75}));
    EXPECT_EQ(f.ui.WindowWidth(), 1024);
    EXPECT_TRUE(m.list1->Visible());
    EXPECT_FALSE(m.number->Visible());
    // At start, the volume slider sits at 600 and pattern 1 is chosen.
    EXPECT_EQ(f.screen.state.volumeSliderX, 600);
    EXPECT_EQ(f.screen.engine.screen.chosenPattern, 1);
}

TEST(Layout, RectanglesAtTheSmallLayout) {
    ScreenFixture f(800, 600);
    const double k = 0.78125;
    ExpectLayout(f, k);
    const MainForm& m = f.screen.main;
    // At the small layout, picture 197 replaces 7 as the bottom strip.
    EXPECT_EQ(RecordingHost::NumberOf(m.picXia->Picture()), 197);
    // 921 times 0.78125 is 719.53125, which the pixel rectangle rounds to 720.
    EXPECT_DOUBLE_EQ(m.anNiu[4]->Left(), 719.53125);
    EXPECT_EQ(m.anNiu[4]->Bounds().Pixels().x, 720);
    // 23 times k, less one pixel, is 16.96875, so the second line overlaps the first as it does at
    // the large layout.
    EXPECT_DOUBLE_EQ(m.sysmsg[1]->Top(), 10 * k + 13 * k - 1);
    // Kept: Number's small-layout left edge.
    EXPECT_DOUBLE_EQ(m.number->Left(), 48 * k + 668 * k + 2);
    // 920 times k is 718.75. The font sizes that follow are not scaled: lblTimeUse0 goes from 9 to
    // 12.
    EXPECT_DOUBLE_EQ(m.timeImg->Left(), 718.75);
    EXPECT_EQ(m.lblTimeUse0->font.size, 12);
    EXPECT_EQ(m.cash[1]->font.size, 8);
    EXPECT_EQ(f.ui.WindowWidth(), 800);
}

TEST(IdleReset, TwiceEqualsOnceAndClearsTheScreen) {
    ScreenFixture f;
    MainForm& m = f.screen.main;
    // Each field the reset must clear is set first, plus chainCount, which the reset must leave at
    // 5.
    f.engine.ownBoard.Cell(10, 3).occupied = 1;
    f.engine.otherEventQueue.count = 4;
    f.engine.scene.otherDelay = 7;
    f.engine.chainCount = 5;
    m.list1->AddItem("x");
    m.lblTimeUse0->SetCaption("0:01:02");
    m.number->SetVisible(true);
    f.screen.state.chatHasFocus = 1;
    f.screen.state.itemIconFrame = 4;
    f.screen.talk.Show();

    ResetForNewGame(f.screen);
    // The state after one reset is kept so the test can show that a second reset changes nothing.
    EngineState once = f.engine;
    EXPECT_EQ(f.engine.ownBoard, Board{});
    EXPECT_EQ(f.engine.otherEventQueue.count, 0);
    EXPECT_EQ(f.engine.scene.otherDelay, -1);
    EXPECT_EQ(f.engine.scene.ownDelay, -1);
    EXPECT_EQ(f.engine.chainCount, 5); // not the reset's
    EXPECT_EQ(m.list1->ListCount(), 0);
    for (UiLabel* l : {m.lblOutTime0, m.lblOutTime1, m.lblTimeUse0, m.lblTimeUse1}) {
        EXPECT_EQ(l->Caption(), "0:00:00");
    }
    EXPECT_FALSE(m.number->Visible());
    EXPECT_FALSE(f.screen.talk.Visible());
    EXPECT_EQ(f.screen.state.chatHasFocus, 0);
    EXPECT_EQ(f.screen.state.itemIconFrame, 0);
    EXPECT_EQ(f.host.calls.back(), "ResetLinkForNewGame");

    ResetForNewGame(f.screen);
    EXPECT_EQ(f.engine, once);
}

TEST(Skin, PiecesAndTitleControlsOnALargeScreen) {
    ScreenFixture f(1280, 1024);
    const MainForm& m = f.screen.main;
    // The 1024 by 768 play area, with an 8-pixel rim on three sides and a 20-pixel title strip on
    // top, gives 1040 by 796.
    EXPECT_EQ(f.ui.WindowWidth(), 1040);
    EXPECT_EQ(f.ui.WindowHeight(), 796);
    EXPECT_EQ(m.pic1->Bounds(), (UiBounds{8, 20, 1024, 768}));
    // Multiplying by 15 gives twips; 15290 twips is a left edge of about 1019.33 pixels.
    EXPECT_NEAR(m.imgClose[0]->Left() * 15, 15290, 1e-9);
    EXPECT_NEAR(m.imgMin[0]->Left() * 15, 15020, 1e-9);
    EXPECT_NEAR(m.lbMove->Width() * 15, 14730, 1e-9);
    EXPECT_NEAR(m.lbMove->Height() * 15, 290, 1e-9);
    RecordingCanvas canvas;
    f.ui.Paint(canvas);
    auto pieces = canvas.Matching("picture 1x1 "); // the skin is the first design picture
    // Eight pieces of the skin picture are drawn. Piece 1 stretches an 8 by 20 source across the
    // 1024-wide title strip, and piece 7 puts an 8 by 8 corner at 1032,788, the window's last 8
    // pixels in each direction.
    ASSERT_EQ(pieces.size(), 8u);
    EXPECT_EQ(pieces[1], "picture 1x1 8,0 8x20 -> 8,0 1024x20");
    EXPECT_EQ(pieces[7], "picture 1x1 38,212 8x8 -> 1032,788 8x8");
}

TEST(Skin, NoSkinOnAScreenThatTheWindowFills) {
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{800, 600}}) {
        ScreenFixture f(w, h);
        RecordingCanvas canvas;
        f.ui.Paint(canvas);
        EXPECT_TRUE(canvas.Matching("picture 1x1 ").empty());
        // The title controls lie beneath the play area.
        auto [x, y] = f.Centre(*f.screen.main.imgClose[0]);
        // At window-filling sizes, the control found at the close button's centre is not the close
        // button.
        EXPECT_NE(f.ui.ControlAt(x, y), f.screen.main.imgClose[0]);
    }
}

TEST(Skin, ChromePictureStates) {
    ScreenFixture f(1280, 1024);
    MainForm& m = f.screen.main;
    // imgClose[1] to [3] hold the normal, hover and pressed pictures that imgClose[0] switches
    // between, and imgMin is indexed the same way.
    const UiPicture& normal = m.imgClose[1]->Picture();
    const UiPicture& hover = m.imgClose[2]->Picture();
    const UiPicture& pressed = m.imgClose[3]->Picture();
    auto [cx, cy] = f.Centre(*m.imgClose[0]);
    auto [mx, my] = f.Centre(*m.imgMin[0]);
    f.input.Move(cx, cy);
    EXPECT_EQ(m.imgClose[0]->Picture(), hover);
    f.input.Down(cx, cy);
    EXPECT_EQ(m.imgClose[0]->Picture(), pressed);
    f.input.Up(cx, cy);
    EXPECT_EQ(m.imgClose[0]->Picture(), hover);
    EXPECT_TRUE(f.screen.frmExit.Visible()); // the click opened the exit box
    f.input.Move(mx, my);
    EXPECT_EQ(m.imgMin[0]->Picture(), m.imgMin[1]->Picture()); // no hover before the surface
    f.input.Move(cx - 100, cy);                                // the title strip
    EXPECT_EQ(m.imgClose[0]->Picture(), normal);
    f.input.Move(mx, my);
    EXPECT_EQ(m.imgMin[0]->Picture(), m.imgMin[2]->Picture());
}

TEST(Skin, TitleStripDragsAndHidesTheChatLog) {
    ScreenFixture f(1280, 1024);
    f.screen.talk.Show();
    // Only points in the top title strip start a drag, and the icon corner is excluded.
    EXPECT_TRUE(f.ui.HitTestDrag(300, 10));
    EXPECT_FALSE(f.ui.HitTestDrag(300, 100));
    EXPECT_FALSE(f.ui.HitTestDrag(2, 2)); // the icon corner
    // One pump of events is enough for the talk window to be hidden and for lbMove to show the
    // move pointer.
    f.loop.PumpEvents(0);
    EXPECT_FALSE(f.screen.talk.Visible());
    EXPECT_EQ(f.screen.main.lbMove->pointer, UiPointer::Move);
}

} // namespace
