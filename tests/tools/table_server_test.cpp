/*
 * Drives a TableServer directly through two InProcessConnection links on a virtual clock, keeping
 * every frame the server writes to each link. The Table fixture opens the server with chosen
 * options, logs in alice before bob, readies them, and runs the loop between steps. Clear empties
 * both records, so each check sees only the frames that one step caused. Each test then compares
 * the command order and selected bytes of those frames.
 */
#include "tools/table_server/table_server.h"

#include <memory>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frames.h"
#include "link/result_sheet.h"
#include "platform/clock.h"
#include "tools/table_server/in_process.h"

namespace {

// A client end that keeps the frames the server wrote to it.
struct Recorder {
    // Lists the command bytes in arrival order, so a test can compare the whole sequence of frames
    // at once.
    std::vector<std::uint8_t> commands() const {
        std::vector<std::uint8_t> out;
        for (const auto& f : frames)
            out.push_back(f.command());
        return out;
    }
    std::vector<WireFrame> frames;
};

class Table : public ::testing::Test {
protected:
    Table() : loop(clock) {}

    // Runs before any member is destroyed. A link that is closing therefore cannot deliver into
    // the conn recorders, which, being declared later, are destroyed before the links.
    ~Table() override {
        for (auto& l : link)
            l.reset();
    }
    // Each link's deliver appends to the matching recorder. i is captured by value, so each lambda
    // keeps its own client index.
    void Open(TableOptions o = {}) {
        server = std::make_unique<TableServer>(loop, o);
        for (int i = 0; i < 2; ++i) {
            link[i] = std::make_unique<InProcessConnection>(*server);
            link[i]->deliver = [this, i](const WireFrame& f) { conn[i].frames.push_back(f); };
        }
    }
    void From(int client, const WireFrame& f) { link[client]->Send(f); }
    void Settle(std::uint32_t ms = 2000) { loop.RunFor(ms); }
    // Settling after each login makes alice's login complete first, so alice holds seat 1 and bob
    // holds seat 2.
    void LoginBoth() {
        From(0, BuildLogin("alice", "KEYKEYKEY"));
        Settle();
        From(1, BuildLogin("bob", "KEYKEYKEY"));
        Settle();
    }
    // The seat is client + 1, which relies on the seat order that LoginBoth produces.
    void Ready(int client, std::uint8_t pattern) {
        From(client,
             BuildPlayerStatus({static_cast<std::uint8_t>(client + 1), pattern, StatusReady}));
    }
    // Client 0 picks pattern 3 and client 1 picks pattern 5. The frames of the start are cleared
    // so that tests see only what follows.
    void StartBoth() {
        LoginBoth();
        Ready(0, 3);
        Ready(1, 5);
        Settle();
        Clear();
    }
    void Clear() {
        conn[0].frames.clear();
        conn[1].frames.clear();
    }

    VirtualClock clock;
    EventLoop loop;
    std::unique_ptr<TableServer> server;
    std::unique_ptr<InProcessConnection> link[2];
    Recorder conn[2];
};

TEST_F(Table, LoginSendsOwnInformationFirstThenTheOthers) {
    Open();
    LoginBoth();
    ASSERT_EQ(conn[0].commands(),
              (std::vector<std::uint8_t>{CmdLogin, CmdPlayerInfo, CmdPlayerInfo}));
    ASSERT_EQ(conn[1].commands(),
              (std::vector<std::uint8_t>{CmdLogin, CmdPlayerInfo, CmdPlayerInfo}));
    // Client 0's first frame answers its login with LoginOk.
    EXPECT_EQ(conn[0].frames[0].value(), LoginOk);
    struct Expect {
        int client, frame;
        std::uint8_t seat;
        const char* id;
    } expects[] = {{0, 1, 1, "alice"}, {0, 2, 2, "bob"}, {1, 1, 2, "bob"}, {1, 2, 1, "alice"}};
    for (const Expect& e : expects) {
        const WireFrame& f = conn[e.client].frames[static_cast<std::size_t>(e.frame)];
        EXPECT_EQ(f[FrameAt::seat], e.seat);
        EXPECT_EQ(f[226], e.seat);
        EXPECT_EQ(ReadAnsiText(f, 168, 16), e.id);
    }
    // Echo bytes count the frames sent to each client.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(conn[1].frames[i].U16(FrameAt::echo), i + 1);
}

TEST_F(Table, ARefusedLoginIsAnsweredAndClosed) {
    TableOptions o;
    // A login reply of 2 is sent back as the frame's value, after which the server closes the
    // link.
    o.loginReply = 2;
    Open(o);
    From(0, BuildLogin("alice", "k"));
    Settle();
    ASSERT_EQ(conn[0].commands(), std::vector<std::uint8_t>{CmdLogin});
    EXPECT_EQ(conn[0].frames[0].value(), 2);
    EXPECT_FALSE(link[0]->Open());
}

TEST_F(Table, BothReadyStartsOneSequenceForBoth) {
    Open();
    LoginBoth();
    Clear();
    Ready(0, 3);
    Settle();
    // A single ready only announces the pattern change to the other client.
    ASSERT_EQ(conn[1].commands(), std::vector<std::uint8_t>{CmdPatternChanged});
    EXPECT_EQ(ReadPatternChanged(conn[1].frames[0]).seatId, "alice");
    Ready(1, 5);
    Settle();
    // The second ready gives each client, in order, the other's pattern change, the choice of both
    // patterns and the game start. Both starts must decode to the same value.
    ASSERT_EQ(conn[0].commands(),
              (std::vector<std::uint8_t>{CmdPatternChanged, CmdPatternChoice, CmdGameStart}));
    ASSERT_EQ(conn[1].commands(),
              (std::vector<std::uint8_t>{CmdPatternChanged, CmdPatternChoice, CmdGameStart}));
    EXPECT_EQ(ReadPatternChoice(conn[0].frames[1]).patternA, 3);
    EXPECT_EQ(ReadPatternChoice(conn[0].frames[1]).patternOther, 5);
    EXPECT_EQ(ReadGameStart(conn[0].frames[2]), ReadGameStart(conn[1].frames[2]));
    EXPECT_TRUE(server->InGame());
}

TEST_F(Table, GameFramesAreRelayedWithTheSendersSeat) {
    Open();
    StartBoth();
    // Only three bytes are set, yet the relayed event must equal the whole array.
    std::array<std::uint8_t, EventSize> record{};
    record[0] = 2;
    record[1] = 7;
    record[100] = TagMoves;
    From(0, BuildMoves(1, record));
    From(0, BuildNextPair({1, 0x11, 0x23}));
    Ready(1, 4); // never answered with 23 during a game
    From(1, BuildKeepAlive(false, 2));
    Settle();
    // Client 1 receives only client 0's relayed event and next pair. Client 0 receives nothing: no
    // copy of its own frames, and no answer to client 1's status or keep-alive.
    ASSERT_EQ(conn[1].commands(), (std::vector<std::uint8_t>{CmdRelayEvent, CmdNextPair}));
    EXPECT_EQ(conn[1].frames[0][FrameAt::seat], 1);
    EXPECT_EQ(ReadEvent(conn[1].frames[0]), record);
    EXPECT_EQ(ReadNextPair(conn[1].frames[1]).gemB, 0x23);
    EXPECT_TRUE(conn[0].frames.empty());
}

TEST_F(Table, EachChainReportGetsExactlyOneAttack) {
    Open();
    StartBoth();
    // Client 0 clears 4 + 4 gems in two steps: 4/2 + 1 + 4/2 + 2 gems owed to client 1,
    // which sees its incoming count grow.
    From(0, BuildChainReport({1, 1, 4, {}, false}));
    From(0, BuildChainReport({1, 2, 4, {}, true}));
    Settle();
    // The server answers each chain report with one attack frame to its sender.
    EXPECT_EQ(conn[0].commands(), (std::vector<std::uint8_t>{CmdAttack, CmdAttack}));
    ASSERT_FALSE(conn[1].frames.empty());
    for (const WireFrame& f : conn[1].frames) {
        EXPECT_EQ(f.command(), CmdAttack);
        EXPECT_EQ(f.subKind(), SubIncomingCount);
        EXPECT_EQ(f[FrameAt::subjectSeat], 2);
    }
    // The last incoming count that client 1 receives is 7, the 3 + 4 gems from the comment above.
    EXPECT_EQ(conn[1].frames.back().value(), 7);
    Clear();
    // Client 1's last report of a landing orders what it is owed, to both.
    From(1, BuildChainReport({2, 0, 0, {}, true}));
    Settle();
    ASSERT_EQ(conn[1].commands(), std::vector<std::uint8_t>{CmdAttack});
    ASSERT_EQ(conn[0].commands(), std::vector<std::uint8_t>{CmdAttack});
    const AttackFrame drop = ReadAttack(conn[1].frames[0]);
    // Client 1's final report brings a counter drop of the 7 gems owed to it. Client 0 receives
    // the same gems.
    EXPECT_EQ(drop.subKind, SubCounterDrop);
    EXPECT_EQ(drop.gems.size(), 7u);
    EXPECT_EQ(ReadAttack(conn[0].frames[0]).gems, drop.gems);
}

TEST_F(Table, ATopOutEndsTheGameWithOneResultForBoth) {
    TableOptions o;
    o.stake = 100;
    Open(o);
    StartBoth();
    // A 4-chain of client 0.
    for (std::uint8_t step = 1; step <= 4; ++step)
        From(0, BuildChainReport({1, step, 4, {}, step == 4}));
    Settle();
    Clear();
    From(1, BuildToppedOut(2));
    // After 1000 ms, client 0 has only the frame saying that client 1 topped out. The result
    // follows within the next 5000 ms.
    Settle(1000);
    EXPECT_EQ(conn[0].commands(), std::vector<std::uint8_t>{CmdToppedOut});
    Settle(5000);
    ASSERT_EQ(conn[0].frames.back().command(), CmdResult);
    ASSERT_EQ(conn[1].frames.back().command(), CmdResult);
    const WireFrame& result = conn[0].frames.back();
    EXPECT_EQ(ResultStake(result), 100u);
    EXPECT_EQ(result[FrameAt::value], 1);
    const ResultBlock a = ReadResultBlock(result, 0);
    const ResultBlock b = ReadResultBlock(result, 1);
    // Seat 1 did not top out and gains a delta of 97 with one 4-chain counted. Seat 2 shows
    // outcome 2 and a delta of 100.
    EXPECT_EQ(a.seat, 1);
    EXPECT_EQ(a.outcome, 1);
    EXPECT_EQ(a.delta, 97);
    EXPECT_EQ(a.chainCounts[0], 1);
    EXPECT_EQ(b.seat, 2);
    EXPECT_EQ(b.outcome, 2);
    EXPECT_EQ(b.delta, 100);
    EXPECT_EQ(server->Results(), 1);
    EXPECT_FALSE(server->InGame());
    // The next ready is announced again.
    Clear();
    Ready(0, 3);
    Settle();
    // After the result, a ready is again announced to the other client as a pattern change.
    EXPECT_EQ(conn[1].commands(), std::vector<std::uint8_t>{CmdPatternChanged});
}

TEST_F(Table, LeavingInAndOutsideAGame) {
    Open();
    StartBoth();
    From(0, BuildPlayerStatus({1, 0, StatusLeave}));
    Settle();
    ASSERT_EQ(conn[1].commands(), std::vector<std::uint8_t>{CmdPlayerStatus});
    // Leaving during a game reaches the other client as a single status frame, and the game ends.
    EXPECT_EQ(conn[1].frames[0].value(), 1);
    EXPECT_EQ(conn[1].frames[0][FrameAt::seat], 2);
    EXPECT_FALSE(server->InGame());

    Clear();
    link[1]->Hangup(); // outside a game now
    From(0, BuildLogin("alice", "k"));
    Settle();
    // Once bob's link is gone, alice's new login gets its answer and only her own info frame.
    EXPECT_EQ(conn[0].commands(), (std::vector<std::uint8_t>{CmdLogin, CmdPlayerInfo}));
}

TEST_F(Table, ACloseOutsideAGameTellsTheOtherTheId) {
    Open();
    LoginBoth();
    Clear();
    link[0]->Hangup();
    Settle();
    // Outside a game, a hang-up reaches the other client as a PlayerGone frame naming the account
    // that left.
    ASSERT_EQ(conn[1].commands(), std::vector<std::uint8_t>{CmdPlayerGone});
    EXPECT_EQ(ReadPlayerGone(conn[1].frames[0]), "alice");
}

TEST_F(Table, KeepAliveAndChat) {
    Open();
    LoginBoth();
    Clear();
    From(1, BuildKeepAlive(true, 2));
    From(1, BuildKeepAlive(false, 2));
    From(0, BuildChat({1, 0, 0, 0, "hi"}));
    Settle();
    // A keep-alive built with true is answered to its sender as an attack frame of sub-kind 2. One
    // built with false gets no frame. A chat goes to both clients, its sender included.
    ASSERT_EQ(conn[1].commands(), (std::vector<std::uint8_t>{CmdAttack, CmdChat}));
    EXPECT_EQ(conn[1].frames[0][FrameAt::seat], 2);
    EXPECT_EQ(conn[1].frames[0].subKind(), 2);
    EXPECT_EQ(ReadChat(conn[1].frames[1]).text, "hi");
    EXPECT_EQ(conn[0].commands(), std::vector<std::uint8_t>{CmdChat});
}

TEST_F(Table, AtMostTwentyFramesASecondToAClient) {
    Open();
    StartBoth();
    for (int i = 0; i < 30; ++i)
        From(0, BuildChainReport({1, 0, 0, {}, true}));
    loop.RunFor(1000);
    // Thirty frames are queued at once. After one second only 19 to 21 have reached the client,
    // and after a second more all 30 have arrived.
    EXPECT_LE(conn[0].frames.size(), 21u);
    EXPECT_GE(conn[0].frames.size(), 19u);
    loop.RunFor(1000);
    EXPECT_EQ(conn[0].frames.size(), 30u);
}

TEST_F(Table, TheLogShowsEveryFrameButNoKeyByte) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    TableOptions o;
    o.log = log;
    Open(o);
    // The 40-byte key of 'Z's must not appear in the log, while the rest of the frame does.
    From(0, BuildLogin("alice", std::string(40, 'Z')));
    Settle();
    std::rewind(log);
    std::string text;
    for (int ch; (ch = std::fgetc(log)) != EOF;)
        text.push_back(static_cast<char>(ch));
    std::fclose(log);
    // The bytes from 32 to 259 are printed as one redacted range.
    EXPECT_NE(text.find(" 32-259=redacted"), std::string::npos) << text;
    EXPECT_EQ(text.find("=90"), std::string::npos) << text; // 'Z'
    EXPECT_NE(text.find("16=97"), std::string::npos);       // the account is shown
    EXPECT_NE(text.find("cmd 20:"), std::string::npos);
}

} // namespace
