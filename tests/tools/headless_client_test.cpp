// The harness's client on the real link: the scripted server seats it by
// its player information and starts the game through the dispatcher.
#include <gtest/gtest.h>

#include "engine/frames.h"
#include "tools/harness/headless_client.h"
#include "tools/harness/scripted_server.h"

namespace {

TEST(HeadlessClient, IsSeatedByPlayerInformationBeforeTheGameStarts) {
    VirtualClock clock{1000};
    EventLoop loop(clock);
    HeadlessClient c(loop, 2, 1);
    ScriptedServer server(c, {});
    c.onFrame = [&](const WireFrame& f) { server.OnClientFrame(f); };
    server.StartGame(); // waits for the seating
    loop.RunFor(100);
    EXPECT_EQ(c.client.OwnSeat(), 0);
    EXPECT_EQ(c.client.link.inGame, 0);

    loop.RunFor(2000);
    ASSERT_FALSE(c.sent.empty());
    EXPECT_EQ(c.sent.front().command(), CmdLogin);
    EXPECT_TRUE(c.Seated());
    EXPECT_EQ(c.client.link.verified, -1);
    EXPECT_EQ(c.client.OwnSeat(), 2);
    EXPECT_EQ(c.client.OtherSeat(), 1);
    EXPECT_EQ(c.client.engine.link.playerSlots[1].seatId, "seat1");
    EXPECT_EQ(c.client.link.inGame, -1);
    EXPECT_TRUE(c.game.GameTimersOn());
    EXPECT_TRUE(c.game.FrameTimerOn());
    EXPECT_EQ(c.pairsDealt, 1);
}

TEST(HeadlessClient, KeepAliveInAGameIsAnswered) {
    // No pair falls, so no chain report is answered: only the keep-alive's
    // answer keeps the game from ending after 40 seconds.
    VirtualClock clock{1000};
    EventLoop loop(clock);
    HeadlessClient c(loop, 1, 2);
    ScriptedServer server(c, {});
    c.onFrame = [&](const WireFrame& f) { server.OnClientFrame(f); };
    server.StartGame();
    loop.RunFor(2000);
    ASSERT_EQ(c.client.link.inGame, -1);
    c.game.SwitchGameTimers(false);
    loop.RunFor(60000);
    EXPECT_EQ(c.client.link.inGame, -1);
    EXPECT_FALSE(c.client.screen.otherExitLoaded);
    EXPECT_EQ(server.reports, 0);
}

} // namespace
