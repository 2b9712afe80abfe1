// A client lost during a game at the table server comes back on a new
// connection: two clients over in-memory links on one virtual clock.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "platform/text.h"
#include "tests/link/link_fixture.h"
#include "tools/table_server/memory_peer.h"

namespace {

// Sets up the same seat as the clients test, but without a program folder.
struct Seat : RecordingPorts {
    Seat(EventLoop& loop, TableServer& server, const std::string& account)
        : socket(loop), peer(server, socket) {
        client = std::make_unique<Client>(loop, socket, Ports());
        client->link.serverHost = "127.0.0.1";
        client->link.serverPort = 7000;
        client->link.loginFrame = BuildLogin(account, "hall-key");
        client->engine.link.playerSlots[0].seatId = account;
    }
    ~Seat() { client.reset(); }
    Client& c() { return *client; }

    // The link breaks both ways; what was on its way to the client is lost.
    void Cut() {
        // The client's socket is reset and the server's peer is told that the client closed, so
        // both ends see the break.
        socket.PeerReset();
        peer.OnClientClose();
    }
    // Counts the talk lines that contain text anywhere. A chat delivered twice after the
    // reconnection would count as 2.
    int Lines(const std::string& text) const {
        return static_cast<int>(
            std::count_if(client->screen.talkLines.begin(), client->screen.talkLines.end(),
                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    MemoryLink socket;
    MemoryTablePeer peer;
    std::unique_ptr<Client> client;
};

class TableReconnect : public ::testing::Test {
protected:
    // Builds the server with the given options and seats alice, then bob, one second apart. Both
    // then ready with pattern 3. The asserts make every test that calls this start inside a game
    // that has already been verified.
    void Open(TableOptions o = {}) {
        server = std::make_unique<TableServer>(loop, o);
        a = std::make_unique<Seat>(loop, *server, "alice");
        b = std::make_unique<Seat>(loop, *server, "bob");
        ConnectDirect(a->c());
        Run(1000);
        ConnectDirect(b->c());
        Run(2000);
        for (Seat* s : {a.get(), b.get()})
            s->c().QueueFrame(BuildPlayerStatus({s->c().OwnSeat(), 3, StatusReady}));
        Run(2000);
        ASSERT_EQ(a->c().link.inGame, -1);
        ASSERT_EQ(a->c().link.verified, -1);
    }
    ~TableReconnect() override {
        a.reset();
        b.reset();
        server.reset();
    }
    void Run(std::uint32_t ms) { loop.RunFor(ms); }
    // The frame carries only the command and the sender's seat. The text is placed beforehand in
    // the engine's outgoing chat field.
    void Chat(Seat& from, const std::string& text) {
        from.c().engine.screen.chatOutText = text;
        WireFrame f;
        f[FrameAt::command] = CmdChat;
        f[FrameAt::seat] = from.c().OwnSeat();
        from.c().QueueFrame(f);
    }

    VirtualClock clock{1000};
    // Built from clock, which is declared above it and so already exists.
    EventLoop loop{clock};
    std::unique_ptr<TableServer> server;
    std::unique_ptr<Seat> a;
    std::unique_ptr<Seat> b;
};

// "before" is read normally. "inflight" is written by the server but not yet read when the link is
// cut. "whilelost" is sent while the seat is lost. After the reconnection, the returning client
// must hold each of the three exactly once.
TEST_F(TableReconnect, TheLostSeatGetsEveryFrameItMissedOnce) {
    Open();
    Chat(*b, "before");
    Run(2000);
    ASSERT_EQ(a->Lines("before"), 1);
    Chat(*b, "inflight");
    Run(100); // the server wrote it; the client has not cut it yet
    a->Cut();
    Chat(*b, "whilelost");
    Run(1000);
    EXPECT_EQ(server->LostSeats(), 1);
    EXPECT_EQ(b->c().link.inGame, -1); // the opponent is not told
    EXPECT_EQ(b->Lines("before"), 1);

    // In the next 6000 ms the client reconnects. The server counts one reconnection, and the lost
    // seat is taken back.
    Run(6000);
    EXPECT_EQ(server->Reconnections(), 1);
    EXPECT_EQ(server->LostSeats(), 0);
    EXPECT_EQ(a->c().link.verified, -1);
    EXPECT_EQ(a->c().link.reconnected, -1);
    EXPECT_EQ(a->c().link.inGame, -1);
    EXPECT_EQ(a->Lines("before"), 1);
    EXPECT_EQ(a->Lines("inflight"), 1);
    EXPECT_EQ(a->Lines("whilelost"), 1);

    // The game goes on over the new connection.
    Chat(*a, "back");
    // Both players see "back" once, because the server sends a chat to its sender as well as to
    // the opponent.
    Run(1000);
    EXPECT_EQ(b->Lines("back"), 1);
    EXPECT_EQ(a->Lines("back"), 1);
}

// With reconnectReply set to 0 the server refuses the reconnection. The client shows exactly one
// message and ends its program, and within a further 4000 ms the seat is no longer counted as
// lost.
TEST_F(TableReconnect, ARefusedReconnectionEndsTheClientAndFreesTheSeat) {
    TableOptions o;
    o.reconnectReply = 0;
    Open(o);
    a->Cut();
    Run(1000);
    EXPECT_EQ(server->LostSeats(), 1);
    Run(4000);
    EXPECT_EQ(server->LostSeats(), 0);
    ASSERT_EQ(a->messages.shown.size(), 1u);
    EXPECT_EQ(a->messages.shown[0].text,
              reinterpret_cast<const char*>(u8"重连服务器失败，退出后请重新入座！"));
    EXPECT_EQ(a->program.ended, 1);
    EXPECT_FALSE(server->InGame()); // the opponent was told the seat is gone
}

// A full minute with answered keep-alives still leaves the client in the game.
TEST_F(TableReconnect, KeepAliveAnswersKeepTheGame) {
    Open();
    Run(60'000);
    EXPECT_EQ(a->c().link.inGame, -1);
}

// With withholdAttackMs at 60'000 the keep-alive answers are held back. The game still runs at 30
// s but has ended by 45 s, and the client then stores the GBK form of the shown text as the exit
// text.
TEST_F(TableReconnect, WithheldKeepAliveAnswersEndTheGame) {
    TableOptions o;
    o.withholdAttackMs = 60'000;
    Open(o);
    Run(30'000);
    EXPECT_EQ(a->c().link.inGame, -1);
    Run(15'000);
    EXPECT_EQ(a->c().link.inGame, 0);
    EXPECT_EQ(a->c().launch.otherExitText, Gbk(u8"由于您的网络不稳定，游戏已经自动结束。"));
}

// With no lost seat on the table, a login frame whose command is CmdReconnect is handled as an
// ordinary login. The client is verified and given seat 1.
TEST_F(TableReconnect, AReconnectFrameWithoutALostSeatIsALogin) {
    server = std::make_unique<TableServer>(loop, TableOptions{});
    a = std::make_unique<Seat>(loop, *server, "alice");
    a->c().link.loginFrame[FrameAt::command] = CmdReconnect;
    ConnectDirect(a->c());
    Run(1000);
    EXPECT_EQ(a->c().link.verified, -1);
    EXPECT_EQ(a->c().OwnSeat(), 1);
}

} // namespace
