// Golden screenshots of the play screen's window (the toolkit's layer with
// the default pictures; the scene's own surface is not under it), compared
// exactly. After a deliberate change regenerate them with
//   QVRN_UPDATE_GOLDENS=1 ctest --test-dir <build> -R ScreenGolden
// and review the PNGs under tests/screen/golden before committing them.
#include <gtest/gtest.h>

#include "platform/text.h"
#include "tests/screen/screen_shot.h"
#include "tests/support/golden.h"

namespace {

TEST(ScreenGolden, IdleScreenAtBothScalesAndTheSkinnedWindow) {
    const struct {
        int w, h, windowW, windowH;
        const char* name;
    } cases[] = {{1024, 768, 1024, 768, "idle_1024"},
                 {800, 600, 800, 600, "idle_800"},
                 {1280, 1024, 1040, 796, "skinned_1280"}};
    for (const auto& c : cases) {
        ScreenShotRig rig(c.w, c.h);
        EXPECT_EQ(rig.ui.WindowWidth(), c.windowW);
        EXPECT_EQ(rig.ui.WindowHeight(), c.windowH);
        EXPECT_TRUE(MatchesGolden(rig.Shot(), "screen", c.name));
    }
}

TEST(ScreenGolden, HoveredButton) {
    ScreenShotRig rig(1024, 768);
    auto [x, y] = rig.Centre(*rig.screen.main.anNiu[ButtonSettings]);
    rig.input.Move(x, y).Move(x + 1, y);
    EXPECT_TRUE(MatchesGolden(rig.Shot(), "screen", "hover_settings"));
}

TEST(ScreenGolden, ChatLogWithLines) {
    ScreenShotRig rig(1024, 768);
    for (const char8_t* line :
         {u8"玩家甲：你好！", u8"对手乙：准备好了吗？", u8"系统：游戏即将开始"})
        ShowChatLine(rig.screen, Gbk(line));
    auto [x, y] = rig.Centre(*rig.screen.main.lbchat);
    rig.input.Click(x, y);
    ASSERT_TRUE(rig.screen.talk.Visible());
    EXPECT_TRUE(MatchesGolden(rig.Shot(), "screen", "chat_log"));
}

TEST(ScreenGolden, ExitBoxInAGame) {
    ScreenShotRig rig(1024, 768);
    rig.host.inGame = true;
    AnNiu_Click(rig.screen, ButtonExit);
    ASSERT_TRUE(rig.screen.frmExit.Visible());
    EXPECT_TRUE(MatchesGolden(rig.Shot(), "screen", "exit_box_in_game"));
}

} // namespace
