// Two clients at the table server over in-memory links, on one virtual
// clock: seating, the start of a game, and its result in both sheets and
// both history files.
#include <filesystem>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "link/result_sheet.h"
#include "tests/link/link_fixture.h"
#include "tools/table_server/memory_peer.h"

namespace fs = std::filesystem;

namespace {

// One client with its ports, its link to the table and a program folder.
struct Seat : RecordingPorts {
    // The client logs in with a login frame for its account, and the account is also written into
    // its own player slot 0. The folder is created before the client is pointed at it, because the
    // history file is later read from that folder.
    Seat(EventLoop& loop, TableServer& server, const std::string& account, const fs::path& folder)
        : socket(loop), peer(server, socket) {
        client = std::make_unique<Client>(loop, socket, Ports());
        client->link.serverHost = "127.0.0.1";
        client->link.serverPort = 7000;
        client->link.loginFrame = BuildLogin(account, "hall-key");
        client->engine.link.playerSlots[0].seatId = account;
        fs::create_directories(folder);
        client->programFolder = ProgramFolder{folder.string()};
    }
    // Releases the client before the socket and peer that it was built on.
    ~Seat() { client.reset(); }

    Client& c() { return *client; }
    // Queues a ready status frame for the client's own seat, carrying the given pattern number.
    void Ready(std::uint8_t pattern) {
        c().QueueFrame(BuildPlayerStatus({c().OwnSeat(), pattern, StatusReady}));
    }

    MemoryLink socket;
    MemoryTablePeer peer;
    std::unique_ptr<Client> client;
};

class TableClients : public ::testing::Test {
protected:
    // The random suffix keeps separate runs from sharing one temporary folder.
    TableClients() : loop(clock) {
        dir = fs::temp_directory_path() /
              ("qvrn-table-clients-" + std::to_string(std::random_device{}()));
        server = std::make_unique<TableServer>(loop, TableOptions{});
        a = std::make_unique<Seat>(loop, *server, "alice", dir / "a");
        b = std::make_unique<Seat>(loop, *server, "bob", dir / "b");
    }
    // The seats go before the server they point to. The folder is removed last, after every client
    // that may have written into it.
    ~TableClients() override {
        a.reset();
        b.reset();
        server.reset();
        fs::remove_all(dir);
    }
    void Run(std::uint32_t ms) { loop.RunFor(ms); }

    // The clock is declared before the loop so that it exists when the constructor builds the loop
    // from it.
    VirtualClock clock{1000};
    EventLoop loop;
    fs::path dir;
    std::unique_ptr<TableServer> server;
    std::unique_ptr<Seat> a;
    std::unique_ptr<Seat> b;
};

// Alice connects a full second before bob, so she takes seat 1 and bob takes seat 2. Each client
// then reports the other's seat as OtherSeat, and bob's slot 1 holds alice's account.
TEST_F(TableClients, SeatStartAndResultReachBothClients) {
    ConnectDirect(a->c());
    Run(1000);
    ConnectDirect(b->c());
    Run(2000);
    EXPECT_EQ(a->c().OwnSeat(), 1);
    EXPECT_EQ(a->c().OtherSeat(), 2);
    EXPECT_EQ(b->c().OwnSeat(), 2);
    EXPECT_EQ(b->c().OtherSeat(), 1);
    EXPECT_EQ(b->c().engine.link.playerSlots[1].seatId, "alice");

    a->Ready(3);
    b->Ready(5);
    Run(2000);
    // Both clients show -1 in link.inGame once the game has started, and they must have the same
    // pair sequence.
    EXPECT_EQ(a->c().link.inGame, -1);
    EXPECT_EQ(b->c().link.inGame, -1);
    EXPECT_EQ(a->c().engine.pairSequence, b->c().engine.pairSequence);

    // Bob reports that he topped out. The 8000 ms run gives the server time to send one result
    // that both clients take in.
    b->c().QueueFrame(BuildToppedOut(b->c().OwnSeat()));
    Run(8000);
    ASSERT_EQ(server->Results(), 1);
    for (Seat* s : {a.get(), b.get()}) {
        EXPECT_EQ(s->c().engine.link.gameNumber, 1);
        EXPECT_EQ(s->c().link.inGame, 0);
    }
    const auto& sa = a->c().screen.score.State;
    const auto& sb = b->c().screen.score.State;
    // Each score list is kept from its own side. Entries 0 and 1, and entries 4 and 5, are swapped
    // between the two sheets.
    EXPECT_EQ(sa[0], sb[1]);
    EXPECT_EQ(sa[1], sb[0]);
    EXPECT_EQ(sa[4], sb[5]);
    EXPECT_EQ(sa[5], sb[4]);
    // Alice did not top out, and her grade reads " 97". Bob's grade reads "-100".
    EXPECT_EQ(a->c().screen.hero.Grade[0], std::vector<std::string>{" 97"});
    EXPECT_EQ(b->c().screen.hero.Grade[0], std::vector<std::string>{"-100"});

    // Each history file holds the game; A's lists 0, 1, 4, 5 are B's 1, 0, 5, 4.
    classIniFile ha;
    classIniFile hb;
    ha.INIFileName = DiskPath(a->c().programFolder, "\\info.qk");
    hb.INIFileName = DiskPath(b->c().programFolder, "\\info.qk");
    const std::pair<int, int> swapped[] = {{0, 1}, {1, 0}, {4, 5}, {5, 4}};
    // For each pair of lists, the count under section juNum:1 must be present and equal in both
    // files. Then every entry j must match, where the key is the count key followed by "( j )".
    for (auto [la, lb] : swapped) {
        const std::string countA = ha.GetIniKey("juNum:1", CountKey(la));
        ASSERT_FALSE(countA.empty());
        EXPECT_EQ(countA, hb.GetIniKey("juNum:1", CountKey(lb)));
        for (int j = 0; j < std::stoi(countA); ++j)
            EXPECT_EQ(ha.GetIniKey("juNum:1", CountKey(la) + "( " + std::to_string(j) + " )"),
                      hb.GetIniKey("juNum:1", CountKey(lb) + "( " + std::to_string(j) + " )"));
    }
}

} // namespace
