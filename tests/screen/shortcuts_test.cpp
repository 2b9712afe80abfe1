/*
 * Tests the play screen's keyboard shortcuts and chat log button on ScreenFixture. Esc toggles the
 * exit box, Alt with C opens the chat log, F5 presses Ready and 112 is the boss key. Also covered
 * are where the chat log is placed and how the two-line system ticker scrolls. The keys act on the
 * scene picture, so `SceneFocus` moves focus there before keys are sent.
 */
#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace {

struct KeysFixture : ::testing::Test, ScreenFixture {
    void SceneFocus() { screen.main.SetFocus(screen.main.showPic); }
};

TEST_F(KeysFixture, EscTogglesTheExitBoxWithTheWarningOnlyForAPlayerInAGame) {
    struct Case {
        bool inGame, spectator, warning;
    };
    // The in-game warning label appears only for a player who is in a game and is not a spectator.
    // `Show` on the main window between presses returns keyboard input to it.
    for (const Case& c :
         {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
        host.inGame = c.inGame;
        host.spectator = c.spectator;
        SceneFocus();
        input.Key(27);
        ASSERT_TRUE(screen.frmExit.Visible());
        EXPECT_EQ(screen.frmExit.label2->Visible(), c.warning);
        EXPECT_EQ(screen.frmExit.Band(), UiBand::Normal); // Esc does not make it topmost
        screen.main.Show();                               // back to the main window's keys
        input.Key(27);
        EXPECT_FALSE(screen.frmExit.Visible());
    }
    // Standalone mode changes nothing here: the box simply opens again.
    host.standalone = true;
    input.Key(27);
    EXPECT_TRUE(screen.frmExit.Visible()); // Esc never ends the program
}

TEST_F(KeysFixture, AltAndCOpenTheChatLogWithNoOtherKeyBetween) {
    struct Case {
        std::vector<int> keys;
        bool opens;
    };
    // Alt and C open the log in either order, and Esc or a second Alt between them does not stop
    // it. Pressing 112 or X between them does stop it.
    const Case cases[] = {
        {{18, 67}, true},       {{67, 18}, true},      {{18, 27, 67}, true},
        {{18, 112, 67}, false}, {{18, 88, 67}, false}, {{18, 18, 67}, true},
    };
    for (const auto& c : cases) {
        screen.talk.Hide();
        screen.state.chatAltCFlags = {0, 0};
        ui.Restore();
        for (int k : c.keys) {
            SceneFocus();
            screen.main.Show();
            // An Esc in a sequence can open the exit box, so it is hidden to keep the next key on
            // the main window.
            if (k == 27 && screen.frmExit.Visible()) {
                screen.frmExit.Hide();
            }
            input.Key(k);
            screen.frmExit.Hide();
        }
        EXPECT_EQ(screen.talk.Visible(), c.opens) << c.keys.size() << " " << c.keys[1];
    }
    // Placed from the main window's size, without the 850 of the button.
    EXPECT_DOUBLE_EQ(screen.talk.Left(), 1024 * 15 * 0.102);
    EXPECT_DOUBLE_EQ(screen.talk.Top(), 768 * 15 * 0.66);
}

// The first F5 latches Ready at -1 and queues one frame. While latched, another F5 sends nothing,
// and so does F5 with focus on `pic1` even after the latch is cleared.
TEST_F(KeysFixture, F5OnTheScenePressesReady) {
    SceneFocus();
    input.Key(116);
    EXPECT_EQ(screen.engine.screen.buttonLatch[ButtonReady], -1);
    EXPECT_EQ(host.frames.size(), 1u);
    input.Key(116); // latched: only the click
    EXPECT_EQ(host.frames.size(), 1u);
    screen.main.SetFocus(screen.main.pic1);
    screen.engine.screen.buttonLatch[ButtonReady] = 0;
    input.Key(116); // not on Pic1
    EXPECT_EQ(host.frames.size(), 1u);
}

TEST_F(KeysFixture, BossKeyTakesTheWindowsOffAndMinimises) {
    struct Case {
        bool chatBox;
        bool exitLoaded; // after the key
    };
    // Each pass hides every window, marks the boss key at -1, minimises and ends with
    // `MinimizeHallWindow`. The exit box stays loaded only when focus was in the chat box.
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        ui.Restore();
        screen.state.bossKeyActive = 0;
        screen.talk.Show();
        score.Show();
        hero.Show();
        screen.frmExit.Show();
        screen.main.Show();
        screen.main.SetFocus(c.chatBox ? static_cast<UiControl*>(screen.main.chat)
                                       : screen.main.showPic);
        host.calls.clear();
        input.Key(112);
        EXPECT_EQ(screen.state.bossKeyActive, -1);
        EXPECT_EQ(ui.WindowState(), UiWindowState::Minimised);
        EXPECT_FALSE(screen.talk.Visible());
        EXPECT_FALSE(score.Visible());
        EXPECT_FALSE(hero.Visible());
        EXPECT_FALSE(screen.frmExit.Visible());
        EXPECT_EQ(screen.frmExit.Loaded(), c.exitLoaded);
        EXPECT_EQ(host.calls.back(), "MinimizeHallWindow");
    }
    // Restoring runs the resize handler, which clears the mark.
    ui.Restore();
    EXPECT_EQ(screen.state.bossKeyActive, 0);
}

TEST_F(KeysFixture, BossKeyHidesAWindowThatDidNotMinimise) {
    struct StuckPort : UiWindowPort {
        std::vector<std::string> calls;
        void Minimise() override { calls.push_back("Minimise"); }
        void Restore() override { calls.push_back("Restore"); }
        void Hide() override { calls.push_back("Hide"); }
        // This port never reports a minimised window.
        bool IsMinimised() const override { return false; } // no window manager
        void SetTextInput(bool, const UiRect&) override {}
        void SetPointer(UiPointer) override {}
    } port;
    ui.SetWindowPort(&port);
    SceneFocus();
    input.Key(112);
    // Only `Minimise` is called within 499 ms. The hide falls between 499 and 501 ms after the key
    // and leaves the window state Hidden.
    input.Wait(499);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"Minimise"}));
    input.Wait(2);
    EXPECT_EQ(port.calls.back(), "Hide");
    EXPECT_EQ(ui.WindowState(), UiWindowState::Hidden);
    ui.SetWindowPort(nullptr);
}

TEST_F(KeysFixture, ChatLogButtonTogglesAndKeepsItsLines) {
    ShowSystemLine(screen, "one");
    ClickOn(*screen.main.lbchat);
    EXPECT_TRUE(screen.talk.Visible());
    EXPECT_EQ(screen.talk.Band(), UiBand::Topmost);
    // The button places the log 850 to the right of the Alt+C position and makes it topmost.
    // Closing it keeps its lines.
    EXPECT_DOUBLE_EQ(screen.talk.Left(), 1024 * 15 * 0.102 + 850);
    EXPECT_DOUBLE_EQ(screen.talk.Top(), 768 * 15 * 0.66);
    input.Wait(600);
    ClickOn(*screen.main.lbchat);
    EXPECT_FALSE(screen.talk.Visible());
    EXPECT_EQ(screen.talk.text1->Items(), std::vector<std::string>{"one"});
    input.Wait(600);
    ClickOn(*screen.main.lbchat);
    input.Down(500, 300).Up(500, 300); // a press in the scene closes it
    EXPECT_FALSE(screen.talk.Visible());
}

TEST_F(KeysFixture, AltXCInTheLogDoesNotCloseItAltCDoes) {
    ClickOn(*screen.main.lbchat);
    ClickOn(*screen.talk.text1);
    // Alt, X, C with focus in the log leaves it open; C then Alt closes it.
    input.Key(18).Key(88).Key(67);
    EXPECT_TRUE(screen.talk.Visible());
    input.Key(67).Key(18);
    EXPECT_FALSE(screen.talk.Visible());
}

TEST(ChatLogPlace, SmallLayoutOnAnEightHundredScreen) {
    ScreenFixture f(800, 600);
    f.ClickOn(*f.screen.main.lbchat);
    // The exact position the button gives the log in the 800x600 layout.
    EXPECT_DOUBLE_EQ(f.screen.talk.Top(), 5310);
    EXPECT_DOUBLE_EQ(f.screen.talk.Left(), 874);
}

TEST_F(KeysFixture, SystemLinesFillTheTickerThenScroll) {
    ShowSystemLine(screen, "a");
    // The ticker shows two lines, and a third line scrolls the first one out.
    EXPECT_EQ(TickerLines(), (std::vector<std::string>{"a", ""}));
    ShowSystemLine(screen, "b");
    EXPECT_EQ(TickerLines(), (std::vector<std::string>{"a", "b"}));
    ShowSystemLine(screen, "c");
    EXPECT_EQ(TickerLines(), (std::vector<std::string>{"b", "c"}));
    std::string longLine(50, 'x');
    ShowChatLine(screen, longLine);
    // A 50-character chat line is cut to 45 characters in the ticker. In the log it is split into
    // 44 and 6, after the three system lines a, b and c, giving five items.
    EXPECT_EQ(TickerLines()[1], std::string(45, 'x'));
    const auto& log = screen.talk.text1->Items();
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(log[3], std::string(44, 'x'));
    EXPECT_EQ(log[4], std::string(6, 'x'));
}

} // namespace
