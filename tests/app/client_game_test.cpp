// Two clients with their games at the table server over in-memory links, on
// one virtual clock: the link switches the game timers and the frame timer,
// pairs are dealt and dropped by the keys, and a top-out ends the game with
// a result on both sides.
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_game.h"
#include "tests/tools/table_seat.h"

namespace fs = std::filesystem;

namespace {

struct Seat : TableSeat {
    Seat(EventLoop& loop, TableServer& server, const std::string& account, const fs::path& folder)
        : TableSeat(loop, server, account, folder) {
        client->keyBindings = {"0", "208", "203", "205", "57", "200"};
        game = std::make_unique<ClientGame>(loop, *client);
        game->Attach();
        game->keyboard = &keys;
    }
    ~Seat() { game.reset(); }

    std::unique_ptr<ClientGame> game;
    ScriptedKeyboard keys;
};

TEST(ClientGame, PlaysAGameAtTheTableToItsResult) {
    VirtualClock clock{1000};
    EventLoop loop(clock);
    const fs::path dir =
        fs::temp_directory_path() / ("qvrn-client-game-" + std::to_string(std::random_device{}()));
    auto server = std::make_unique<TableServer>(loop, TableOptions{});
    auto a = std::make_unique<Seat>(loop, *server, "alice", dir / "a");
    auto b = std::make_unique<Seat>(loop, *server, "bob", dir / "b");

    ConnectDirect(a->c());
    loop.RunFor(1000);
    ConnectDirect(b->c());
    loop.RunFor(2000);
    EXPECT_TRUE(a->game->FrameTimerOn());
    const int framesBefore = a->game->framesRendered;
    loop.RunFor(1000);
    EXPECT_GT(a->game->framesRendered, framesBefore + 20); // about one every 35 ms

    for (Seat* s : {a.get(), b.get()}) {
        s->c().QueueFrame(BuildPlayerStatus({s->c().OwnSeat(), 1, StatusReady}));
    }
    loop.RunFor(2000);
    ASSERT_EQ(a->c().link.inGame, -1);
    EXPECT_TRUE(a->game->GameTimersOn());
    EXPECT_TRUE(b->game->GameTimersOn());

    // A drops every pair at once into one column and tops out; B waits.
    a->keys.Press(ScanDown);
    for (int s = 0; s < 120 && server->Results() == 0; ++s) {
        loop.RunFor(1000);
    }
    ASSERT_EQ(server->Results(), 1);
    EXPECT_GE(a->game->pairsDealt, 5);
    EXPECT_GE(b->game->pairsDealt, 1);
    for (Seat* s : {a.get(), b.get()}) {
        EXPECT_EQ(s->c().engine.link.gameNumber, 1);
    }
    EXPECT_EQ(b->c().screen.hero.Grade[0], std::vector<std::string>{" 97"});
    EXPECT_EQ(a->c().screen.hero.Grade[0], std::vector<std::string>{"-100"});

    b.reset();
    a.reset();
    server.reset();
    fs::remove_all(dir);
}

// Frames start every 35 ms of the clock however long the work after each
// frame takes (the hook stands for a repaint of the toolkit's layer).
TEST(ClientGame, WorkAfterAFrameDoesNotDelayTheNext) {
    VirtualClock clock{1000};
    EventLoop loop(clock);
    auto server = std::make_unique<TableServer>(loop, TableOptions{});
    auto seat = std::make_unique<Seat>(loop, *server, "alice", fs::path{});
    std::vector<std::uint32_t> starts;
    for (std::uint32_t afterMs : {0u, 4u, 20u}) {
        starts.clear();
        seat->game->afterFrame = [&] {
            starts.push_back(clock.Now());
            clock.Advance(afterMs);
        };
        seat->game->SwitchFrameTimer(true);
        loop.RunFor(400);
        seat->game->SwitchFrameTimer(false);
        ASSERT_GE(starts.size(), 8u) << afterMs;
        for (std::size_t i = 1; i < starts.size(); ++i) {
            EXPECT_EQ(starts[i] - starts[i - 1], 35u) << "after " << afterMs << " ms, frame " << i;
        }
    }
    seat.reset();
    server.reset();
}

} // namespace
