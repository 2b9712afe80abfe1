/*
 * Drives the play screen's button bar through a fixture that joins the gtest base with
 * ScreenFixture. Each test checks what reaches the recording host: queued frames, chat texts,
 * sounds, host calls and ticker lines. Send, Ready, Pattern, Exit, the score and web windows and
 * the hover pictures are exercised by setting host flags such as inGame or standalone before a
 * click, then asserting the frames and form state that result. Time moves only through input.Wait,
 * so the rate tests depend on the exact order of waits and clicks.
 */
#include <gtest/gtest.h>

#include "platform/text.h"
#include "screen_fixture.h"

namespace {

struct BarFixture : ::testing::Test, ScreenFixture {
    // Fills the chat box first, because the Send button reads its text; the click goes through
    // AnNiu_Click rather than a mouse event.
    void Send(const std::string& text) {
        screen.main.chat->SetText(text);
        AnNiu_Click(screen, ButtonSend);
    }
};

TEST_F(BarFixture, SendRateIsMeasuredAgainstThePreviousAttempt) {
    struct Step {
        std::uint32_t waitMs;
        bool sent;
    };
    // 999 ms refused, then 1000 ms after the refused one sent, then 600 ms refused.
    const Step steps[] = {{0, true}, {999, false}, {1000, true}, {600, false}, {1000, true}};
    // Running count of the frames the host should hold. The waits add up to attempts at 0, 999,
    // 1999, 2599 and 3599 ms, of which 0, 1999 and 3599 send, giving 3.
    std::size_t frames = 0;
    for (const auto& st : steps) {
        input.Wait(st.waitMs);
        Send("hi");
        frames += st.sent ? 1 : 0;
        EXPECT_EQ(host.frames.size(), frames) << st.waitMs;
        // The box is emptied whether or not the text was sent, so each step refills it through
        // Send.
        EXPECT_EQ(screen.main.chat->Text(), "");
        if (!st.sent) {
            // Only refusals are checked against the ticker; index 1 is the second ticker line,
            // where the refusal message is expected.
            EXPECT_EQ(TickerLines()[1], Gbk(u8"发送消息太快，请稍后再发!"));
        }
    }
    // The chat frame carries seat 2 and subKind 0, and the spoken text travels separately in
    // chatTexts, prefixed with Ann.
    const WireFrame& f = host.frames[0];
    EXPECT_EQ(f[FrameAt::command], CmdChat);
    EXPECT_EQ(f[FrameAt::seat], 2);
    EXPECT_EQ(f[FrameAt::subKind], 0);
    EXPECT_EQ(host.chatTexts[0], "Ann" + Gbk(u8"说道： ") + "hi");
    EXPECT_TRUE(screen.talk.text1->Items().empty()); // nothing goes to the log
}

TEST_F(BarFixture, FirstAttemptPassesWithTheClockNearZero) {
    // 0u - Now() + 20 is unsigned arithmetic, so the advance wraps the counter round to exactly
    // 20. With Now() at 5000 on a 32-bit counter it advances by 4294962316. The first send must
    // still pass, even though 20 ms is far less than the spacing the previous test enforces.
    clock.Advance(0u - clock.Now() + 20); // the counter has wrapped to 20 ms
    Send("a");
    EXPECT_EQ(host.frames.size(), 1u);
}

TEST_F(BarFixture, BlankLineIsDroppedSilently) {
    Send("   ");
    EXPECT_TRUE(host.frames.empty());
    EXPECT_TRUE(host.sounds.empty());
    EXPECT_EQ(screen.main.chat->Text(), "");
    // Both ticker lines stay empty, so a blank line produces no refusal message.
    EXPECT_EQ(TickerLines(), (std::vector<std::string>{"", ""}));
    Send("x"); // the blank line was no attempt
    EXPECT_EQ(host.frames.size(), 1u);
}

TEST_F(BarFixture, ReadyLatchesAndSendsThePattern) {
    // tablePrepared is cleared and a cell occupied so the test can see that Ready prepares the
    // table, wiping the board, before sending. The chosen pattern 5 must come back as the frame's
    // subKind.
    host.tablePrepared = false;
    engine.ownBoard.Cell(12, 1).occupied = 1;
    screen.engine.screen.chosenPattern = 5;
    ClickOn(*screen.main.anNiu[ButtonReady]);
    ASSERT_EQ(host.frames.size(), 1u);
    WireFrame expect;
    expect[FrameAt::command] = CmdPlayerStatus;
    expect[FrameAt::seat] = 2;
    expect[FrameAt::value] = StatusReady;
    expect[FrameAt::subKind] = 5;
    EXPECT_EQ(host.frames[0].bytes, expect.bytes);
    // After a ready, buttonLatch and patternChoiceLocked both hold -1, the button shows picture
    // 203 and the first ok image appears.
    EXPECT_EQ(screen.engine.screen.buttonLatch[ButtonReady], -1);
    EXPECT_EQ(engine.screen.patternChoiceLocked, -1);
    EXPECT_EQ(engine.scene.ownReadyBanner, 1);
    EXPECT_EQ(engine.ownBoard, Board{}); // the table was prepared first
    EXPECT_TRUE(host.tablePrepared);
    EXPECT_TRUE(screen.main.ok[0]->Visible());
    EXPECT_EQ(RecordingHost::NumberOf(screen.main.anNiu[ButtonReady]->Picture()), 203);
    EXPECT_EQ(host.sounds.back(), "sound/pressbotton.wav 0");

    host.sounds.clear();
    // The 600 ms wait keeps the second click from counting as a double-click with the first.
    input.Wait(600);
    AnNiu_Click(screen, ButtonReady); // latched: only the click
    EXPECT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.sounds.size(), 1u);
}

TEST_F(BarFixture, ReadyDuringAGameSendsNothing) {
    // In a game, Ready still sets the latch but queues no frame.
    host.inGame = true;
    AnNiu_Click(screen, ButtonReady);
    EXPECT_TRUE(host.frames.empty());
    EXPECT_EQ(screen.engine.screen.buttonLatch[ButtonReady], -1);
}

TEST_F(BarFixture, PatternButtonInAGameOnlyClicksAndSays) {
    // With patternChoiceLocked at -1 during a game, the chooser stays hidden and only the click
    // sound and a line-0 ticker message result. Clearing both lets the same button open paiLie.
    host.inGame = true;
    engine.screen.patternChoiceLocked = -1;
    AnNiu_Click(screen, ButtonPattern);
    EXPECT_FALSE(paiLie.Visible());
    EXPECT_EQ(host.sounds.size(), 1u);
    EXPECT_EQ(TickerLines()[0], Gbk(u8"游戏激战中不能更换排列，请在游戏开始前更换!"));
    host.inGame = false;
    engine.screen.patternChoiceLocked = 0;
    AnNiu_Click(screen, ButtonPattern);
    EXPECT_TRUE(paiLie.Visible());
}

TEST_F(BarFixture, ExitTogglesTheBoxSilently) {
    // The first click shows frmExit in the topmost band and the second hides it, with no sound
    // either time.
    AnNiu_Click(screen, ButtonExit);
    EXPECT_TRUE(screen.frmExit.Visible());
    EXPECT_EQ(screen.frmExit.Band(), UiBand::Topmost);
    EXPECT_TRUE(host.sounds.empty());
    AnNiu_Click(screen, ButtonExit);
    EXPECT_FALSE(screen.frmExit.Visible());
    EXPECT_TRUE(host.sounds.empty());
}

TEST_F(BarFixture, ExitBoxButtonsUnloadTheirOwnForm) {
    // Cancel unloads the box rather than only hiding it; OK also calls LeaveTable on the host.
    AnNiu_Click(screen, ButtonExit);
    ClickOn(*screen.frmExit.imgCancel);
    EXPECT_FALSE(screen.frmExit.Loaded());
    AnNiu_Click(screen, ButtonExit);
    ClickOn(*screen.frmExit.imgOk);
    EXPECT_EQ(host.calls.back(), "LeaveTable");
    EXPECT_FALSE(screen.frmExit.Loaded());
}

TEST_F(BarFixture, StandaloneModeButtons) {
    // In standalone mode, Send, Ready, the two boards and Settings queue nothing, play nothing and
    // open no score window. Exit calls EndProgram instead of showing the box.
    host.standalone = true;
    for (int b : {ButtonSend, ButtonReady, ButtonScoreBoard, ButtonHeroBoard, ButtonSettings}) {
        screen.main.chat->SetText("x");
        AnNiu_Click(screen, b);
    }
    EXPECT_TRUE(host.frames.empty());
    EXPECT_TRUE(host.sounds.empty());
    EXPECT_FALSE(score.Visible());
    AnNiu_Click(screen, ButtonExit);
    EXPECT_EQ(host.calls.back(), "EndProgram");
    EXPECT_FALSE(screen.frmExit.Visible());
}

TEST_F(BarFixture, BoardsAndWebWindow) {
    AnNiu_Click(screen, ButtonScoreBoard);
    EXPECT_TRUE(score.Visible());
    EXPECT_EQ(host.calls.back(), "LoadResultSheet 3");
    // Centred, 700 twips below the centre at the large layout.
    EXPECT_DOUBLE_EQ(score.Top(), (768 * 15 - 350 * 15) / 2.0 + 700);
    EXPECT_FALSE(web.Loaded()); // hiding the web window before it exists does nothing
    AnNiu_Click(screen, ButtonScoreBoard);
    EXPECT_FALSE(score.Visible());
    // The web button toggles as well, but its second click unloads the window rather than only
    // hiding it.
    AnNiu_Click(screen, ButtonWebPage);
    EXPECT_TRUE(web.Visible());
    AnNiu_Click(screen, ButtonWebPage);
    EXPECT_FALSE(web.Loaded());
    AnNiu_Click(screen, 12); // outside the bar
    // A negative index, like 12, must be ignored with no effect.
    AnNiu_Click(screen, -1);
}

TEST_F(BarFixture, HoverPicturesAndSound) {
    auto [x, y] = Centre(*screen.main.anNiu[ButtonSettings]);
    // The second move, one pixel on, stays over the button. Only one hover sound plays across both
    // moves, and the picture becomes 205.
    input.Move(x, y).Move(x + 1, y);
    EXPECT_EQ(RecordingHost::NumberOf(screen.main.anNiu[ButtonSettings]->Picture()), 205);
    EXPECT_EQ(host.sounds, (std::vector<std::string>{"sound/slipbotton.wav 0"}));
    input.Down(x, y).Up(x, y); // up picture at mouse-up
    EXPECT_EQ(RecordingHost::NumberOf(screen.main.anNiu[ButtonSettings]->Picture()), 204);
}

} // namespace
