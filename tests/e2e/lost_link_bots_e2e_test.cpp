// Bot seats over a lost or proxied link at the table-server program, on
// loopback and the real clock: a bot through microsocks plays a whole game
// against a direct bot, and a bot whose link the cut relay breaks while it
// waits for the answer to its chain report reconnects, or is refused.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/frames.h"
#include "services/ini_file.h"
#include "services/key_bindings.h"
#include "tests/e2e/hall_process.h"
#include "tests/e2e/server_log.h"
#include "tools/table_server/cut_relay.h"
#include "tools/table_server/loopback_seat.h"

namespace fs = std::filesystem;
using e2e::BuildDir;
using e2e::FileText;
using e2e::HallProcess;
using e2e::Steady;
using std::chrono::milliseconds;

namespace {

constexpr int StartLimit = 60000;  // ms from the launch to the bot's ready
constexpr int GameLimit = 300000;  // ms for one game to its result
constexpr int AnswerLimit = 20000; // ms for one step

// (game, "own" or "mirror", landing) to the well.
using Wells = std::map<std::tuple<int, std::string, int>, std::string>;

Wells ReadWells(const fs::path& path) {
    Wells wells;
    std::istringstream lines(FileText(path.string()));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string word, which, cells;
        int game = 0;
        int landing = 0;
        in >> word >> game >> which >> landing;
        std::getline(in >> std::ws, cells);
        wells[{game, which, landing}] = cells;
    }
    return wells;
}

int Count(const Wells& wells, const std::string& which) {
    int n = 0;
    for (const auto& [key, cells] : wells)
        n += std::get<0>(key) == 1 && std::get<1>(key) == which ? 1 : 0;
    return n;
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
    const auto end = Steady::now() + milliseconds(ms);
    while (!done()) {
        if (Steady::now() > end)
            return false;
        std::this_thread::sleep_for(milliseconds(100));
    }
    return true;
}

struct LostLinkBots : ::testing::Test {
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("qvrn-lost-link-bots-" + std::to_string(getpid()) + "-" +
                                           std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path Folder(const std::string& name) {
        const fs::path folder = dir / name / "folder";
        const fs::path game = fs::path(BuildDir()) / "game";
        fs::create_directories(folder);
        fs::create_directory_symlink(game / "image", folder / "image");
        fs::create_directory_symlink(game / "sound", folder / "sound");
        fs::copy_file(game / "set.ini", folder / "set.ini");
        fs::create_directories(dir / name / "bus");
        fs::permissions(dir / name / "bus", fs::perms::owner_all, fs::perm_options::replace);
        return folder;
    }

    // A bot behind its own hall; `rest` is the launch line after the room.
    std::unique_ptr<HallProcess> Launch(const std::string& name, std::uint16_t port,
                                        const std::string& rest, const std::string& seed,
                                        const std::string& stackFrom) {
        const fs::path folder = Folder(name);
        const std::string line =
            name + "$hall-key-of-" + name + "$127.0.0.1$" + std::to_string(port) + "$local$" + rest;
        return std::make_unique<HallProcess>(
            (dir / name / "bus").string(), line, BuildDir() + "/tools/bot-seat",
            std::vector<std::string>{"--seed", seed, "--stack-from", stackFrom, "--folder",
                                     folder.string(), "--wells", (dir / name / "wells").string()});
    }

    bool Result(const std::string& name) {
        return FileText((dir / name / "folder/info.qk").string()).find("[juNum:1]") !=
               std::string::npos;
    }

    // Every own landing of one bot is the other's mirror landing; the
    // winner's last may be left unreplayed by the win.
    void ExpectWellsAgree() {
        const Wells wa = ReadWells(dir / "alice" / "wells");
        const Wells wb = ReadWells(dir / "bob" / "wells");
        const std::tuple<const Wells*, const Wells*, const char*> pairs[] = {{&wa, &wb, "alice"},
                                                                             {&wb, &wa, "bob"}};
        for (auto [own, mirror, who] : pairs) {
            const int landed = Count(*own, "own");
            const int replayed = Count(*mirror, "mirror");
            EXPECT_GE(landed, 3) << who;
            EXPECT_TRUE(replayed == landed || replayed == landed - 1)
                << who << " landed " << landed << ", replayed " << replayed;
            for (int n = 1; n <= std::min(landed, replayed); ++n)
                EXPECT_EQ(own->at({1, "own", n}), mirror->at({1, "mirror", n}))
                    << who << "'s landing " << n;
        }
    }

    // A's lists 0, 1, 4, 5 of the history file are B's 1, 0, 5, 4.
    void ExpectSheetsAgree() {
        classIniFile ha;
        classIniFile hb;
        ha.INIFileName = (dir / "alice/folder/info.qk").string();
        hb.INIFileName = (dir / "bob/folder/info.qk").string();
        const std::pair<int, int> swapped[] = {{0, 1}, {1, 0}, {4, 5}, {5, 4}};
        for (auto [la, lb] : swapped) {
            const std::string countA = ha.GetIniKey("juNum:1", CountKey(la));
            ASSERT_FALSE(countA.empty()) << "list " << la;
            EXPECT_EQ(countA, hb.GetIniKey("juNum:1", CountKey(lb)));
            for (int j = 0; j < std::stoi(countA); ++j)
                EXPECT_EQ(ha.GetIniKey("juNum:1", CountKey(la) + "( " + std::to_string(j) + " )"),
                          hb.GetIniKey("juNum:1", CountKey(lb) + "( " + std::to_string(j) + " )"));
        }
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
    auto a = Launch("alice", server.Port(),
                    "5$127.0.0.1$" + std::to_string(socksPort) + "$qvrn$pa55-word$", "1", "3");
    auto b = Launch("bob", server.Port(), "0$", "2", "3");
    for (HallProcess* h : {a.get(), b.get()})
        ASSERT_TRUE(h->WaitFor("bot-seat: ready at seat", StartLimit));
    ASSERT_TRUE(WaitUntil([&] { return Result("alice") && Result("bob"); }, GameLimit));
    ExpectSheetsAgree();
    ExpectWellsAgree();
}

// Before the server's answer to A's chain report: only keep-alives can be
// on their way then.
bool AnswerToTheChainReport(const std::vector<RelayedFrame>& seen, const WireFrame& next) {
    bool reported = false;
    for (const RelayedFrame& f : seen)
        reported = reported || (!f.toSeat && IsChainReport(f.frame));
    return reported && next.command() == CmdAttack && next.subKind() != 2;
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
    CutRelay relay(server.Port(), AnswerToTheChainReport, k.halfFrame);
    auto a = Launch("alice", relay.Port(), "0$", "1", "12");
    auto b = Launch("bob", server.Port(), "0$", "2", "3");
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
    ExpectSheetsAgree();
    ExpectWellsAgree();
}

INSTANTIATE_TEST_SUITE_P(Runs, CutBots,
                         ::testing::Values(CutRun{"between_frames", false, "1"},
                                           CutRun{"in_a_frame", true, "1"},
                                           CutRun{"refused", false, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
