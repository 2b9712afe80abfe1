/*
 * Tests two dialogs built on DialogFixture: the sound-switch form reached through dialogs.vosSet,
 * and the notice form frmOtherExit. SwitchFixture and NoticeFixture only add accessors for those
 * forms. Each test drives a dialog through free functions such as VosSetSwitch, VosSetClose,
 * ShowNotice and ApplyNoticeWindow, then checks the form's controls and the dhost sound fields.
 * The last test calls FitNoticeText directly on a RecordingCanvas to check how notice text is
 * sized, wrapped and cut.
 */
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/text.h"

namespace {

struct SwitchFixture : ::testing::Test, DialogFixture {
    VosSetForm& Vos() { return dialogs.vosSet; }
    // Reads the picture number recorded for the row's command2 button and subtracts 10000, so a
    // picture numbered 10177 reads as 177; the row is cast to size_t for the container index.
    int Face(int row) {
        return RecordingHost::NumberOf(Vos().command2[static_cast<std::size_t>(row)]->Picture()) -
               10000;
    }
};

TEST_F(SwitchFixture, TheFirstMinimiseLoadsTheSwitchesHidden) {
    ASSERT_FALSE(Vos().Loaded());
    // Minimising first and then running both resize handlers loads the form. It must stay hidden,
    // yet still have requested its four image files and laid out its controls.
    ui.Minimise();
    OnMainWindowResize(screen);
    DialogsOnMainWindowResize(dialogs);
    EXPECT_TRUE(Vos().Loaded());
    EXPECT_FALSE(Vos().Visible());
    for (int gif : {10170, 10172, 10174, 10176}) {
        EXPECT_NE(std::find(host.imageFiles.begin(), host.imageFiles.end(), gif),
                  host.imageFiles.end())
            << gif;
    }
    // The second command1 button's left edge is 28 + 1.4 * 65 = 28 + 91 = 119.
    EXPECT_EQ(Vos().command1[1]->Left(), 28 + 1.4 * 65);
    EXPECT_EQ(Vos().command2[2]->Top(), Vos().image1[2]->Top() + 3);
}

TEST_F(SwitchFixture, TheResizeSwitchesOnTheCommittedTicks) {
    dhost.sound.soundEffectsOn = 0;
    dhost.sound.gameMusicOn = 0;
    screen.state.gameMusicSetting = 2; // pending: left alone
    // Effects and music both start off. The resize turns effects on (-1) but leaves music at 0,
    // because its setting is still pending.
    DialogsOnMainWindowResize(dialogs);
    EXPECT_EQ(dhost.sound.soundEffectsOn, -1);
    EXPECT_EQ(dhost.sound.gameMusicOn, 0);
}

TEST_F(SwitchFixture, SwitchesFlipAndCancelRevertsOnlyTheChangedRows) {
    dhost.voiceBase = "01";
    Vos().Touch();
    // With voiceBase set and the form touched, row 3 starts on face 177.
    EXPECT_EQ(Face(3), 177);
    // Row 2 is flipped twice, so its changed flag clears again, while rows 1 and 0 stay changed.
    VosSetSwitch(dialogs, 1);
    VosSetSwitch(dialogs, 2);
    VosSetSwitch(dialogs, 2); // switched back: no longer changed
    VosSetSwitch(dialogs, 0);
    EXPECT_EQ(dhost.sound.soundEffectsOn, 0);
    EXPECT_EQ(dhost.sound.soundSystemOn, -1);
    EXPECT_EQ(dhost.sound.musicOn, 0);
    EXPECT_EQ(Face(1), 175);
    VosSetSwitch(dialogs, 3);
    EXPECT_EQ(Face(3), 176);
    // Cancel (true) puts each changed row back to its earlier value and empties the changed array.
    // So the sound fields return to -1, row 1 to face 174 and row 3 to face 177.
    VosSetClose(dialogs, true);
    EXPECT_EQ(dhost.sound.soundEffectsOn, -1);
    EXPECT_EQ(dhost.sound.soundSystemOn, -1);
    EXPECT_EQ(dhost.sound.musicOn, -1);
    EXPECT_EQ(Face(1), 174);
    EXPECT_EQ(Face(3), 177);
    EXPECT_EQ(Vos().changed, (std::array<std::int16_t, 4>{}));
    // The form still works after a cancel: a new flip followed by OK keeps soundEffectsOn at 0.
    VosSetSwitch(dialogs, 1);
    VosSetClose(dialogs, false); // OK keeps it
    EXPECT_EQ(dhost.sound.soundEffectsOn, 0);
}

TEST(SoundSwitches, TheBackgroundRowDoesNothingInTheSmallLayout) {
    DialogFixture f(800, 600);
    f.dialogs.vosSet.Touch();
    // At 800 x 600 the row-3 switch has no effect, so both backgroundOn and changed[3] stay 0.
    VosSetSwitch(f.dialogs, 3);
    EXPECT_EQ(f.dialogs.vosSet.backgroundOn, 0);
    EXPECT_EQ(f.dialogs.vosSet.changed[3], 0);
}

struct NoticeFixture : ::testing::Test, DialogFixture {
    NoticeForm& Notice() { return dialogs.frmOtherExit; }
};

TEST_F(NoticeFixture, ShownTopmostAndCentredAndBothButtonsGoBackToTheHall) {
    // The same notice is shown twice and closed with imgOk, then with imgCancel. Each close adds
    // one to dhost.noticeCloses and unloads the form.
    for (int button = 0; button < 2; ++button) {
        ShowNotice(dialogs, Gbk(u8"玩家Bob退出了游戏！游戏结束！"));
        ASSERT_TRUE(Notice().Visible());
        EXPECT_EQ(Notice().Band(), UiBand::Topmost);
        // The 319 x 180 notice is centred with integer division: ((1024 - 319) / 2, (768 - 180) /
        // 2) = (352, 294).
        EXPECT_EQ(Notice().PixelRect(), (UiRect{(1024 - 319) / 2, (768 - 180) / 2, 319, 180}));
        EXPECT_EQ(Notice().label1->Caption(), Gbk(u8"玩家Bob退出了游戏！游戏结束！"));
        EXPECT_EQ(Notice().imgOk->pointer, UiPointer::Hand);
        ClickOn(button == 0 ? *Notice().imgOk : *Notice().imgCancel);
        EXPECT_EQ(dhost.noticeCloses, button + 1);
        EXPECT_FALSE(Notice().Loaded());
        // Lets 600 ms of virtual time pass before the next round shows the notice again.
        input.Wait(600);
    }
}

TEST_F(NoticeFixture, StandaloneModeLeavesTheNoticeOnScreen) {
    // In standalone mode neither button closes the notice, so noticeCloses stays 0 and the notice
    // stays visible.
    host.standalone = true;
    ShowNotice(dialogs, "x");
    ClickOn(*Notice().imgOk);
    input.Wait(600);
    ClickOn(*Notice().imgCancel);
    EXPECT_TRUE(Notice().Visible());
    EXPECT_EQ(dhost.noticeCloses, 0);
}

TEST_F(NoticeFixture, FollowsTheLinksNoticeState) {
    // ApplyNoticeWindow follows a shown flag and a text: true shows or re-captions the notice, and
    // false unloads it.
    ApplyNoticeWindow(dialogs, true, "a");
    EXPECT_TRUE(Notice().Visible());
    ClickOn(*Notice().imgOk); // the link's handler unloads it there too
    ApplyNoticeWindow(dialogs, false, "a");
    EXPECT_FALSE(Notice().Loaded());
    ApplyNoticeWindow(dialogs, true, "b");
    EXPECT_EQ(Notice().label1->Caption(), "b");
    ApplyNoticeWindow(dialogs, true, "c"); // the next caller's text
    EXPECT_EQ(Notice().label1->Caption(), "c");
    ApplyNoticeWindow(dialogs, false, "c"); // the session reset
    EXPECT_FALSE(Notice().Loaded());
}

TEST(NoticeText, ShortTextsKeepTheirSizeLongOnesShrinkThenGetAnEllipsis) {
    RecordingCanvas canvas; // 6 pixels a byte, 12 a line: 42 bytes a row, 3 rows
    FittedText one =
        FitNoticeText(canvas, Gbk(u8"由于您的网络不稳定，游戏已经自动结束。"), 257, 44);
    // The short text keeps size 14.25 and fits on one line.
    EXPECT_EQ(one.size, 14.25);
    EXPECT_EQ(one.lines.size(), 1u);

    std::string text;
    // Repeats a sequence of two-byte characters and cuts it at 200 bytes, far more than three
    // 42-byte rows can hold.
    while (text.size() < 200) {
        text += Gbk(u8"服务器");
    }
    text.resize(200);
    FittedText cut = FitNoticeText(canvas, text, 257, 44);
    // The long text shrinks to size 9 and still needs the ellipsis.
    EXPECT_EQ(cut.size, 9);
    ASSERT_EQ(cut.lines.size(), 3u);
    const std::string ellipsis = Gbk(u8"…");
    for (const std::string& line : cut.lines) {
        EXPECT_LE(canvas.TextWidth(line, {}), 257);
        EXPECT_EQ(line.size() % 2, 0u); // whole two-byte characters only
    }
    // The first row is filled up to the 42-byte limit.
    EXPECT_EQ(cut.lines[0].size(), 42u);
    EXPECT_EQ(cut.lines[2].substr(cut.lines[2].size() - ellipsis.size()), ellipsis);
    EXPECT_EQ(cut.lines[2].size(), 42u); // 40 bytes of text and the ellipsis
}

} // namespace
