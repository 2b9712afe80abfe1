/*
 * Exercises the chat box on the play screen: typing, quick send with Ctrl+O and its 800 ms block,
 * Enter during a game, and the focus flags. Each test starts with the box clicked, so it holds
 * focus. Outcomes are read from the recording host and from the talk window's list, which serves
 * as the chat log.
 */
#include <gtest/gtest.h>

#include "platform/text.h"
#include "screen_fixture.h"

namespace {

// Ctrl with the letter O is the quick-send chord; 13 is Enter's key code.
constexpr int KeyO = 'O';
constexpr int KeyEnter = 13;

struct ChatFixture : ::testing::Test, ScreenFixture {
    ChatFixture() { ClickOn(*screen.main.chat); }
    UiListBox& Log() { return *screen.talk.text1; }
    void QuickSend(const std::string& text) {
        screen.main.chat->SetText(text);
        input.Key(KeyO, CtrlKey);
    }
};

TEST_F(ChatFixture, TypingEmptiesALogOfMoreThanAHundredLines) {
    // A log of exactly 100 lines survives a keystroke, while one of 101 is cleared to 0. Both
    // typed letters stay in the box, giving aa.
    for (int lines : {100, 101}) {
        Log().Clear();
        for (int i = 0; i < lines; ++i) {
            Log().AddItem("line");
        }
        input.Text("a");
        EXPECT_EQ(Log().ListCount(), lines == 100 ? 100 : 0) << lines;
    }
    EXPECT_EQ(screen.main.chat->Text(), "aa");
}

TEST_F(ChatFixture, QuickSendIsBlockedForEightHundredMilliseconds) {
    QuickSend("hi");
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.frames[0][FrameAt::command], CmdChat);
    EXPECT_EQ(host.frames[0][FrameAt::seat], 2);
    EXPECT_EQ(host.frames[0][FrameAt::subKind], 0);
    EXPECT_EQ(host.frames[0][FrameAt::value], 0);
    EXPECT_EQ(host.chatTexts[0], "Ann" + Gbk(u8"说道： ") + "hi");
    EXPECT_EQ(screen.main.chat->Text(), "");

    // The block runs from the accepted send. At 500 ms the attempt is refused and logged once. At
    // 900 ms, only 400 ms after the refusal, a send passes, so refusals do not restart the block.
    input.Wait(500);
    QuickSend("again");
    EXPECT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(screen.main.chat->Text(), ""); // kept: the refused text is lost
    ASSERT_EQ(Log().ListCount(), 1);
    EXPECT_EQ(Log().Item(0), Gbk(u8"（发送消息太快！）"));
    EXPECT_EQ(Log().TopIndex(), 0);
    QuickSend(""); // an empty box gives no line
    EXPECT_EQ(Log().ListCount(), 1);

    input.Wait(400); // 900 ms after the first
    QuickSend("third");
    EXPECT_EQ(host.frames.size(), 2u);
}

TEST_F(ChatFixture, ABlankBoxKeepsItsTextAndStillBlocks) {
    // A whitespace-only box sends nothing and keeps its text, yet it sets quickSendAllowed to 0.
    // Only after 900 ms in all does the flag return to -1 and timerChat stop.
    QuickSend("   ");
    EXPECT_TRUE(host.frames.empty());
    EXPECT_EQ(screen.main.chat->Text(), "   ");
    EXPECT_EQ(screen.state.quickSendAllowed, 0);
    input.Wait(100);
    QuickSend("now");
    EXPECT_TRUE(host.frames.empty());
    EXPECT_EQ(Log().ListCount(), 1);
    input.Wait(800);
    EXPECT_EQ(screen.state.quickSendAllowed, -1);
    EXPECT_FALSE(screen.main.timerChat->Enabled());
}

TEST_F(ChatFixture, SpectatorAndStandaloneModeDoNothing) {
    for (bool spectator : {true, false}) {
        host.spectator = spectator;
        // Both the spectator pass and the standalone pass leave the text and the flag untouched.
        host.standalone = !spectator;
        QuickSend("hi");
        EXPECT_TRUE(host.frames.empty());
        EXPECT_EQ(screen.main.chat->Text(), "hi");
        EXPECT_EQ(screen.state.quickSendAllowed, -1);
    }
}

TEST_F(ChatFixture, ALongLineGoesWholeToTheLinkWhichCutsIt) {
    // The link's QueueFrame keeps the first 100 characters; the box hands it all.
    QuickSend(std::string(120, 'x'));
    ASSERT_EQ(host.chatTexts.size(), 1u);
    // 3 is the length of Ann, so the sum shows that all 120 characters reached the host.
    EXPECT_EQ(host.chatTexts[0].size(), 3 + Gbk(u8"说道： ").size() + 120);
}

TEST_F(ChatFixture, FocusFlagsFollowTheBoxAndTheScene) {
    EXPECT_EQ(screen.state.chatHasFocus, 1);
    ClickOn(*screen.main.showPic);
    EXPECT_EQ(screen.state.chatHasFocus, 0);
    ClickOn(*screen.main.chat);
    EXPECT_EQ(screen.state.chatHasFocus, 1);
}

TEST_F(ChatFixture, OneEnterInAGameGivesOneFrame) {
    host.inGame = true;
    // Enter after typing must yield exactly one frame and leave the box empty.
    input.Text("gg");
    input.Key(KeyEnter);
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.chatTexts[0], "Ann" + Gbk(u8"说道： ") + "gg");
    EXPECT_EQ(screen.main.chat->Text(), "");
}

} // namespace
