// The hall's orders through the main window's procedure, and leaving the
// table through the exit question and the notice window.
#include "engine/frames.h"
#include "link/leaving.h"
#include "link/startup.h"
#include "tests/link/login_fixture.h"

namespace {

// Tests HallWindowProc's handling of hall orders and the exit question and notice window used to
// leave a table. Order wraps a bare code into a BusMessage; LeaveFrames counts the PlayerStatus
// leave frames the peer received. Answers to the hall, leave frames and socket closes often happen
// only after RunTicks, so tests tick before checking them. Several tables use a fresh LoginClient
// per row so that connection state and posts do not carry over between rows.
std::int32_t Order(Client& c, std::uint32_t code) {
    return HallWindowProc(c, {code, 0, 0, 0});
}

std::size_t LeaveFrames(const FramePeer& peer) {
    std::size_t n = 0;
    for (const WireFrame& f : peer.Frames()) {
        n += f.command() == CmdPlayerStatus && f.value() == StatusLeave ? 1 : 0;
    }
    return n;
}

// The in-game question is answered with HallIdle when no game runs and with HallInGame once inGame
// is set, posting one answer per order.
TEST_F(LoginTest, InGameQuestionIsAnswered) {
    Order(c(), HallInGame);
    c().link.inGame = -1;
    Order(c(), HallInGame);
    EXPECT_EQ(hall.posts, (std::vector<std::uint32_t>{HallIdle, HallInGame}));
}

// A HallConnected order always returns 0. What follows depends on state. While verifying, it
// answers HallVerifying and stays connected; in a game it does nothing. When connected it answers
// HallIdle, sends one leave frame and closes. With no connection it only answers HallIdle.
TEST_F(LoginTest, LeaveOrderWhenNoGameRuns) {
    struct Case {
        const char* name;
        bool connect;
        bool verifying;
        bool inGame;
        std::vector<std::uint32_t> answers;
        std::size_t leaveFrames;
        bool stillConnected;
    } cases[] = {
        {"verifying", true, true, false, {HallVerifying}, 0, true},
        {"in a game", true, false, true, {}, 0, true},
        {"connected", true, false, false, {HallIdle}, 1, false},
        {"not connected", false, false, false, {HallIdle}, 0, false},
    };
    for (const Case& k : cases) {
        LoginClient t;
        t.SeatBoth();
        if (k.connect) {
            t.Connect();
        }
        t.c().link.awaitingVerification = k.verifying ? -1 : 0;
        t.c().link.inGame = k.inGame ? -1 : 0;
        t.hall.posts.clear();
        EXPECT_EQ(Order(t.c(), HallConnected), 0);
        t.RunTicks(2);
        EXPECT_EQ(t.hall.posts, k.answers) << k.name;
        EXPECT_EQ(LeaveFrames(t.peer), k.leaveFrames) << k.name;
        EXPECT_EQ(t.socket.State() == TcpConnected, k.stillConnected) << k.name;
    }
}

// HallIdle leaves even mid-game. The leave frame is the last frame the peer got, the socket
// closes, the game state and opponent id are cleared, and one HallIdle is posted.
TEST_F(LoginTest, IdleOrderLeavesAlsoDuringAGame) {
    SeatBoth();
    Connect();
    c().link.inGame = -1;
    c().QueueFrame(BuildKeepAlive(true, 1)); // queued frames are never sent
    hall.posts.clear();
    Order(c(), HallIdle);
    RunTicks(4);
    EXPECT_EQ(LeaveFrames(peer), 1u);
    EXPECT_EQ(peer.Frames().back().command(), CmdPlayerStatus);
    EXPECT_EQ(socket.State(), TcpClosed);
    EXPECT_EQ(c().link.inGame, 0);
    EXPECT_EQ(c().engine.link.playerSlots[1].seatId, "");
    EXPECT_EQ(hall.posts, (std::vector<std::uint32_t>{HallIdle}));
}

// A connect order sets connectPending, clears button latch 2, hides the number and resets the
// table at once. The ticks then close the old connection and send a single login frame.
TEST_F(LoginTest, ConnectOrderConnectsAgain) {
    SeatBoth();
    Connect();
    c().engine.screen.buttonLatch[2] = -1;
    c().screen.numberVisible = true;
    const std::size_t before = peer.Frames().size();
    Order(c(), HallConnecting);
    EXPECT_TRUE(c().link.gates.connectPending);
    EXPECT_EQ(c().engine.screen.buttonLatch[2], 0);
    EXPECT_FALSE(c().screen.numberVisible);
    EXPECT_EQ(c().engine.link.playerSlots[0].seatId, ""); // the table reset
    RunTicks(6);
    EXPECT_EQ(peer.closes, 1);
    ASSERT_EQ(peer.Frames().size(), before + 1);
    EXPECT_EQ(peer.Frames().back().command(), CmdLogin);

    // Mode 5 closes the open socket and starts the proxy exchange.
    c().launch.connectionMode = ModeSocks5;
    c().launch.proxyHost = "10.0.0.9";
    c().launch.proxyPort = 1080;
    // The last four bytes are a SOCKS5 greeting: version 5, two methods, no authentication (0) and
    // username/password (2). It is sent to the proxy host, and connectPending is already cleared.
    Order(c(), HallConnecting);
    EXPECT_EQ(peer.closes, 2);
    EXPECT_EQ(socket.host, "10.0.0.9");
    EXPECT_EQ(std::vector<std::uint8_t>(peer.bytes.end() - 4, peer.bytes.end()),
              (std::vector<std::uint8_t>{5, 2, 0, 2}));
    EXPECT_FALSE(c().link.gates.connectPending);
}

// Any other code, WmSysCommand restore included, goes to oldWindowProc with all four fields
// unchanged. Its return value 77 is passed back, and the hall gets no post.
TEST_F(LoginTest, OtherMessagesGoToTheOldProcedureUnchanged) {
    std::vector<BusMessage> seen;
    c().launch.oldWindowProc = [&](const BusMessage& m) {
        seen.push_back(m);
        return 77;
    };
    EXPECT_EQ(HallWindowProc(c(), {1126, 5, -6, 0}), 77);
    EXPECT_EQ(HallWindowProc(c(), {WmSysCommand, ScRestore, 0, BusSent}), 77);
    EXPECT_EQ(seen,
              (std::vector<BusMessage>{{1126, 5, -6, 0}, {WmSysCommand, ScRestore, 0, BusSent}}));
    EXPECT_TRUE(hall.posts.empty());
}

// Each call flips the exit window. The warning appears only for a player in a game who is not
// spectating.
TEST_F(LoginTest, ExitQuestionWarnsOnlyAPlayerInAGame) {
    struct Case {
        bool inGame;
        bool spectator;
        bool warning;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const Case& k : cases) {
        LoginClient t;
        t.c().link.inGame = k.inGame ? -1 : 0;
        t.c().link.spectator = k.spectator ? -1 : 0;
        ToggleExitQuestion(t.c());
        EXPECT_TRUE(t.c().screen.exitLoaded);
        EXPECT_EQ(t.c().launch.exitWarningVisible, k.warning);
        ToggleExitQuestion(t.c());
        EXPECT_FALSE(t.c().screen.exitLoaded);
    }
}

// Confirming waits at least 400 ms. After the ticks, exactly one leave frame is sent: command plus
// seat 1, all other bytes zero, and the queued keep-alive is not sent. Both countdown displays
// become 2, the window is minimised and only a hall restore is called.
TEST_F(LoginTest, ConfirmingLeavesWithOneFrameAndResetsEverything) {
    SeatBoth();
    Connect();
    c().link.inGame = -1;
    c().QueueFrame(BuildKeepAlive(true, 1));
    ToggleExitQuestion(c());
    hall.calls.clear();
    const std::uint32_t before = clock.Now();
    ConfirmExitQuestion(c());
    EXPECT_GE(clock.Now() - before, 400u);
    RunTicks(4);
    ASSERT_EQ(LeaveFrames(peer), 1u);
    WireFrame leave;
    leave[FrameAt::command] = CmdPlayerStatus;
    leave[FrameAt::seat] = 1;
    EXPECT_EQ(peer.Frames().back().bytes, leave.bytes);
    EXPECT_EQ(socket.State(), TcpClosed);
    EXPECT_EQ(c().engine.scene.countdownDisplay, (std::array<std::int16_t, 2>{2, 2}));
    EXPECT_EQ(c().screen.mainWindow, WindowState::Minimised);
    EXPECT_FALSE(c().screen.exitLoaded);
    EXPECT_EQ(hall.calls, (std::vector<std::string>{"restore"}));
    EXPECT_FALSE(Ended());
}

// After a reconnection the confirm wait is at least 800 ms instead of 400.
TEST_F(LoginTest, ConfirmingAfterAReconnectionWaitsLonger) {
    Connect();
    c().link.reconnected = -1;
    const std::uint32_t before = clock.Now();
    ConfirmExitQuestion(c());
    EXPECT_GE(clock.Now() - before, 800u);
}

// Without a connection no frame is sent, but the table still resets. Without a hall, confirming
// ends the program.
TEST_F(LoginTest, ConfirmingWithoutConnectionOrHall) {
    SeatBoth();
    ConfirmExitQuestion(c());
    EXPECT_TRUE(peer.Frames().empty());
    EXPECT_EQ(c().engine.link.playerSlots[1].seatId, "");
    EXPECT_FALSE(Ended());

    hall.present = false;
    ConfirmExitQuestion(c());
    EXPECT_TRUE(Ended());
}

// The notice opens topmost. In stand-alone mode closing it keeps both the notice and the
// opponent's id. Otherwise closing unloads it, resets the table and restores the hall, and with no
// hall it ends.
TEST_F(LoginTest, NoticeButtons) {
    SeatBoth();
    ShowNotice(c(), "bye");
    EXPECT_TRUE(c().screen.otherExitLoaded);
    EXPECT_TRUE(c().launch.otherExitTopmost);
    c().link.standalone = 1;
    CloseNotice(c()); // stand-alone: the notice stays
    EXPECT_TRUE(c().screen.otherExitLoaded);
    EXPECT_EQ(c().engine.link.playerSlots[1].seatId, "bobid");

    c().link.standalone = 0;
    CloseNotice(c());
    EXPECT_FALSE(c().screen.otherExitLoaded);
    EXPECT_EQ(c().engine.link.playerSlots[1].seatId, "");
    EXPECT_EQ(hall.calls.back(), "restore");
    hall.present = false;
    CloseNotice(c());
    EXPECT_TRUE(Ended());
}

// In stand-alone mode the exit button ends at once with code 0 and asks no question.
TEST_F(LoginTest, StandAloneExitButtonEndsWithCodeZero) {
    c().link.standalone = 1;
    ToggleExitQuestion(c());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(c().launch.exitCode, 0);
}

} // namespace
