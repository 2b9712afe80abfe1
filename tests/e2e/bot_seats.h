// Bot seats behind halls of their own for the end-to-end tests: a test
// folder, each bot's program folder and private bus, its launch, and what its
// wells file and history file must agree on with the other bot's.
#pragma once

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

namespace e2e {

namespace fs = std::filesystem;

// A bot's wells file: (game, "own" or "mirror", landing) to the shared fields.
using Wells = std::map<std::tuple<int, std::string, int>, std::string>;

inline Wells ReadWells(const fs::path& path) {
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

inline int CountWells(const Wells& wells, int game, const std::string& which) {
    int n = 0;
    for (const auto& [key, cells] : wells)
        n += std::get<0>(key) == game && std::get<1>(key) == which ? 1 : 0;
    return n;
}

inline bool WaitUntil(const std::function<bool()>& done, int ms) {
    const auto end = Steady::now() + milliseconds(ms);
    while (!done()) {
        if (Steady::now() > end)
            return false;
        std::this_thread::sleep_for(milliseconds(100));
    }
    return true;
}

// Every own landing of one bot in the game is the other's mirror landing;
// the winner's last landing may be left unreplayed by the win.
inline void ExpectWellsAgree(const Wells& wa, const Wells& wb, int game) {
    const std::tuple<const Wells*, const Wells*, const char*> pairs[] = {{&wa, &wb, "alice"},
                                                                         {&wb, &wa, "bob"}};
    for (auto [own, mirror, who] : pairs) {
        const int landed = CountWells(*own, game, "own");
        const int replayed = CountWells(*mirror, game, "mirror");
        EXPECT_GE(landed, 3) << who << " in game " << game;
        EXPECT_TRUE(replayed == landed || replayed == landed - 1)
            << who << " landed " << landed << " pairs in game " << game << ", replayed "
            << replayed;
        for (int n = 1; n <= std::min(landed, replayed); ++n)
            EXPECT_EQ(own->at({game, "own", n}), mirror->at({game, "mirror", n}))
                << who << "'s landing " << n << " of game " << game;
    }
}

// Both history files hold the game; A's lists 0, 1, 4, 5 are B's 1, 0, 5, 4.
inline void ExpectHistoriesAgree(const fs::path& a, const fs::path& b, const char* section) {
    classIniFile ha;
    classIniFile hb;
    ha.INIFileName = a.string();
    hb.INIFileName = b.string();
    const std::pair<int, int> swapped[] = {{0, 1}, {1, 0}, {4, 5}, {5, 4}};
    for (auto [la, lb] : swapped) {
        const std::string countA = ha.GetIniKey(section, CountKey(la));
        ASSERT_FALSE(countA.empty()) << section << " list " << la;
        EXPECT_EQ(countA, hb.GetIniKey(section, CountKey(lb)));
        for (int j = 0; j < std::stoi(countA); ++j)
            EXPECT_EQ(ha.GetIniKey(section, CountKey(la) + "( " + std::to_string(j) + " )"),
                      hb.GetIniKey(section, CountKey(lb) + "( " + std::to_string(j) + " )"));
    }
}

// A fresh folder for the test's bots, removed at its end.
struct BotSeats : ::testing::Test {
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("qvrn-bot-seats-" + std::to_string(getpid()) + "-" +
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

    // The bot behind its hall; `rest` is the launch line after the room
    // caption (the connection mode and the proxy fields).
    std::unique_ptr<HallProcess> Launch(const std::string& name, std::uint16_t port,
                                        const std::string& seed, const std::string& rest = "0$",
                                        const std::string& stackFrom = "3") {
        const fs::path folder = Seat(name);
        const std::string line =
            name + "$hall-key-of-" + name + "$127.0.0.1$" + std::to_string(port) + "$local$" + rest;
        return std::make_unique<HallProcess>(
            (dir / name / "bus").string(), line, BuildDir() + "/tools/bot-seat",
            std::vector<std::string>{"--seed", seed, "--stack-from", stackFrom, "--folder",
                                     folder.string(), "--wells", (dir / name / "wells").string()});
    }

    fs::path History(const std::string& name) const { return dir / name / "folder/info.qk"; }
};

} // namespace e2e
