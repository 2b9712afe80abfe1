#include "link/result_sheet.h"

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

struct BlockSpec {
    std::uint8_t seat = 1;
    std::uint64_t delta = 0;
    std::array<std::uint8_t, 8> chains{};
    std::uint8_t level = 0;
    std::uint8_t outcome = 0;
};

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

std::vector<std::string> Utf8(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(GbkToUtf8(l));
    return out;
}

class ResultSheet : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("qvrn-result-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        folder = ProgramFolder{dir.string()};
        r.history.INIFileName = DiskPath(folder, "\\info.qk");
        r.ownSeat = 1;
    }
    void TearDown() override { fs::remove_all(dir); }

    void Show(const WireFrame& f, std::uint32_t now = 5000) {
        for (int i : {0, 1, 4, 5})
            r.Score.State[static_cast<std::size_t>(i)].clear();
        ShowGameResult(r, f, now);
    }
    std::string File() const { return ReadWholeFile(r.history.INIFileName).bytes; }

    fs::path dir;
    ProgramFolder folder;
    ResultState r;
};

TEST_F(ResultSheet, SheetsOfAWinAndTwoLosses) {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r = ResultState{};
        r.ownSeat = 1;
        r.history.INIFileName = DiskPath(folder, "\\info.qk");
        r.players[0].coins = c.coinsBefore;
        Show(ResultFrame(c.stake, c.own, {2, 0, {}, 0, 0}));
        const auto sheet = Utf8(r.Score.State[0]);
        ASSERT_EQ(sheet.size(), 14u);
        EXPECT_EQ(sheet[0], "房间底金： " + std::to_string(c.stake) + "金币");
        EXPECT_EQ(sheet[1], "");
        const std::vector<std::string> tail(sheet.begin() + 10, sheet.end());
        EXPECT_EQ(tail, c.tail);
        EXPECT_EQ(Utf8(r.Score.State[4]), c.totals);
        EXPECT_EQ(r.Hero.Grade[0], std::vector<std::string>{c.grade});
        EXPECT_EQ(r.players[0].coins, c.coinsAfter);
        EXPECT_EQ(GbkToUtf8(r.players[0].cashCaption),
                  std::to_string(static_cast<long long>(c.coinsAfter)) + "金币");
    }
    // The chain lines of the win.
    r = ResultState{};
    r.ownSeat = 1;
    r.history.INIFileName = DiskPath(folder, "\\info.qk");
    Show(ResultFrame(100, {1, 97, {2, 0, 1}, 0, 1}, {2, 100, {}, 0, 2}));
    const auto sheet = Utf8(r.Score.State[0]);
    const std::vector<std::string> chains(sheet.begin() + 2, sheet.begin() + 10);
    EXPECT_EQ(chains,
              (std::vector<std::string>{"四连击：2次", "", "六连击：1次", "", "", "", "", ""}));
    EXPECT_EQ(r.players[0].wins, 1);
    EXPECT_EQ(r.players[1].losses, 1);
    EXPECT_EQ(r.Hero.sunScore[0], "97");
    EXPECT_EQ(r.Hero.sunScore[1], "-100");
}

TEST_F(ResultSheet, OtherOutcomeShowsTheLossFormAndChangesNoCounters) {
    r.players[0] = {300, 4, 5, "old", false, ""};
    Show(ResultFrame(100, {1, 30, {}, 0, 0}, {2, 0, {}, 0, 0}));
    const auto sheet = Utf8(r.Score.State[0]);
    ASSERT_EQ(sheet.size(), 12u); // no stake total, no hyphen line
    EXPECT_EQ(sheet[10], "");
    EXPECT_EQ(sheet[11], "总分:  - 30金币");
    EXPECT_EQ(r.players[0].coins, 300);
    EXPECT_EQ(r.players[0].wins, 4);
    EXPECT_EQ(r.players[0].losses, 5);
    EXPECT_EQ(r.sessionScore[0], -30);
}

TEST_F(ResultSheet, BlocksGoToThePlayerOfTheirSeat) {
    // Own seat 2 (index 1): seat 1 (index 0) is the opponent, seat 8 (index 3) this client.
    r.ownSeat = 2;
    Show(ResultFrame(100, {1, 100, {}, 0, 2}, {8, 97, {}, 0, 1}));
    EXPECT_EQ(r.Hero.Grade[0], std::vector<std::string>{" 97"});
    EXPECT_EQ(r.Hero.Grade[1], std::vector<std::string>{"-100"});
    EXPECT_EQ(PlayerIndexOfSeat(1, 8), 1);
    EXPECT_EQ(PlayerIndexOfSeat(2, 1), 1);
    EXPECT_EQ(PlayerIndexOfSeat(1, 1), 0);
}

TEST_F(ResultSheet, LevelCaptionAndCurrency) {
    r.players[1].levelCaption = "kept";
    Show(ResultFrame(100, {1, 97, {}, 14, 1}, {2, 100, {}, 41, 2}, 2));
    EXPECT_EQ(GbkToUtf8(r.players[0].levelCaption), "第十四级");
    EXPECT_TRUE(r.players[0].levelToFront);
    EXPECT_EQ(r.players[1].levelCaption, "kept");
    EXPECT_FALSE(r.players[1].levelToFront);
    EXPECT_EQ(GbkToUtf8(r.players[0].cashCaption), "97金条");
    const std::pair<int, const char*> names[] = {{1, "第一级"},    {10, "第十级"},
                                                 {20, "第二十级"}, {21, "第二十一级"},
                                                 {40, "第四十级"}, {0, ""}};
    for (auto [level, name] : names)
        EXPECT_EQ(GbkToUtf8(LevelName(level)), name) << level;
}

TEST_F(ResultSheet, AfterTheResultTheCountdownRunsAndNoGame) {
    r.inGame = -1;
    r.tablePrepared = -1;
    r.buttonLatchReady = -1;
    Show(ResultFrame(100, {1, 97, {}, 0, 1}, {2, 100, {}, 0, 2}), 12345);
    EXPECT_EQ(r.inGame, 0);
    EXPECT_EQ(r.tablePrepared, 0);
    EXPECT_EQ(r.buttonLatchReady, 0);
    EXPECT_EQ(r.countdown.countdownValue, 10);
    EXPECT_EQ(r.countdown.readyCountdownBase, 12345u);
    EXPECT_EQ(r.countdown.countdownStarted, 1);
    EXPECT_EQ(r.scoreShownAt, 12345u);
    EXPECT_TRUE(r.Score.visible);
    EXPECT_EQ(GbkToUtf8(r.Sysmsg[1]), "游戏将在15秒内开始");
    EXPECT_EQ(r.talkLines.size(), 1u);
}

TEST_F(ResultSheet, ThirdGameIsStoredUnderItsNumber) {
    for (int game = 0; game < 3; ++game)
        Show(ResultFrame(100, {1, 97, {}, 0, 1}, {2, 100, {}, 0, 2}));
    EXPECT_EQ(r.gameNumber, 3);
    EXPECT_EQ(r.Hero.Num, (std::vector<std::string>{"  1", "  2", "  3"}));
    EXPECT_EQ(r.Hero.sunScore[0], "291");
    EXPECT_EQ(r.history.GetIniKey("juNum:3", "count( 0 )"), "14");
    EXPECT_EQ(r.history.GetIniKey("juNum:3", "count( 5 )"), "2");
    EXPECT_EQ(GbkToUtf8(r.history.GetIniKey("juNum:3", "count( 0 )( 13 )")), "总分： 97金币");
}

TEST_F(ResultSheet, LargeNumbersArePlainWholeNumbers) {
    Show(ResultFrame(0x80000000u, {1, 1ull << 60, {}, 0, 1}, {2, 0, {}, 0, 2}));
    EXPECT_EQ(GbkToUtf8(r.Score.State[0][0]), "房间底金： 2147483648金币");
    EXPECT_EQ(GbkToUtf8(r.Score.State[0].back()), "总分： 1152921504606846976金币");
}

TEST_F(ResultSheet, TheBatchWriteEqualsOneWriteALine) {
    classIniFile perLine;
    perLine.INIFileName = DiskPath(folder, "\\per-line.qk");
    for (const WireFrame& f :
         {ResultFrame(100, {1, 97, {2, 0, 1}, 0, 1}, {2, 100, {0, 0, 3}, 0, 2}),
          ResultFrame(100, {1, 100, {}, 0, 2}, {2, 97, {}, 0, 1})}) {
        Show(f);
        for (const IniKey& k : ResultSheetKeys(r.Score))
            ASSERT_TRUE(perLine.WriteIniKey(ResultSection(r.gameNumber), k.key, k.value).ok);
    }
    EXPECT_EQ(ReadWholeFile(perLine.INIFileName).bytes, File());
}

TEST_F(ResultSheet, LoadingPutsTheStoredSheetBack) {
    Show(ResultFrame(100, {1, 97, {2}, 0, 1}, {2, 100, {}, 0, 2}));
    const ScoreBoard stored = r.Score;

    ResultState other;
    other.history = r.history;
    for (auto& list : other.Score.State)
        list.assign(16, "x");
    LoadResultSheet(other, 1);
    ASSERT_EQ(other.Score.State[0].size(), 14u); // 16 lines cut to 14
    EXPECT_EQ(other.Score.State[0][0], stored.State[0][0]);
    EXPECT_EQ(other.Score.State[0][1], " "); // an empty line comes back as one blank
    EXPECT_EQ(other.Score.State[0][2], stored.State[0][2]);
    EXPECT_EQ(other.Score.State[5].size(), 2u);
    EXPECT_EQ(other.Score.State[2].size(), 16u); // lists 2 and 3 are not touched

    const auto before = other.Score;
    LoadResultSheet(other, 7); // missing section
    LoadResultSheet(other, 0);
    EXPECT_EQ(other.Score.State, before.State);
}

TEST_F(ResultSheet, ADamagedCountIsTakenAsMissing) {
    for (const char* count : {"99999999", "65", "-1", "1e3", "3x", ""}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(
            WriteFileAtomic(r.history.INIFileName, std::string("[juNum:1]\r\ncount( 0 )=") + count +
                                                       "\r\ncount( 1 )=1\r\ncount( 1 )( 0 )=b\r\n")
                .ok);
        r.Score.State[0] = {"a"};
        r.Score.State[1] = {"a"};
        LoadResultSheet(r, 1);
        EXPECT_EQ(r.Score.State[0], std::vector<std::string>{"a"});
        EXPECT_EQ(r.Score.State[1], std::vector<std::string>{"a"}); // the group stops
    }
}

TEST_F(ResultSheet, AFailedWriteIsReportedAndTheResultStillShows) {
    r.history.INIFileName = (dir / "missing-folder" / "info.qk").string();
    ::testing::internal::CaptureStderr();
    Show(ResultFrame(100, {1, 97, {}, 0, 1}, {2, 100, {}, 0, 2}));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("result history"), std::string::npos);
    EXPECT_EQ(r.Score.State[0].size(), 14u);
    EXPECT_EQ(r.gameNumber, 1);
    EXPECT_FALSE(SaveResultSheet(r, 1).ok);
}

} // namespace
