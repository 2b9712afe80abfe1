// Bot seats over a lost or proxied link at the table-server program, on
// loopback and the real clock: a bot through microsocks plays a whole game
// against a direct bot, and a bot whose link the cut relay breaks while it
// waits for the answer to its chain report reconnects, or is refused.
#include <gtest/gtest.h>

#include "engine/frames.h"
#include "tests/e2e/bot_seats.h"
#include "tools/table_server/cut_relay.h"
#include "tools/table_server/loopback_seat.h"

using e2e::BuildDir;
using e2e::FileText;
using e2e::HallProcess;
using e2e::WaitUntil;

namespace {

constexpr int StartLimit = 60000;  // ms from the launch to the bot's ready
constexpr int GameLimit = 300000;  // ms for one game to its result
constexpr int AnswerLimit = 20000; // ms for one step

struct LostLinkBots : e2e::BotSeats {
    bool Result(const std::string& name) {
        return FileText(History(name).string()).find("[juNum:1]") != std::string::npos;
    }
    // The game's wells and both result sheets agree.
    void ExpectTheGameAgreed() {
        e2e::ExpectHistoriesAgree(History("alice"), History("bob"), "juNum:1");
        e2e::ExpectWellsAgree(e2e::ReadWells(dir / "alice" / "wells"),
                              e2e::ReadWells(dir / "bob" / "wells"), 1);
    }
};

TEST_F(LostLinkBots, ABotThroughTheProxyPlaysAWholeGameAgainstADirectBot) {
    TableServerProcess server(BuildDir() + "/tools/table-server", {"--port", "0", "--seed", "5"},
                              AnswerLimit);
    ASSERT_NE(server.Port(), 0);
    const std::uint16_t socksPort = FreeLoopbackPort();
    ChildProgram socks("microsocks", {"-i", "127.0.0.1", "-p", std::to_string(socksPort), "-u",
                                      "qvrn", "-P", "pa55-word"});
    ASSERT_TRUE(WaitForListener(socksPort, AnswerLimit));
    auto a = Launch("alice", server.Port(), "1",
                    "5$127.0.0.1$" + std::to_string(socksPort) + "$qvrn$pa55-word$");
    auto b = Launch("bob", server.Port(), "2");
    for (HallProcess* h : {a.get(), b.get()})
        ASSERT_TRUE(h->WaitFor("bot-seat: ready at seat", StartLimit));
    ASSERT_TRUE(WaitUntil([&] { return Result("alice") && Result("bob"); }, GameLimit));
    ExpectTheGameAgreed();
}

struct CutRun {
    const char* name;
    bool halfFrame;
    const char* reconnectReply;
};

struct CutBots : LostLinkBots, ::testing::WithParamInterface<CutRun> {};

TEST_P(CutBots, TheCutBotReconnectsAndTheGameEndsAsIfNothingHappened) {
    const CutRun& k = GetParam();
    TableServerProcess server(BuildDir() + "/tools/table-server",
                              {"--port", "0", "--seed", "5", "--reconnect-reply", k.reconnectReply},
                              AnswerLimit);
    ASSERT_NE(server.Port(), 0);
    CutRelay relay(server.Port(), BeforeTheAnswerToAChainReport, k.halfFrame);
    // Alice places greedily for longer, so that her chains come early.
    auto a = Launch("alice", relay.Port(), "1", "0$", "12");
    auto b = Launch("bob", server.Port(), "2");
    for (HallProcess* h : {a.get(), b.get()})
        ASSERT_TRUE(h->WaitFor("bot-seat: ready at seat", StartLimit));
    ASSERT_TRUE(WaitUntil([&] { return relay.Cut(); }, GameLimit)) << "no chain report was cut";
    if (std::string(k.reconnectReply) == "0") {
        EXPECT_TRUE(a->WaitFor("client ended with exit code", AnswerLimit));
        return;
    }
    ASSERT_TRUE(WaitUntil([&] { return relay.Connections() >= 2; }, AnswerLimit));
    ASSERT_TRUE(WaitUntil([&] { return Result("alice") && Result("bob"); }, GameLimit));
    std::vector<RelayedFrame> second;
    for (const RelayedFrame& f : relay.Seen())
        if (f.connection == 2)
            second.push_back(f);
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second[0].frame.command(), CmdReconnect);
    EXPECT_EQ(second[1].frame.command(), CmdReconnectReply);
    EXPECT_EQ(second[1].frame.value(), 1);
    EXPECT_EQ(relay.Connections(), 2);
    ExpectTheGameAgreed();
}

INSTANTIATE_TEST_SUITE_P(Runs, CutBots,
                         ::testing::Values(CutRun{"between_frames", false, "1"},
                                           CutRun{"in_a_frame", true, "1"},
                                           CutRun{"refused", false, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
