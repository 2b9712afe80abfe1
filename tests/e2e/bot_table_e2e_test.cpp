// Two bot seats, each behind a hall on a bus of its own and with its own
// program folder, play two games in a row at the table-server program over
// loopback on the real clock: the first started by the bots' ready, the
// second by the automatic ready. Both wells, both history files and the
// server's log must agree; at the end the halls send the bots away.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <tuple>

#include <gtest/gtest.h>

#include "services/ini_file.h"
#include "services/key_bindings.h"
#include "tests/e2e/hall_process.h"
#include "tests/e2e/server_log.h"
#include "tools/table_server/loopback_seat.h"

namespace fs = std::filesystem;
using e2e::BuildDir;
using e2e::FileText;
using e2e::HallProcess;
using e2e::Steady;
using std::chrono::milliseconds;

namespace {

// Generous: the sanitizer build on a loaded machine plays slowly.
constexpr int StartLimit = 60000;  // ms from the launch to the bot's ready
constexpr int GameLimit = 240000;  // ms for one game to its result
constexpr int AnswerLimit = 20000; // ms for a hall's answer or the log to show a frame

// A bot's wells file: (game, "own" or "mirror", landing) to the shared fields.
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

int Count(const Wells& wells, int game, const std::string& which) {
    int n = 0;
    for (const auto& [key, cells] : wells)
        n += std::get<0>(key) == game && std::get<1>(key) == which ? 1 : 0;
    return n;
}

// Lines of the server log received from a seat with the command; `status`
// picks frames 16 by their value byte (15): "" any, "leave" none, "ready" 1.
int LoggedFrames(const std::string& log, int seat, int command, const std::string& status = "") {
    int n = 0;
    std::istringstream lines(log);
    const std::string from =
        "seat " + std::to_string(seat) + " cmd " + std::to_string(command) + ":";
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" <- ") == std::string::npos || line.find(from) == std::string::npos)
            continue;
        std::string value = "0";
        std::istringstream tokens(line);
        for (std::string t; tokens >> t;)
            if (t.rfind("15=", 0) == 0)
                value = t.substr(3);
        if (status.empty() || (status == "leave" && value == "0") ||
            (status == "ready" && value == "1"))
            ++n;
    }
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

struct BotTable : ::testing::Test {
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("qvrn-bot-table-" + std::to_string(getpid()) + "-" +
                                           std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A program folder of its own: the game's pictures and sounds, its
    // settings, and a private bus beside it.
    fs::path Seat(const std::string& name) {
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

    std::unique_ptr<HallProcess> Launch(const std::string& name, std::uint16_t port,
                                        const std::string& seed) {
        const fs::path folder = Seat(name);
        const std::string line =
            name + "$hall-key-of-" + name + "$127.0.0.1$" + std::to_string(port) + "$local$0$";
        return std::make_unique<HallProcess>(
            (dir / name / "bus").string(), line, BuildDir() + "/tools/bot-seat",
            std::vector<std::string>{"--seed", seed, "--stack-from", "3", "--folder",
                                     folder.string(), "--wells", (dir / name / "wells").string()});
    }
};

TEST_F(BotTable, TwoBotsPlayTwoGamesThatBothWellsAndBothSheetsAgreeOn) {
    const std::string logPath = (dir / "table.log").string();
    TableServerProcess server(BuildDir() + "/tools/table-server",
                              {"--port", "0", "--seed", "11", "--log", logPath}, AnswerLimit);
    ASSERT_NE(server.Port(), 0) << "table-server did not print its port";
    auto a = Launch("alice", server.Port(), "1");
    auto b = Launch("bob", server.Port(), "2");
    ASSERT_GT(a->ClientPid(), 0);
    ASSERT_GT(b->ClientPid(), 0);

    for (HallProcess* h : {a.get(), b.get()})
        ASSERT_TRUE(h->WaitFor("bot-seat: ready at seat", StartLimit));
    for (HallProcess* h : {a.get(), b.get()})
        ASSERT_TRUE(h->WaitFor("bot-seat: game 1 started", GameLimit));
    for (HallProcess* h : {a.get(), b.get()})
        ASSERT_TRUE(h->WaitFor("bot-seat: game 2 started", GameLimit));
    // The second result is in both history files; the next automatic ready
    // is ten seconds away.
    const auto sheets = [&](const char* section) {
        return FileText((dir / "alice/folder/info.qk").string()).find(section) !=
                   std::string::npos &&
               FileText((dir / "bob/folder/info.qk").string()).find(section) != std::string::npos;
    };
    ASSERT_TRUE(WaitUntil([&] { return sheets("[juNum:2]"); }, GameLimit));
    // Both history files hold both games; A's lists 0, 1, 4, 5 are B's
    // 1, 0, 5, 4. (Leaving the table deletes them.)
    classIniFile ha;
    classIniFile hb;
    ha.INIFileName = (dir / "alice/folder/info.qk").string();
    hb.INIFileName = (dir / "bob/folder/info.qk").string();
    const std::pair<int, int> swapped[] = {{0, 1}, {1, 0}, {4, 5}, {5, 4}};
    for (const char* section : {"juNum:1", "juNum:2"}) {
        for (auto [la, lb] : swapped) {
            const std::string countA = ha.GetIniKey(section, CountKey(la));
            ASSERT_FALSE(countA.empty()) << section << " list " << la;
            EXPECT_EQ(countA, hb.GetIniKey(section, CountKey(lb)));
            for (int j = 0; j < std::stoi(countA); ++j)
                EXPECT_EQ(ha.GetIniKey(section, CountKey(la) + "( " + std::to_string(j) + " )"),
                          hb.GetIniKey(section, CountKey(lb) + "( " + std::to_string(j) + " )"));
        }
    }

    for (HallProcess* h : {a.get(), b.get()}) {
        h->Order("771");
        EXPECT_TRUE(h->WaitFor("<- 1024 HallIdle", AnswerLimit));
    }
    std::string log;
    EXPECT_TRUE(WaitUntil(
        [&] {
            log = FileText(logPath);
            return LoggedFrames(log, 1, 16, "leave") >= 1 && LoggedFrames(log, 2, 16, "leave") >= 1;
        },
        AnswerLimit));

    // Each bot readied once; the second game began by the automatic ready.
    for (HallProcess* h : {a.get(), b.get()}) {
        int readies = 0;
        for (const std::string& l : h->lines)
            readies += l.find("bot-seat: ready at seat") != std::string::npos ? 1 : 0;
        EXPECT_EQ(readies, 1);
    }
    for (int seat : {1, 2}) {
        EXPECT_EQ(LoggedFrames(log, seat, 16, "ready"), 2) << "seat " << seat;
        EXPECT_EQ(LoggedFrames(log, seat, 16, "leave"), 1) << "seat " << seat;
    }
    EXPECT_NE(log.find("cmd 18:"), std::string::npos);
    EXPECT_NE(log.find("32-259=redacted"), std::string::npos);
    EXPECT_EQ(log.find("hall-key-of"), std::string::npos);
    for (int index : e2e::LoggedLoginBytes(log))
        EXPECT_TRUE(index < 32 || index > 259) << "login byte " << index << " in the log";

    // Every own landing of one bot is the other's mirror landing; the
    // winner's last landing may be left unreplayed by the win.
    const Wells wa = ReadWells(dir / "alice" / "wells");
    const Wells wb = ReadWells(dir / "bob" / "wells");
    for (int game : {1, 2}) {
        const std::tuple<const Wells*, const Wells*, const char*> pairs[] = {{&wa, &wb, "alice"},
                                                                             {&wb, &wa, "bob"}};
        for (auto [own, mirror, who] : pairs) {
            const int landed = Count(*own, game, "own");
            const int replayed = Count(*mirror, game, "mirror");
            EXPECT_GE(landed, 3) << who << " in game " << game;
            EXPECT_TRUE(replayed == landed || replayed == landed - 1)
                << who << " landed " << landed << " pairs in game " << game << ", replayed "
                << replayed;
            for (int n = 1; n <= std::min(landed, replayed); ++n)
                EXPECT_EQ(own->at({game, "own", n}), mirror->at({game, "mirror", n}))
                    << who << "'s landing " << n << " of game " << game;
        }
    }
}

} // namespace
