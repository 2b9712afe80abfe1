/*
 * Tests the game result: ShowGameResult reads a result frame into score-board lines, coins, win
 * and loss counts, captions, hall-of-fame lists and the next countdown, and writes the sheet as
 * keys into an INI-style history file. LoadResultSheet reads a stored sheet back into the board.
 * ResultFrame assembles result frames byte by byte from two BlockSpec values. SheetClient gives
 * each test its own temporary program folder, with own seat 1 against seat 2, and a classIniFile
 * aimed at the same history file the client writes so tests can read its keys. Sheet lines are GBK
 * and are compared after conversion to UTF-8.
 */
#include "link/result_sheet.h"

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "link/dispatch.h"
#include "platform/text.h"
#include "tests/link/link_fixture.h"

namespace fs = std::filesystem;

namespace {

// One player's block of a result frame. Outcome 1 is taken as a win, 2 as a loss, and 0 as
// neither, which shows the loss form.
struct BlockSpec {
    std::uint8_t seat = 1;
    std::uint64_t delta = 0;
    std::array<std::uint8_t, 8> chains{};
    std::uint8_t level = 0;
    std::uint8_t outcome = 0;
};

// The stake is written high byte first, so 100 becomes 0, 0, 0, 100. Each 64-bit delta is written
// low byte first. Block n starts at firstBlock + n * blockSize.
WireFrame ResultFrame(std::uint32_t stake, BlockSpec a, BlockSpec b, std::uint8_t currency = 1) {
    WireFrame f;
    f[FrameAt::command] = CmdResult;
    for (int i = 0; i < 4; ++i)
        f[ResultAt::stake + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(stake >> (24 - 8 * i));
    f[ResultAt::currency] = currency;
    int n = 0;
    for (const BlockSpec& s : {a, b}) {
        const std::size_t at =
            ResultAt::firstBlock + ResultAt::blockSize * static_cast<std::size_t>(n++);
        f[at + ResultAt::seat] = s.seat;
        for (std::size_t i = 0; i < 8; ++i) {
            f[at + ResultAt::delta + i] = static_cast<std::uint8_t>(s.delta >> (8 * i));
            f[at + ResultAt::chainCounts + i] = s.chains[i];
        }
        f[at + ResultAt::level] = s.level;
        f[at + ResultAt::outcome] = s.outcome;
    }
    return f;
}

// Converts each GBK line to UTF-8 so sheets compare with readable literals.
std::vector<std::string> Utf8(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(GbkToUtf8(l));
    return out;
}

// A seated client (own seat 1) with a program folder of its own.
struct SheetClient : LinkFixture {
    // The test name plus a random number keeps each fixture's folder apart, so the same test built
    // several times, as in the case loop below, does not share a history file. History reads
    // info.qk in that folder, the file the client writes.
    SheetClient() {
        dir = fs::temp_directory_path() /
              ("qvrn-result-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        c().programFolder = ProgramFolder{dir.string()};
        history.INIFileName = DiskPath(c().programFolder, "\\info.qk");
        Seat(1, 2);
    }
    // Each fixture deletes its own folder and the history file inside it.
    ~SheetClient() { fs::remove_all(dir); }

    // Lists 0, 1, 4 and 5 are cleared first, as the dispatcher does before showing a result, while
    // lists 2 and 3 are left alone.
    void Show(const WireFrame& f) {
        for (int i : {0, 1, 4, 5})
            State(i).clear();
        ShowGameResult(c(), f);
    }
    std::vector<std::string>& State(int i) {
        return c().screen.score.State[static_cast<std::size_t>(i)];
    }
    HallOfFame& Hero() { return c().screen.hero; }
    PlayerInfo& Player(int p) { return c().link.playerInfo[static_cast<std::size_t>(p)]; }
    std::string File() const { return ReadWholeFile(history.INIFileName).bytes; }

    fs::path dir;
    classIniFile history;
};

class ResultSheet : public ::testing::Test, public SheetClient {};

// Each case builds a new client with its own folder. A 100 stake and a 97 win add a 3% tax line
// and take coins from 500 to 597. A 100 loss takes 60 coins to 0. A 0 loss keeps 60. Every sheet
// has 14 lines: the stake, a blank, eight chain lines and four total lines.
TEST(ResultSheetCases, SheetsOfAWinAndTwoLosses) {
    struct Case {
        const char* what;
        std::uint32_t stake;
        BlockSpec own;
        double coinsBefore, coinsAfter;
        std::vector<std::string> tail; // the sheet after its eight chain lines
        std::vector<std::string> totals;
        std::string grade;
    } cases[] = {
        {"win 100/97",
         100,
         {1, 97, {2, 0, 1}, 0, 1},
         500,
         597,
         {"总分： 100金币", "-----------", "扣税3%", "总分： 97金币"},
         {"", "总分： 97金币"},
         " 97"},
        {"loss 100/100",
         100,
         {1, 100, {}, 0, 2},
         60,
         0,
         {"总分： - 100金币", "-----------", "", "总分:  - 100金币"},
         {"", "总分： - 100金币"},
         "-100"},
        {"loss 0/0",
         0,
         {1, 0, {}, 0, 2},
         60,
         60,
         {"总分：  0金币", "-----------", "", "总分：   0金币"},
         {"", "总分：   0金币"},
         " 0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SheetClient t;
        t.Player(0).coins = k.coinsBefore;
        t.Show(ResultFrame(k.stake, k.own, {2, 0, {}, 0, 0}));
        const auto sheet = Utf8(t.State(0));
        ASSERT_EQ(sheet.size(), 14u);
        EXPECT_EQ(sheet[0], "房间底金： " + std::to_string(k.stake) + "金币");
        EXPECT_EQ(sheet[1], "");
        const std::vector<std::string> tail(sheet.begin() + 10, sheet.end());
        EXPECT_EQ(tail, k.tail);
        EXPECT_EQ(Utf8(t.State(4)), k.totals);
        EXPECT_EQ(t.Hero().Grade[0], std::vector<std::string>{k.grade});
        EXPECT_EQ(t.Player(0).coins, k.coinsAfter);
        // The coin caption is the whole number of coins followed by the currency word.
        EXPECT_EQ(GbkToUtf8(t.c().engine.screen.cashCaption[0]),
                  std::to_string(static_cast<long long>(k.coinsAfter)) + "金币");
    }
}

// Chain count i is shown as a (4+i)-chain line, so {2, 0, 1} gives a 4-chain line for 2 and a
// 6-chain line for 1, and zero counts give empty lines. The winner's wins and the loser's losses
// each go up by one, and the hall-of-fame scores are signed.
TEST_F(ResultSheet, ChainLinesCountersAndTotalsOfBothPlayers) {
    Show(ResultFrame(100, {1, 97, {2, 0, 1}, 0, 1}, {2, 100, {}, 0, 2}));
    const auto sheet = Utf8(State(0));
    const std::vector<std::string> chains(sheet.begin() + 2, sheet.begin() + 10);
    EXPECT_EQ(chains,
              (std::vector<std::string>{"四连击：2次", "", "六连击：1次", "", "", "", "", ""}));
    EXPECT_EQ(Player(0).wins, 1);
    EXPECT_EQ(Player(1).losses, 1);
    EXPECT_EQ(Hero().sunScore[0], "97");
    EXPECT_EQ(Hero().sunScore[1], "-100");
}

// Outcome 0 gives a 12-line sheet whose total is the delta with a minus sign. Coins and counters
// are unchanged, yet the session score still records -30.
TEST_F(ResultSheet, OtherOutcomeShowsTheLossFormAndChangesNoCounters) {
    Player(0).coins = 300;
    Player(0).wins = 4;
    Player(0).losses = 5;
    Show(ResultFrame(100, {1, 30, {}, 0, 0}, {2, 0, {}, 0, 0}));
    const auto sheet = Utf8(State(0));
    ASSERT_EQ(sheet.size(), 12u); // no stake total, no hyphen line
    EXPECT_EQ(sheet[10], "");
    EXPECT_EQ(sheet[11], "总分:  - 30金币");
    EXPECT_EQ(Player(0).coins, 300);
    EXPECT_EQ(Player(0).wins, 4);
    EXPECT_EQ(Player(0).losses, 5);
    EXPECT_EQ(c().link.sessionScore[0], -30);
}

// With own seat 2, the block for seat 8 fills player 0 and the block for seat 1 fills player 1.
TEST_F(ResultSheet, BlocksGoToThePlayerOfTheirSeat) {
    // Own seat 2 (index 1): seat 1 (index 0) is the opponent, seat 8 (index 3) this client.
    Seat(2, 1);
    Show(ResultFrame(100, {1, 100, {}, 0, 2}, {8, 97, {}, 0, 1}));
    EXPECT_EQ(Hero().Grade[0], std::vector<std::string>{" 97"});
    EXPECT_EQ(Hero().Grade[1], std::vector<std::string>{"-100"});
}

// Only this player's level caption is rewritten. Currency 2 switches the unit word from coins to
// bars. Level 0 has an empty name.
TEST_F(ResultSheet, LevelCaptionAndCurrency) {
    c().engine.screen.levelCaption[1] = "kept";
    Show(ResultFrame(100, {1, 97, {}, 14, 1}, {2, 100, {}, 41, 2}, 2));
    EXPECT_EQ(GbkToUtf8(c().engine.screen.levelCaption[0]), "第十四级");
    EXPECT_EQ(c().engine.screen.levelCaption[1], "kept");
    EXPECT_EQ(GbkToUtf8(c().engine.screen.cashCaption[0]), "97金条");
    const std::pair<int, const char*> names[] = {{1, "第一级"},    {10, "第十级"},
                                                 {20, "第二十级"}, {21, "第二十一级"},
                                                 {40, "第四十级"}, {0, ""}};
    for (auto [level, name] : names)
        EXPECT_EQ(GbkToUtf8(LevelName(level)), name) << level;
}

// The result ends the game, clears the ready latch and the prepared table, starts a 10-second
// countdown from now, shows the board and posts the start notice and one talk line.
TEST_F(ResultSheet, AfterTheResultTheCountdownRunsAndNoGame) {
    c().link.inGame = -1;
    c().link.tablePrepared = -1;
    c().engine.screen.buttonLatch[ButtonReady] = -1;
    Show(ResultFrame(100, {1, 97, {}, 0, 1}, {2, 100, {}, 0, 2}));
    EXPECT_EQ(c().link.inGame, 0);
    EXPECT_EQ(c().link.tablePrepared, 0);
    EXPECT_EQ(c().engine.screen.buttonLatch[ButtonReady], 0);
    EXPECT_TRUE(c().link.gates.patternCountdownOn);
    EXPECT_EQ(c().link.countdownValue, 10);
    EXPECT_EQ(c().engine.link.readySecondsA, 10);
    EXPECT_EQ(c().link.readyCountdownBase, loop.Now());
    EXPECT_EQ(c().engine.link.countdownStarted, 1);
    EXPECT_EQ(c().link.scoreShownAt, loop.Now());
    EXPECT_TRUE(c().screen.score.visible);
    EXPECT_EQ(c().screen.numberCaption, "10");
    ASSERT_EQ(c().screen.sysmsg[1].size(), 1u);
    EXPECT_EQ(GbkToUtf8(c().screen.sysmsg[1][0]), "游戏将在15秒内开始");
    EXPECT_EQ(c().screen.talkLines.size(), 1u);
}

// With the boss key active, the sheet is still built but the board stays hidden.
TEST_F(ResultSheet, TheBossKeyKeepsTheBoardHidden) {
    c().screen.bossKeyActive = -1;
    Show(ResultFrame(100, {1, 97, {}, 0, 1}, {2, 100, {}, 0, 2}));
    EXPECT_FALSE(c().screen.score.visible);
    EXPECT_EQ(State(0).size(), 14u);
}

TEST_F(ResultSheet, ThirdGameIsStoredUnderItsNumber) {
    for (int game = 0; game < 3; ++game)
        Show(ResultFrame(100, {1, 97, {}, 0, 1}, {2, 100, {}, 0, 2}));
    EXPECT_EQ(c().engine.link.gameNumber, 3);
    EXPECT_EQ(Hero().Num, (std::vector<std::string>{"  1", "  2", "  3"}));
    EXPECT_EQ(Hero().sunScore[0], "291");
    EXPECT_EQ(history.GetIniKey("juNum:3", "count( 0 )"), "14");
    EXPECT_EQ(history.GetIniKey("juNum:3", "count( 5 )"), "2");
    EXPECT_EQ(GbkToUtf8(history.GetIniKey("juNum:3", "count( 0 )( 13 )")), "总分： 97金币");
}

// A stake of 2^31 and a delta of 2^60 print as full whole numbers, with no sign wrap and no
// exponent.
TEST_F(ResultSheet, LargeNumbersArePlainWholeNumbers) {
    Show(ResultFrame(0x80000000u, {1, 1ull << 60, {}, 0, 1}, {2, 0, {}, 0, 2}));
    EXPECT_EQ(GbkToUtf8(State(0)[0]), "房间底金： 2147483648金币");
    EXPECT_EQ(GbkToUtf8(State(0).back()), "总分： 1152921504606846976金币");
}

// Writing each ResultSheetKeys entry one call at a time into a second file must give the same
// bytes as the client's own history file after two games.
TEST_F(ResultSheet, TheBatchWriteEqualsOneWriteALine) {
    classIniFile perLine;
    perLine.INIFileName = DiskPath(c().programFolder, "\\per-line.qk");
    for (const WireFrame& f :
         {ResultFrame(100, {1, 97, {2, 0, 1}, 0, 1}, {2, 100, {0, 0, 3}, 0, 2}),
          ResultFrame(100, {1, 100, {}, 0, 2}, {2, 97, {}, 0, 1})}) {
        Show(f);
        for (const IniKey& k : ResultSheetKeys(c().screen.score))
            ASSERT_TRUE(perLine
                            .WriteIniKey(ResultSection(static_cast<std::uint16_t>(
                                             c().engine.link.gameNumber)),
                                         k.key, k.value)
                            .ok);
    }
    EXPECT_EQ(ReadWholeFile(perLine.INIFileName).bytes, File());
}

// The stored count of 14 cuts 16 lines down to 14, and an empty stored line comes back as a single
// space. A missing section and game 0 leave the board exactly as it was.
TEST_F(ResultSheet, LoadingPutsTheStoredSheetBack) {
    Show(ResultFrame(100, {1, 97, {2}, 0, 1}, {2, 100, {}, 0, 2}));
    const ScoreBoard stored = c().screen.score;

    for (auto& list : c().screen.score.State)
        list.assign(16, "x");
    LoadResultSheet(c(), 1);
    ASSERT_EQ(State(0).size(), 14u); // 16 lines cut to 14
    EXPECT_EQ(State(0)[0], stored.State[0][0]);
    EXPECT_EQ(State(0)[1], " "); // an empty line comes back as one blank
    EXPECT_EQ(State(0)[2], stored.State[0][2]);
    EXPECT_EQ(State(5).size(), 2u);
    EXPECT_EQ(State(2).size(), 16u); // lists 2 and 3 are not touched

    const auto before = c().screen.score.State;
    LoadResultSheet(c(), 7); // missing section
    LoadResultSheet(c(), 0);
    EXPECT_EQ(c().screen.score.State, before);
}

// With a count that is too large, negative, not a number, or empty, list 0 is unchanged. List 1 is
// unchanged too although its own count is valid, because loading stops at the first bad count.
TEST_F(ResultSheet, ADamagedCountIsTakenAsMissing) {
    for (const char* count : {"99999999", "65", "-1", "1e3", "3x", ""}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(
            WriteFileAtomic(history.INIFileName, std::string("[juNum:1]\r\ncount( 0 )=") + count +
                                                     "\r\ncount( 1 )=1\r\ncount( 1 )( 0 )=b\r\n")
                .ok);
        State(0) = {"a"};
        State(1) = {"a"};
        LoadResultSheet(c(), 1);
        EXPECT_EQ(State(0), std::vector<std::string>{"a"});
        EXPECT_EQ(State(1), std::vector<std::string>{"a"}); // the group stops
    }
}

// When the folder does not exist, the write fails and is reported on stderr. The sheet still
// shows, the game number still advances, and a direct save reports failure.
TEST_F(ResultSheet, AFailedWriteIsReportedAndTheResultStillShows) {
    c().programFolder = ProgramFolder{(dir / "missing-folder").string()};
    ::testing::internal::CaptureStderr();
    Show(ResultFrame(100, {1, 97, {}, 0, 1}, {2, 100, {}, 0, 2}));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("result history"), std::string::npos);
    EXPECT_EQ(State(0).size(), 14u);
    EXPECT_EQ(c().engine.link.gameNumber, 1);
    EXPECT_FALSE(SaveResultSheet(c(), 1).ok);
}

// The dispatcher takes display numbers by seat, so own seat 1 in the second block gives 9. It
// clears the lists it refills but not list 2, empties the own board, swaps the imgTiShi pictures,
// hides the action images, asks for a redraw and, with music on, stops sound 5.
TEST_F(ResultSheet, TheDispatcherEndsTheGameAndShowsTheResult) {
    c().engine.ownBoard.Cell(15, 1).occupied = 1;
    for (auto& list : c().screen.score.State)
        list.assign(3, "old");
    c().screen.imgTiShiVisible = {false, true};
    c().screen.actionImagesShown = true;
    WireFrame f = ResultFrame(100, {2, 100, {}, 0, 2}, {1, 97, {}, 0, 1});
    f[ResultAt::firstBlock + ResultAt::displayNumber] = 7;
    f[ResultAt::firstBlock + ResultAt::blockSize + ResultAt::displayNumber] = 9;
    sound.musicOn = true;
    DispatchServerFrame(c(), f);
    EXPECT_EQ(c().engine.scene.ownDisplayNumber, 9);
    EXPECT_EQ(c().engine.scene.otherDisplayNumber, 7);
    EXPECT_EQ(State(0).size(), 14u); // the old lines went first
    EXPECT_EQ(State(4).size(), 2u);
    EXPECT_EQ(State(2).size(), 3u);
    EXPECT_EQ(c().engine.ownBoard.Cell(15, 1).occupied, 0);
    EXPECT_EQ(c().screen.imgTiShiVisible, (std::array<bool, 2>{true, false}));
    EXPECT_FALSE(c().screen.actionImagesShown);
    EXPECT_EQ(c().engine.scene.textRedraw, 1);
    EXPECT_EQ(sound.stops, std::vector<int>{5});
}

} // namespace
