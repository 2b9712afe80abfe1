// The central tick's countdowns, the connect step, the link watch and leaving.
#include <gtest/gtest.h>

#include "engine/frames.h"
#include "link/hall_link.h"
#include "link/session.h"
#include "tests/link/link_fixture.h"

namespace {

// Google Test builds a new fixture for each test, so every test starts with its own client,
// virtual clock, socket and recording hall.
class CentralTickTest : public ::testing::Test, public LinkFixture {};

// The peer refuses the connection, so no byte is ever sent. The client asks the hall to post first
// and restores it later, turns off the link watch and keeps the program running.
TEST_F(CentralTickTest, RefusedConnectEndsTheWaitAndGoesBackToTheHall) {
    peer.accept = false;
    Connect();
    RunTicks(3);
    EXPECT_TRUE(peer.bytes.empty()); // no login frame
    EXPECT_EQ(socket.State(), TcpClosed);
    EXPECT_EQ(hall.calls.front(), "post 22");
    EXPECT_NE(std::find(hall.calls.begin(), hall.calls.end(), "restore"), hall.calls.end());
    EXPECT_FALSE(c().link.gates.linkWatchOn);
    EXPECT_EQ(program.ended, 0);
}

TEST_F(CentralTickTest, AConnectWaitEndsWhenTheConnectionIsAbandoned) {
    socket.answerConnects = false;
    ConnectDirect(c());
    // The reset comes from another handler while the tick waits.
    TimerId order = 0;
    // The timer disables itself before acting, so the reset happens once during the 20 ticks.
    // Removing it afterwards drops a lambda that holds references to the test's locals.
    order = loop.AddTimer(400, [&] {
        loop.SetTimerEnabled(order, false);
        ResetSession(c());
    });
    loop.SetTimerEnabled(order, true);
    RunTicks(20);
    loop.RemoveTimer(order);
    // Even though the reset came while the tick was waiting for the connection, the tick timer
    // ends up stopped, the pending flag cleared and no login sent.
    EXPECT_FALSE(loop.TimerEnabled(c().timerBong));
    EXPECT_FALSE(c().link.gates.connectPending);
    EXPECT_TRUE(peer.bytes.empty());
}

TEST_F(CentralTickTest, ANewConnectAbandonsTheWaitAndSendsOneLogin) {
    socket.answerConnects = false;
    ConnectDirect(c());
    TimerId order = 0;
    order = loop.AddTimer(400, [&] {
        loop.SetTimerEnabled(order, false);
        socket.answerConnects = true;
        ConnectDirect(c());
    });
    loop.SetTimerEnabled(order, true);
    RunTicks(20);
    loop.RemoveTimer(order);
    // Two connects but a single login frame show that the first wait was dropped, not answered
    // late once the second connect succeeded.
    EXPECT_EQ(socket.connects, 2);
    ASSERT_EQ(peer.Frames().size(), 1u);
    EXPECT_EQ(peer.Frames()[0].command(), CmdLogin);
    EXPECT_TRUE(loop.TimerEnabled(c().timerBong));
}

TEST_F(CentralTickTest, LostLinkOutsideAGameGoesBackToTheHall) {
    Connect();
    // Set to -1 here and expected back at 0 after the loss, together with the own seat id cleared
    // and the ready button latched.
    c().link.tablePrepared = -1;
    c().engine.link.playerSlots[0].seatId = "me";
    socket.PeerClose();
    RunTicks(4);
    EXPECT_EQ(socket.State(), TcpClosed);
    EXPECT_EQ(c().link.tablePrepared, 0);
    EXPECT_TRUE(c().engine.link.playerSlots[0].seatId.empty());
    EXPECT_EQ(c().engine.screen.buttonLatch[ButtonReady], -1);
    EXPECT_EQ(c().screen.mainWindow, WindowState::Minimised);
    EXPECT_EQ(hall.calls.back(), "restore");
    EXPECT_FALSE(c().link.gates.linkWatchOn);
}

TEST_F(CentralTickTest, LostLinkInAVerifiedGameStartsTheReconnection) {
    int loads = 0;
    c().loadReconnectWindow = [&](Client&) { ++loads; };
    Connect();
    // With both set to -1, a lost link loads the reconnect window exactly once. verified drops to
    // 0 while inGame stays -1, and the keep-alive timer runs.
    c().link.inGame = -1;
    c().link.verified = -1;
    socket.PeerReset();
    RunTicks(6);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(c().link.verified, 0);
    EXPECT_FALSE(c().link.gates.linkWatchOn);
    EXPECT_TRUE(loop.TimerEnabled(c().timerKeepAlive));
    EXPECT_EQ(c().link.inGame, -1);
}

TEST_F(CentralTickTest, LostLinkWithoutAHallEndsTheProgram) {
    Connect();
    // The same reset with no hall present ends the program instead of going back to it.
    hall.present = false;
    socket.PeerReset();
    RunTicks(4);
    EXPECT_EQ(program.ended, 1);
    EXPECT_TRUE(c().Ending());
}

TEST_F(CentralTickTest, LongSilenceInAGameGoesBackToTheHall) {
    Connect();
    c().link.inGame = -1;
    c().link.gates.receivePending = true;
    // Two ticks move the count from 4998 to 4999. Two more reach the limit, where the count resets
    // to 0, the game is left and the socket closed.
    c().link.silenceTicks = 4998;
    RunTicks(2);
    EXPECT_EQ(c().link.silenceTicks, 4999);
    RunTicks(2);
    EXPECT_EQ(c().link.silenceTicks, 0);
    EXPECT_EQ(c().link.inGame, 0);
    EXPECT_EQ(socket.State(), TcpClosed);
}

TEST_F(CentralTickTest, AutomaticReadyAfterTheCountdown) {
    Connect();
    c().engine.link.playerSlots[0].seat = 4;
    c().engine.screen.chosenPattern = 7;
    c().link.verified = -1;
    c().link.gates.patternCountdownOn = true;
    c().engine.scene.countdownDisplay[0] = 1;
    c().engine.link.readySecondsA = 1;
    c().engine.link.readySecondsB = 1;
    c().link.readyCountdownBase = clock.Now();
    // After 22 ticks the count shows 6 in green with the time sound. Twenty more end it, and the
    // ready state appears locally.
    c().link.countdownValue = 7;
    c().screen.numberVisible = true;
    RunTicks(22);
    EXPECT_EQ(c().link.countdownValue, 6);
    EXPECT_EQ(c().screen.numberCaption, "6");
    EXPECT_EQ(c().screen.numberColour, ColourGreen);
    EXPECT_EQ(sound.plays, (std::vector<RecordingSound::Play>{{"\\sound\\time.wav", 0}}));
    RunTicks(20);
    EXPECT_FALSE(c().screen.numberVisible);
    EXPECT_EQ(c().link.tablePrepared, -1);
    EXPECT_EQ(c().engine.screen.buttonLatch[ButtonReady], -1);
    EXPECT_FALSE(c().link.gates.patternCountdownOn);
    EXPECT_EQ(c().engine.scene.ownReadyBanner, 1);
    EXPECT_EQ(c().engine.scene.ownPatternNumber, 7);
    RunTicks(2);
    const auto frames = peer.Frames();
    // Frame 0 is the login. Frame 1 reports ready for seat 4 and carries the chosen pattern 7 as
    // its sub-kind.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].command(), CmdPlayerStatus);
    EXPECT_EQ(frames[1].seat(), 4);
    EXPECT_EQ(frames[1].value(), StatusReady);
    EXPECT_EQ(frames[1].subKind(), 7);
}

TEST_F(CentralTickTest, ReadyCountsStopAtMinusOne) {
    loop.SetTimerEnabled(c().timerBong, true);
    c().engine.link.readySecondsA = 1;
    c().engine.link.readySecondsB = 0;
    // After 100 ticks both counts sit at -1, one having started at 1 and the other at 0, so
    // neither goes lower.
    RunTicks(20 * 5);
    EXPECT_EQ(c().engine.link.readySecondsA, -1);
    EXPECT_EQ(c().engine.link.readySecondsB, -1);
}

TEST_F(CentralTickTest, ScoreBoardHidesFourSecondsAfterTheResult) {
    loop.SetTimerEnabled(c().timerBong, true);
    c().screen.score.visible = true;
    c().link.scoreShownAt = clock.Now();
    // Still shown after 79 ticks and hidden by 81, with scoreShownAt cleared to 0.
    RunTicks(79);
    EXPECT_TRUE(c().screen.score.visible);
    RunTicks(2);
    EXPECT_FALSE(c().screen.score.visible);
    EXPECT_EQ(c().link.scoreShownAt, 0u);
}

TEST_F(CentralTickTest, LeavingSendsOneLeaveFrameAndNothingQueued) {
    Connect();
    c().engine.link.playerSlots[0].seat = 2;
    WireFrame f;
    f[FrameAt::command] = CmdMoves;
    c().QueueFrame(f);
    SendLeaveFrame(c());
    ResetSession(c());
    const auto frames = peer.Frames();
    // The queued moves frame never goes out: only the login and the leave frame are sent. The
    // leave frame is empty apart from its command and seat, and ten further ticks add nothing.
    ASSERT_EQ(frames.size(), 2u);
    WireFrame leave;
    leave[FrameAt::command] = CmdPlayerStatus;
    leave[FrameAt::seat] = 2;
    EXPECT_EQ(frames[1].bytes, leave.bytes);
    EXPECT_EQ(peer.closes, 1);
    EXPECT_EQ(c().link.sendRing.Used(), 0);
    EXPECT_FALSE(loop.TimerEnabled(c().timerBong));
    RunTicks(10);
    EXPECT_EQ(peer.Frames().size(), 2u);
}

TEST_F(CentralTickTest, LeaveFrameNeedsThisConnectionsLogin) {
    // The in-test comment marks 0 as a proxy exchange. No leave frame goes out, and even after
    // switching to -1 with a frame queued and the tick running, nothing is sent on this connection
    // because it carried no login.
    c().link.frameMode = 0; // a proxy exchange
    socket.Connect("proxy", 1080);
    loop.PumpEvents();
    ASSERT_EQ(socket.State(), TcpConnected);
    SendLeaveFrame(c());
    EXPECT_TRUE(peer.bytes.empty());
    WireFrame f;
    f[FrameAt::command] = CmdMoves;
    c().QueueFrame(f);
    c().link.frameMode = -1;
    loop.SetTimerEnabled(c().timerBong, true);
    RunTicks(5);
    EXPECT_TRUE(peer.bytes.empty()); // no login on this connection yet
}

TEST_F(CentralTickTest, ResetSessionClearsTheTable) {
    c().link.playerInfo[1].nickname = "x";
    c().link.playerInfo[1].title = "t";
    c().screen.hero.Num = {"  1"};
    c().screen.talkLines = {"a"};
    c().screen.exitLoaded = true;
    c().link.seatedCount = 2;
    c().link.receiveRing.write = 10;
    ResetSession(c());
    EXPECT_TRUE(c().link.playerInfo[1].nickname.empty());
    // The reset clears the nickname but keeps the title, and it puts the ready button picture back
    // to "202".
    EXPECT_EQ(c().link.playerInfo[1].title, "t");
    EXPECT_TRUE(c().screen.hero.Num.empty());
    EXPECT_TRUE(c().screen.talkLines.empty());
    EXPECT_FALSE(c().screen.exitLoaded);
    EXPECT_EQ(c().link.seatedCount, 0);
    EXPECT_EQ(c().link.receiveRing.Used(), 0);
    EXPECT_EQ(c().screen.readyButtonPicture, "202");
}

} // namespace
