// The login and reconnection replies, departures, the opponent's readiness,
// the server's notice and incoming chat.
#include "engine/frames.h"
#include "tests/link/login_fixture.h"

namespace {

// Tests the dispatcher's replies to login, reconnection, player status, departures, pattern
// changes, notices and chat through the login fixture. LoginReply, Status and Chat build frames
// that carry only the fields a test varies. Table tests create a fresh LoginClient per row because
// a refusal, departure or coin shortage ends or resets that client. Blocking pauses in the
// dispatcher are checked by how far the fixture clock advanced across a dispatch.
WireFrame LoginReply(std::uint8_t value, std::string base, std::string rest1, std::string rest2) {
    LoginReplyFrame r;
    r.value = value;
    r.autoHideLimit = 9;
    r.turnCountdownStart = 30;
    r.bannerBase = std::move(base);
    r.bannerRest1 = std::move(rest1);
    r.bannerRest2 = std::move(rest2);
    return BuildLoginReply(r);
}

// Writes the seat byte raw, so tests can put bits above the low nibble, as 0x11 does in the
// departure test.
WireFrame Status(std::uint8_t seatByte, std::uint8_t value) {
    WireFrame f;
    f[FrameAt::command] = CmdPlayerStatus;
    f[FrameAt::seat] = seatByte;
    f[FrameAt::value] = value;
    return f;
}

// Voice flag and phrase default to 0, so plain text lines trigger no voice playback.
WireFrame Chat(std::uint8_t seat, std::uint8_t target, const std::string& text,
               std::uint8_t voice = 0, std::uint8_t phrase = 0) {
    ChatFrame v;
    v.seat = seat;
    v.target = target;
    v.text = text;
    v.voiceFlag = voice;
    v.phrase = phrase;
    return BuildChat(v);
}

// An accepted login sets verified, clears awaitingVerification, starts the keep-alive timer, posts
// HallConnected, adds two talk lines and copies the reply's limits. A banner address is base plus
// rest and is shown only when it is a web address. Here the base is empty, so rest1 alone is the
// address, and the second address is rejected.
TEST_F(LoginTest, AcceptedLoginWelcomesAndShowsOnlyWebBanners) {
    c().launch.welcomeSite = "www.example.com";
    c().link.awaitingVerification = -1;
    Dispatch(LoginReply(LoginOk, "", "http://a.example/1", "javascript:x"));
    EXPECT_EQ(c().link.verified, -1);
    EXPECT_EQ(c().link.awaitingVerification, 0);
    EXPECT_TRUE(loop.TimerEnabled(c().timerKeepAlive));
    EXPECT_EQ(hall.posts, (std::vector<std::uint32_t>{HallConnected}));
    EXPECT_EQ(Ticker(0), G(u8"欢迎进入") + "www.example.com");
    EXPECT_EQ(Ticker(1), G(u8"提示：游戏开始前可点排列按扭更换排列"));
    EXPECT_EQ(c().screen.talkLines.size(), 2u);
    EXPECT_EQ(c().launch.autoHideLimit, 9);
    EXPECT_EQ(c().launch.turnCountdownStart, 30);
    // The tail alone makes the first address; the second is no web address.
    EXPECT_EQ(web.shown, (std::vector<std::pair<int, std::string>>{{1, "http://a.example/1"}}));

    web.shown.clear();
    // With bossKeyMark set, turnCountdownStart ends as 2 instead of the reply's 30. Base plus "x"
    // and base plus the empty rest both form web addresses, filling slots 1 and 2.
    c().launch.bossKeyMark = -1;
    Dispatch(LoginReply(LoginOk, "https://b.example/", "x", ""));
    EXPECT_EQ(c().launch.turnCountdownStart, 2);
    EXPECT_EQ(web.shown, (std::vector<std::pair<int, std::string>>{{1, "https://b.example/x"},
                                                                   {2, "https://b.example/"}}));
    EXPECT_FALSE(Ended());
}

// LoginStartFailed has its own ticker text, while 0 and 7 share the verification error text. Each
// refusal posts 22 to the hall, restores it, ends, shows no banner and leaves verified at 0.
TEST_F(LoginTest, RefusedLoginTellsTheHallAndEnds) {
    struct Case {
        std::uint8_t value;
        std::string text;
    } cases[] = {
        {LoginStartFailed, G(u8"启动游戏失败，请重新在大厅就座后进入游戏！")},
        {0, G(u8"验证错误，请重新在大厅就座后进入游戏！")},
        {7, G(u8"验证错误，请重新在大厅就座后进入游戏！")},
    };
    for (const Case& k : cases) {
        LoginClient t;
        t.Dispatch(LoginReply(k.value, "", "http://a/", ""));
        EXPECT_EQ(t.Ticker(0), k.text);
        EXPECT_EQ(t.hall.calls, (std::vector<std::string>{"post 22", "restore"}));
        EXPECT_TRUE(t.Ended());
        EXPECT_TRUE(t.web.shown.empty());
        EXPECT_EQ(t.c().link.verified, 0);
    }
}

// Reply 1 sets verified and reconnected even when no reconnection was started. Reply 0 shows a
// message box, restores the hall and ends.
TEST_F(LoginTest, ReconnectReply) {
    Dispatch(BuildReconnectReply(1)); // also when no reconnection runs
    EXPECT_EQ(c().link.verified, -1);
    EXPECT_EQ(c().link.reconnected, -1);
    EXPECT_EQ(Ticker(0), G(u8"正在重连服务器，请等待...！"));
    EXPECT_FALSE(Ended());

    Dispatch(BuildReconnectReply(0));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "重连服务器失败，退出后请重新入座！");
    EXPECT_EQ(hall.calls.back(), "restore");
    EXPECT_TRUE(Ended());
}

// When the own seat is in the low nibble, the status says the opponent left. That clears inGame,
// drops seatedCount to 1 and empties the opponent's caption, slot id and nickname. It also shows
// the hero, starts the countdown and opens the notice after a pause of at least 2000 ms.
TEST_F(LoginTest, OpponentLeavesByStatus) {
    SeatBoth();
    c().link.inGame = -1;
    c().screen.okVisible[1] = true;
    const std::uint32_t before = clock.Now();
    Dispatch(Status(0x11, 1)); // the own seat in the low bits: the opponent left
    EXPECT_EQ(c().link.inGame, 0);
    EXPECT_EQ(c().link.seatedCount, 1);
    EXPECT_FALSE(c().screen.okVisible[1]);
    EXPECT_EQ(c().engine.screen.nidCaption[1], "");
    EXPECT_EQ(c().engine.link.playerSlots[1].seatId, "");
    EXPECT_EQ(c().link.playerInfo[1].nickname, "");
    // rfind from position 0 returning 0 checks that the ticker starts with the opponent's name and
    // the departure text.
    EXPECT_EQ(Ticker(0).rfind("Bob" + G(u8"退出了游戏！ "), 0), 0u);
    EXPECT_TRUE(c().screen.hero.visible);
    EXPECT_EQ(c().engine.link.countdownStarted, 1);
    EXPECT_GE(clock.Now() - before, 2000u); // the blocking pause
    EXPECT_TRUE(c().screen.otherExitLoaded);
    EXPECT_EQ(c().launch.otherExitText, G(u8"玩家Bob退出了游戏！游戏结束！"));
    EXPECT_FALSE(Ended());
}

// Values 0 and 2, and seat byte 8 with value 1, leave the game running. A departure naming another
// seat (2) instead means this client was unseated. It ends without sending a leave frame, closes
// the socket and sets exit code 0.
TEST_F(LoginTest, StatusDeparturesThatChangeNothingOrEnd) {
    SeatBoth();
    c().link.inGame = -1;
    Dispatch(Status(8, 1)); // a nibble above 5
    Dispatch(Status(1, 0));
    Dispatch(Status(1, 2));
    EXPECT_EQ(c().link.inGame, -1);
    EXPECT_FALSE(Ended());

    // The connection is opened only now, so the unseated case can show that the socket closes and
    // no leave frame is added.
    Connect();
    const std::size_t sent = peer.Frames().size();
    Dispatch(Status(2, 1)); // another seat: this client was unseated
    EXPECT_TRUE(Ended());
    EXPECT_EQ(peer.Frames().size(), sent); // no leave frame
    EXPECT_EQ(socket.State(), TcpClosed);
    EXPECT_EQ(c().launch.exitCode, 0);
}

// A spectator ends on any player's departure status, and also on a PlayerGone for any id.
TEST_F(LoginTest, SpectatorEndsWhenAPlayerLeaves) {
    SeatBoth();
    c().link.spectator = -1;
    Dispatch(Status(1, 1));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "有用户退出，旁观结束！");
    EXPECT_TRUE(Ended());

    LoginClient gone;
    gone.c().link.spectator = -1;
    gone.Dispatch(BuildPlayerGone("someone"));
    EXPECT_TRUE(gone.Ended());
}

// Value 7 reports a coin shortage; seat bytes 13, 12 and 14 choose which players the notice names.
// With a hall present, the game stops, the socket closes, the window is minimised, the hall is
// restored and the session resets without ending.
TEST_F(LoginTest, CoinShortageNamesWhoIsShort) {
    struct Case {
        std::uint8_t seatByte;
        std::string notice;
    } cases[] = {
        {13, G(u8"Bob的金币不够，退出游戏！游戏结束！")},
        {12, G(u8"Bob以及您的金币不够，退出游戏！游戏结束！")},
        {14, G(u8"您的金币不够，退出游戏！游戏结束！")},
    };
    for (const Case& k : cases) {
        LoginClient t;
        t.SeatBoth(1, 2);
        t.Connect();
        t.c().screen.mainWindow = WindowState::Normal;
        t.c().link.inGame = -1;
        t.Dispatch(Status(k.seatByte, 7));
        EXPECT_EQ(t.c().launch.otherExitText, k.notice) << int(k.seatByte);
        EXPECT_EQ(t.c().link.inGame, 0);
        EXPECT_EQ(t.socket.State(), TcpClosed);
        EXPECT_EQ(t.c().screen.mainWindow, WindowState::Minimised);
        EXPECT_EQ(t.hall.calls.back(), "restore");
        EXPECT_EQ(t.c().link.seatedCount, 0); // the session is reset
        EXPECT_FALSE(t.Ended());
    }
}

TEST_F(LoginTest, CoinShortageTickerBeforeTheReset) {
    // Without a hall the program ends before the session reset empties the ticker.
    struct Case {
        std::uint8_t seatByte;
        std::string ticker;
        std::string opponentId;
    } cases[] = {
        {13, G(u8"玩家Bob金币不够，退出游戏！"), ""},
        {12, G(u8"玩家Bob，meid金币不够，退出游戏！"), ""},
        {14, G(u8"玩家，meid金币不够，退出游戏！"), "bobid"},
    };
    for (const Case& k : cases) {
        LoginClient t;
        t.SeatBoth(1, 2);
        t.hall.present = false;
        t.Dispatch(Status(k.seatByte, 7));
        EXPECT_EQ(t.Ticker(0), k.ticker) << int(k.seatByte);
        // In these rows the opponent's seat id is cleared for seat bytes 13 and 12 but kept for
        // 14, which names only this client as short.
        EXPECT_EQ(t.c().engine.link.playerSlots[1].seatId, k.opponentId);
        EXPECT_TRUE(t.Ended());
    }
}

// PlayerGone for the opponent's id lowers avatarCount, records seat 2 in otherLeftSeat and sets
// both pattern flags to 2. It also clears the opponent's ready banner and id and drops seatedCount
// to 1.
TEST_F(LoginTest, PlayerGone) {
    SeatBoth();
    auto& scene = c().engine.scene;
    scene.avatarCount = 2;
    scene.faceOrder = {5, 7, 2, 1}; // the opponent (seat 2) arrived first
    scene.otherReadyBanner = 1;
    Dispatch(BuildPlayerGone("bobid"));
    EXPECT_EQ(scene.avatarCount, 1);
    // The expected array pins the exact reordering of faces after the opponent's entry is removed,
    // with 100 in the last place.
    EXPECT_EQ(scene.faceOrder, (std::array<std::uint8_t, 4>{7, 5, 1, 100}));
    EXPECT_EQ(c().engine.link.otherLeftSeat, 2);
    EXPECT_EQ(scene.otherPatternSet, 2);
    EXPECT_EQ(scene.ownPatternSet, 2);
    EXPECT_EQ(scene.otherReadyBanner, 0);
    EXPECT_EQ(c().link.seatedCount, 1);
    EXPECT_EQ(Ticker(0).rfind("Bob" + G(u8"退出了游戏 "), 0), 0u);
    EXPECT_EQ(c().engine.link.playerSlots[1].seatId, "");
    EXPECT_EQ(c().engine.link.playerSlots[1].seat, 2); // the seat stays recorded

    // Again with nobody there: avatarCount stays 0, nothing else moves.
    scene.avatarCount = 0;
    Dispatch(BuildPlayerGone("bobid"));
    EXPECT_EQ(scene.avatarCount, 0);
    EXPECT_FALSE(Ended());

    // PlayerGone naming this client's own id ends the program.
    Dispatch(BuildPlayerGone("meid"));
    EXPECT_TRUE(Ended());
}

// With both slot ids cleared, an empty id matches no player: avatarCount stays 2 and the client
// keeps running.
TEST_F(LoginTest, PlayerGoneWithAnEmptyIdAfterATableReset) {
    SeatBoth();
    c().engine.link.playerSlots[0].seatId.clear();
    c().engine.link.playerSlots[1].seatId.clear();
    c().engine.scene.avatarCount = 2;
    Dispatch(BuildPlayerGone(""));
    EXPECT_FALSE(Ended());
    EXPECT_EQ(c().engine.scene.avatarCount, 2);
}

// A pattern change from the opponent's id sets the other pattern to 5, loads picture 12 into slot
// 1 and raises the ready banner. tablePrepared stays 0 because the ready mark is hidden.
TEST_F(LoginTest, PatternChangedMarksTheOpponentReady) {
    SeatBoth();
    Dispatch(BuildPatternChanged({5, "bobid"}));
    auto& scene = c().engine.scene;
    EXPECT_EQ(scene.otherPatternSet, 1);
    EXPECT_EQ(scene.otherPatternNumber, 5);
    EXPECT_EQ(this->scene.loads, (std::vector<RecordingScene::Load>{{1, 12}}));
    EXPECT_EQ(scene.otherReadyBanner, 1);
    EXPECT_EQ(scene.countdownDisplay[1], 2);
    EXPECT_EQ(scene.ownResultShown, 2);
    EXPECT_EQ(c().link.tablePrepared, 0);

    // With the ready mark showing the table is prepared, even in a game.
    c().screen.okVisible[1] = true;
    c().link.inGame = -1;
    Dispatch(BuildPatternChanged({0, "stranger"}));
    EXPECT_EQ(c().link.tablePrepared, -1);
    EXPECT_EQ(c().link.inGame, 0);
    EXPECT_EQ(this->scene.loads.size(), 1u);
}

// A notice stops the game, shows the hero and keeps the notice text as the exit text after at
// least 3000 ms of waits. Then the table reset sets tableRedraw to 1 and clears the opponent's id.
TEST_F(LoginTest, NoticeEndsTheGameAfterTheWaits) {
    SeatBoth();
    c().link.inGame = -1;
    c().engine.scene.tableRedraw = 2;
    const std::uint32_t before = clock.Now();
    Dispatch(BuildNotice(G(u8"服务器维护")));
    EXPECT_EQ(c().link.inGame, 0);
    EXPECT_TRUE(c().screen.hero.visible);
    EXPECT_EQ(c().launch.otherExitText, G(u8"服务器维护"));
    EXPECT_GE(clock.Now() - before, 3000u);
    EXPECT_EQ(c().engine.scene.tableRedraw, 1); // the table reset ran
    EXPECT_TRUE(c().engine.link.playerSlots[1].seatId.empty());
}

// A system text (seat 0, target 0) goes into the talk log, and the ticker shows only its first 45
// characters. Whispers are phrased from the reader's side, in both directions.
TEST_F(LoginTest, ChatLinesInTheLogAndTheTicker) {
    SeatBoth();
    const std::string says = G(u8"说道： ");
    std::string hundred(100, 'x');
    Dispatch(Chat(0, 0, hundred)); // a system text
    EXPECT_EQ(c().screen.talkLines.size(), 3u);
    EXPECT_EQ(Ticker(0), std::string(45, 'x'));

    Dispatch(Chat(2, 1, "hi")); // the opponent whispers to me
    EXPECT_EQ(c().screen.talkLines.back(), "Bob" + G(u8"对你") + says + "hi");
    EXPECT_EQ(Ticker(1), "Bob" + G(u8"对你") + says + "hi");
    Dispatch(Chat(1, 2, "yo")); // my whisper comes back
    EXPECT_EQ(c().screen.talkLines.back(), G(u8"你对") + "Bob" + says + "yo");
    EXPECT_EQ(Ticker(0), "Bob" + G(u8"对你") + says + "hi"); // shifted up

    // A blocked word is cut from the opponent's line, leaving the rest. The voice flag is 0, so
    // nothing plays.
    Dispatch(Chat(2, 0, "Bob" + says + "fuck me"));
    EXPECT_EQ(c().screen.talkLines.back(), "Bob" + says + " me");
    EXPECT_TRUE(voice.played.empty());
}

TEST_F(LoginTest, OnlyTheOpponentsVoicePhrasePlays) {
    SeatBoth();
    PlayerInfo& bob = c().link.playerInfo[1];
    bob.voiceBase = "27";
    bob.voiceSet = "20";
    bob.sex = 1;
    bob.voiceSex = 3;
    // Copying the opponent's voice fields to the own player shows that the own line stays silent
    // because of its seat, not its fields.
    c().link.playerInfo[0] = bob;
    c().link.playerInfo[0].nickname = "me";
    Dispatch(Chat(2, 0, "Bob", 1, 4));
    Dispatch(Chat(1, 0, "me", 1, 4));
    // The file name is built from the opponent's voice fields and phrase 4, as the expected path
    // shows.
    EXPECT_EQ(voice.played, (std::vector<std::string>{"\\sound\\v272013a4.wav"}));
    // A voice set containing path characters plays nothing, so the played count stays at 1.
    bob.voiceSet = "../x";
    Dispatch(Chat(2, 0, "Bob", 1, 4));
    EXPECT_EQ(voice.played.size(), 1u);
}

} // namespace
