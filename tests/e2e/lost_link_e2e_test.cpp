// The link's real sockets on loopback against the table-server program: a
// client through microsocks (user and password) against a direct raw seat,
// and a client whose link the cut relay breaks in the middle of a game.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/frames.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "tests/link/link_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tools/table_server/cut_relay.h"
#include "tools/table_server/loopback_seat.h"

namespace {

// Every wait below uses this unless it gives its own limit.
constexpr int Limit = 30000; // ms for any one expected step

std::string TableServerProgram() {
    const char* build = std::getenv("QVRN_BUILD_DIR");
    return std::string(build ? build : ".") + "/tools/table-server";
}

// u8 literals are char8_t, so their bytes are read as char to compare with the std::string texts
// the client shows.
std::string Text(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// A client on the real clock and a real socket, with recording ports.
struct RealClient : RecordingPorts {
    // Members start in declaration order: the clock before the loop that uses it, the loop before
    // the socket made on it, and the socket before the client.
    RealClock clock;
    EventLoop loop{clock};
    std::unique_ptr<TcpLink> socket = MakeSocketLink(loop);
    ScratchFolder folder;
    std::unique_ptr<Client> client;

    // The scratch folder is named after the account, so two clients in one test get separate
    // folders.
    RealClient(const std::string& account, std::uint16_t serverPort) : folder("e2e-" + account) {
        client = std::make_unique<Client>(loop, *socket, Ports());
        // The result history goes here, not next to a missing program.
        client->programFolder = ProgramFolder{folder.path.string()};
        client->link.serverHost = "127.0.0.1";
        client->link.serverPort = serverPort;
        client->link.loginFrame = BuildLogin(account, "hall-key");
        // Seat slot 0 carries the account.
        client->engine.link.playerSlots[0].seatId = account;
    }
    // Resetting in the body ends the client before the socket, loop and recording ports it was
    // given.
    ~RealClient() { client.reset(); }
    Client& c() { return *client; }

    // Runs the loop until done() or limitMs; done()'s last answer.
    template <class F> bool RunUntil(F done, int limitMs = Limit) {
        // loop.Now() is unsigned milliseconds, so the difference stays right across a wraparound;
        // the loop also stops once the client is ending.
        const std::uint32_t start = loop.Now();
        while (!done() && !c().Ending() && loop.Now() - start < static_cast<std::uint32_t>(limitMs))
            loop.RunFor(10);
        // done() is asked again, so a condition met on the last pass still reports true.
        return done();
    }
    void Ready() { c().QueueFrame(BuildPlayerStatus({c().OwnSeat(), 3, StatusReady})); }
};

// The raw seat logs in second and takes seat 2.
void SeatTheRawSeat(LoopbackSeat& b, RealClient& a) {
    ASSERT_TRUE(b.Send(BuildLogin("bob", "hall-key")));
    ASSERT_TRUE(b.ReceiveUntil(CmdPlayerInfo, Limit));
    ASSERT_TRUE(a.RunUntil([&] { return a.c().OtherSeat() == 2; }));
}

// Both ready; the game starts at both with the same pairs.
void StartTheGame(LoopbackSeat& b, RealClient& a) {
    a.Ready();
    // Waits until the send ring is empty, so the client's ready has left before the raw seat
    // readies.
    ASSERT_TRUE(a.RunUntil([&] { return a.c().link.sendRing.Used() == 0; }));
    ASSERT_TRUE(b.Send(BuildPlayerStatus({2, 5, StatusReady})));
    const auto start = b.ReceiveUntil(CmdGameStart, Limit);
    ASSERT_TRUE(start);
    ASSERT_TRUE(a.RunUntil([&] { return a.c().link.inGame != 0; }));
    // The game start the raw seat received must read the same as the last frame the client
    // received.
    EXPECT_EQ(ReadGameStart(start->back()), ReadGameStart(a.c().link.receivedFrame));
}

class ProxyE2e : public ::testing::Test {
protected:
    // Each test gets its own table server on a kernel-chosen port and a microsocks proxy that
    // wants user qvrn and a password, on a free port that must be listening before the test runs.
    void SetUp() override {
        server = std::make_unique<TableServerProcess>(
            TableServerProgram(), std::vector<std::string>{"--port", "0"}, Limit);
        ASSERT_NE(server->Port(), 0);
        socksPort = FreeLoopbackPort();
        socks = std::make_unique<ChildProgram>(
            "microsocks",
            std::vector<std::string>{"-i", "127.0.0.1", "-p", std::to_string(socksPort), "-u",
                                     "qvrn", "-P", "pa55-word"});
        ASSERT_TRUE(socks->Started());
        ASSERT_TRUE(WaitForListener(socksPort, Limit)) << "microsocks did not listen";
    }

    // Fills the launch state with SOCKS5 mode and the proxy fields; the connection starts only
    // when the test calls StartProxyConnect.
    std::unique_ptr<RealClient> ThroughTheProxy(const std::string& password) {
        auto a = std::make_unique<RealClient>("alice", server->Port());
        LaunchState& l = a->c().launch;
        l.connectionMode = ModeSocks5;
        l.proxyHost = "127.0.0.1";
        l.proxyPort = socksPort;
        l.proxyUser = "qvrn";
        l.proxyPassword = password;
        return a;
    }

    std::unique_ptr<TableServerProcess> server;
    std::uint16_t socksPort = 0;
    std::unique_ptr<ChildProgram> socks;
};

TEST_F(ProxyE2e, AClientThroughTheProxyPlaysAgainstADirectSeat) {
    auto a = ThroughTheProxy("pa55-word");
    StartProxyConnect(a->c());
    // Verified and seated means the login went through the proxy and the server answered.
    ASSERT_TRUE(a->RunUntil([&] { return a->c().link.verified != 0 && a->c().OwnSeat() != 0; }));
    EXPECT_TRUE(a->messages.shown.empty());
    // The hall's first notice is 771.
    EXPECT_EQ(a->hall.calls.front(), "post 771");
    EXPECT_EQ(a->c().OwnSeat(), 1);

    LoopbackSeat b(server->Port());
    ASSERT_TRUE(b.Connected());
    SeatTheRawSeat(b, *a);
    StartTheGame(b, *a);
    // Reporting seat 2 topped out ends the game, after which the client's game number is 1.
    ASSERT_TRUE(b.Send(BuildToppedOut(2)));
    ASSERT_TRUE(a->RunUntil([&] { return a->c().engine.link.gameNumber == 1; }));
    const auto result = b.ReceiveUntil(CmdResult, Limit);
    ASSERT_TRUE(result);
    // The first 260 bytes of the result frame must be the same at the raw seat and the client.
    EXPECT_TRUE(std::equal(result->back().bytes.begin(), result->back().bytes.begin() + 260,
                           a->c().link.receivedFrame.bytes.begin()));
}

TEST_F(ProxyE2e, AWrongPasswordShowsTheAuthenticationFailure) {
    auto a = ThroughTheProxy("wrong");
    StartProxyConnect(a->c());
    ASSERT_TRUE(a->RunUntil([&] { return !a->messages.shown.empty(); }));
    // A wrong password shows the proxy's authentication failure, closes the socket, and never
    // verifies the link.
    EXPECT_EQ(a->messages.shown[0].text, Text(u8"代理服务器用户验证失败！"));
    EXPECT_EQ(a->socket->State(), TcpClosed);
    EXPECT_EQ(a->c().link.verified, 0);
}

struct CutCase {
    const char* name;
    bool halfFrame;
    const char* reconnectReply;
};

class CutLinkE2e : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutLinkE2e, TheClientReconnectsAndTheGameEndsAsIfNothingHappened) {
    const CutCase& k = GetParam();
    TableServerProcess server(TableServerProgram(),
                              {"--port", "0", "--reconnect-reply", k.reconnectReply}, Limit);
    ASSERT_NE(server.Port(), 0);
    // The relay cuts the client's link just before the server's answer to a chain report, in the
    // middle of a frame when halfFrame is set.
    CutRelay relay(server.Port(), BeforeTheAnswerToAChainReport, k.halfFrame);
    ASSERT_NE(relay.Port(), 0);
    RealClient a("alice", relay.Port());
    ConnectDirect(a.c());
    ASSERT_TRUE(a.RunUntil([&] { return a.c().link.verified != 0 && a.c().OwnSeat() != 0; }));
    LoopbackSeat b(server.Port());
    SeatTheRawSeat(b, a);
    StartTheGame(b, a);

    // Queuing a chain report brings on the answer the relay cuts before.
    a.c().QueueFrame(BuildChainReport({a.c().OwnSeat(), 1, 4, {}, true}));
    ASSERT_TRUE(a.RunUntil([&] { return relay.Cut(); }));
    // A reconnect reply of 0 means refused: the client shows one message and ends.
    if (std::string(k.reconnectReply) == "0") {
        ASSERT_TRUE(a.RunUntil([&] { return a.c().Ending(); }));
        ASSERT_EQ(a.messages.shown.size(), 1u);
        EXPECT_EQ(a.messages.shown[0].text, Text(u8"重连服务器失败，退出后请重新入座！"));
        return;
    }
    ASSERT_TRUE(a.RunUntil([&] { return a.c().link.reconnected != 0; }));
    EXPECT_EQ(relay.Connections(), 2);
    // The second connection: 28 with the echo of the last frame dispatched
    // before the cut, 29 with 1, then the answer that the cut withheld.
    a.RunUntil([] { return false; }, 1000);
    std::vector<RelayedFrame> second;
    for (const RelayedFrame& f : relay.Seen())
        if (f.connection == 2)
            second.push_back(f);
    ASSERT_GE(second.size(), 3u);
    EXPECT_EQ(second[0].frame.command(), CmdReconnect);
    // The reconnect frame goes from the client to the server, not to the seat.
    EXPECT_FALSE(second[0].toSeat);
    EXPECT_EQ(second[1].frame.command(), CmdReconnectReply);
    EXPECT_EQ(second[1].frame.value(), 1);
    bool answered = false;
    for (const RelayedFrame& f : second)
        answered =
            answered || (f.toSeat && f.frame.command() == CmdAttack && f.frame.subKind() != 2);
    EXPECT_TRUE(answered);
    // After the reconnect the client's in-game value is expected to be -1.
    EXPECT_EQ(a.c().link.inGame, -1);

    ASSERT_TRUE(b.Send(BuildToppedOut(2)));
    ASSERT_TRUE(a.RunUntil([&] { return a.c().engine.link.gameNumber == 1; }));
    const auto result = b.ReceiveUntil(CmdResult, Limit);
    ASSERT_TRUE(result);
    EXPECT_TRUE(std::equal(result->back().bytes.begin(), result->back().bytes.begin() + 260,
                           a.c().link.receivedFrame.bytes.begin()));
}

// Each run's name field becomes its test name suffix.
INSTANTIATE_TEST_SUITE_P(Runs, CutLinkE2e,
                         ::testing::Values(CutCase{"between_frames", false, "1"},
                                           CutCase{"in_a_frame", true, "1"},
                                           CutCase{"refused", false, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
