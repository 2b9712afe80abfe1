/*
 * Turns a result frame into score-board text. ShowGameResult reads the big-endian stake and two
 * player blocks. AddBlock appends each player's sheet lines to State[p] and total lines to State[p
 * + 4], adds a hall-of-fame grade, and updates the session score, the win and loss counters and
 * the captions. ShowGameResult then counts the game, shows the board, starts the ten-second ready
 * countdown and saves lists 0, 1, 4 and 5 under section "juNum:n". LoadResultSheet reads that
 * section back with the same CountKey and LineKey keys.
 */
#include "link/result_sheet.h"

#include <algorithm>
#include <cstdio>

#include "link/client.h"
#include "link/player_records.h"
#include "platform/text.h"
#include "services/key_bindings.h"

namespace {

// The lists that are saved, in save order: the two sheets, then their two totals; lists 2 and 3
// are never stored.
constexpr int SheetLists[] = {0, 1, 4, 5};
// More lines than any sheet has; a larger stored count is damage.
constexpr int MaxStoredLines = 64;

// A whole number as plain decimal text, never in exponent form.
std::string Whole(double value) {
    // %.0f rounds to a whole number with no exponent and no decimals, e.g. 1e9 gives "1000000000"
    // where std::to_string would append ".000000".
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// Line j of a list is stored under the list's count key followed by "( j )", so the count and its
// lines share one prefix.
std::string LineKey(int list, int line) {
    return CountKey(list) + "( " + std::to_string(line) + " )";
}

// A stored count: digits only, 0 to MaxStoredLines; anything else is -1.
int StoredCount(const std::string& text) {
    // At most two characters, all digits, so stoi gets at most 99 and can neither throw nor
    // overflow; e.g. "70" passes this test but is refused below as above 64.
    if (text.empty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int n = std::stoi(text);
    return n <= MaxStoredLines ? n : -1;
}

// The sheet's texts, GBK.
struct SheetTexts {
    std::string stake = Gbk(u8"房间底金： ");
    std::string coins = Gbk(u8"金币");
    std::string bars = Gbk(u8"金条");
    // Index i labels chainCounts[i]; a zero count gets an empty line instead of a label.
    std::array<std::string, 8> chains = {Gbk(u8"四连击："), Gbk(u8"五连击："),  Gbk(u8"六连击："),
                                         Gbk(u8"七连击："), Gbk(u8"八连击："),  Gbk(u8"九连击："),
                                         Gbk(u8"十连击："), Gbk(u8"十一连击：")};
    std::string times = Gbk(u8"次");
    std::string total = Gbk(u8"总分： ");
    std::string totalMinus = Gbk(u8"总分： - ");
    std::string totalTwoBlanks = Gbk(u8"总分：  ");
    std::string totalThreeBlanks = Gbk(u8"总分：   ");
    // Kept: the loss line has an ASCII colon, as stored sheets have it.
    std::string lossLine = Gbk(u8"总分:  - ");
    std::string hyphens = "-----------";
    std::string tax = Gbk(u8"扣税3%");
    std::string continueHint = Gbk(u8"请点击【继续】按钮继续游戏或按F5开始！");
    // Kept: the ticker says 15 seconds over a 10-second countdown.
    std::string startsSoon = Gbk(u8"游戏将在15秒内开始");
    std::string levelPrefix = Gbk(u8"第");
    std::string levelSuffix = Gbk(u8"级");
    // digits[0] is empty, so a units digit of 0 adds nothing to a level numeral.
    std::array<std::string, 10> digits = {"",          Gbk(u8"一"), Gbk(u8"二"), Gbk(u8"三"),
                                          Gbk(u8"四"), Gbk(u8"五"), Gbk(u8"六"), Gbk(u8"七"),
                                          Gbk(u8"八"), Gbk(u8"九")};
    std::string ten = Gbk(u8"十");
};

const SheetTexts& Texts() {
    // Built once on the first call and shared afterwards, so the GBK conversions run only once.
    static const SheetTexts texts;
    return texts;
}

std::string PadLeft3(const std::string& text) {
    // Right-aligns to width 3, e.g. "7" becomes "  7"; text of three or more characters is
    // returned whole.
    return text.size() >= 3 ? text : std::string(3 - text.size(), ' ') + text;
}

// Goes to the player index that the block's seat maps to relative to the own seat, so frame block
// order does not decide which list a player lands in.
void AddBlock(Client& c, const ResultBlock& b, std::uint32_t stake, bool coinsCurrency) {
    const SheetTexts& t = Texts();
    const auto p = static_cast<std::size_t>(PlayerIndexOfSeat(b.seat, c.OwnSeat()));
    PlayScreenFields& s = c.screen;
    auto& sheet = s.score.State[p];
    auto& totals = s.score.State[p + 4];
    auto& grade = s.hero.Grade[p];
    auto& session = c.link.sessionScore[p];
    PlayerInfo& player = c.link.playerInfo[p];
    const std::string stakeText = std::to_string(stake);
    const std::string d = Whole(b.delta);

    // A blank line and then eight chain lines; a zero count still adds an empty line, so every
    // sheet keeps the same line positions.
    sheet.emplace_back();
    for (std::size_t i = 0; i < 8; ++i)
        sheet.push_back(b.chainCounts[i] != 0
                            ? t.chains[i] + std::to_string(b.chainCounts[i]) + t.times
                            : std::string());
    // A win shows the stake plainly and a loss shows it with a minus sign, or with two blanks when
    // the stake is 0. Any other outcome adds neither this line nor the hyphens.
    if (b.outcome == 1)
        sheet.push_back(t.total + stakeText + t.coins);
    else if (b.outcome == 2)
        sheet.push_back((stake != 0 ? t.totalMinus : t.totalTwoBlanks) + stakeText + t.coins);
    if (b.outcome == 1 || b.outcome == 2)
        sheet.push_back(t.hyphens);

    // Only outcome 1 takes this branch; a loss and any unknown outcome both go to the else branch
    // and subtract the delta.
    if (b.outcome == 1) {
        sheet.push_back(t.tax);
        sheet.push_back(t.total + d + t.coins);
        totals.emplace_back();
        totals.push_back(t.total + d + t.coins);
        grade.push_back(" " + d);
        session += b.delta;
    } else {
        sheet.emplace_back();
        // A nonzero delta is shown with a minus sign; a zero delta gets blanks instead, so "-0"
        // never appears.
        if (b.delta != 0) {
            sheet.push_back(t.lossLine + d + t.coins);
            totals.emplace_back();
            totals.push_back(t.totalMinus + d + t.coins);
            grade.push_back("-" + d);
        } else {
            sheet.push_back(t.totalThreeBlanks + d + t.coins);
            totals.emplace_back();
            totals.push_back(t.totalThreeBlanks + d + t.coins);
            grade.push_back(" " + d);
        }
        session -= b.delta;
    }
    // The running session score, e.g. a win of 300 and then a loss of 120 shows 180.
    s.hero.sunScore[p] = Whole(session);

    // Counters move only on outcome 1 or 2. A loss never takes coins below zero: 50 coins with a
    // delta of 80 gives 0, not -30.
    if (b.outcome == 1) {
        ++player.wins;
        player.coins += b.delta;
    } else if (b.outcome == 2) {
        ++player.losses;
        player.coins = std::max(0.0, player.coins - b.delta);
    }
    // A level outside 1..40 leaves the previous caption in place.
    if (b.level >= 1 && b.level <= 40)
        c.engine.screen.levelCaption[p] = LevelName(b.level);
    // Byte 15 picks the label: 1 means coins, any other value bars.
    c.engine.screen.cashCaption[p] = Whole(player.coins) + (coinsCurrency ? t.coins : t.bars);
}

// Starts the pattern gate from tick 0 at 10 seconds with its base time taken now; the number
// caption shows 10 in green.
void StartReadyCountdown(Client& c) {
    LinkState& l = c.link;
    l.gates.patternCountdownOn = true;
    l.gates.patternTicks = 0;
    l.countdownValue = 10;
    c.engine.link.readySecondsA = 10;
    c.engine.link.readySecondsB = 10;
    c.engine.scene.countdownDisplay = {1, 1};
    l.readyCountdownBase = c.loop.Now();
    c.screen.numberCaption = "10";
    c.screen.numberColour = ColourGreen;
    c.screen.numberVisible = true;
    c.screen.timeImgVisible = true;
    c.engine.link.countdownStarted = 1;
}

// ResetSession deletes this same file, so stored sheets last only until the session is reset.
std::string HistoryFile(const Client& c) {
    return DiskPath(c.programFolder, "\\info.qk");
}

} // namespace

std::uint32_t ResultStake(const WireFrame& f) {
    const std::size_t at = ResultAt::stake;
    // Big-endian: bytes 00 00 01 F4 give 500.
    return (std::uint32_t{f[at]} << 24) | (std::uint32_t{f[at + 1]} << 16) |
           (std::uint32_t{f[at + 2]} << 8) | std::uint32_t{f[at + 3]};
}

ResultBlock ReadResultBlock(const WireFrame& f, int block) {
    // Block k starts at 16 + 40k, so block 0 is at 16 and block 1 at 56.
    const std::size_t at =
        ResultAt::firstBlock + ResultAt::blockSize * static_cast<std::size_t>(block);
    ResultBlock b;
    // Only the low four bits carry the seat.
    b.seat = f[at + ResultAt::seat] & 0x0F;
    // Eight bytes, little-endian, read from the top byte down; each step multiplies by 256. Bytes
    // 2C 01 00 … give 1 × 256 + 44 = 300.
    for (int i = 7; i >= 0; --i)
        b.delta = b.delta * 256 + f[at + ResultAt::delta + static_cast<std::size_t>(i)];
    for (std::size_t i = 0; i < 8; ++i)
        b.chainCounts[i] = f[at + ResultAt::chainCounts + i];
    b.level = f[at + ResultAt::level];
    b.displayNumber = f[at + ResultAt::displayNumber];
    b.outcome = f[at + ResultAt::outcome];
    return b;
}

// The tens digit is added only from 20 up, "ten" for any tens, then the units digit. So 10 gives
// ten, 15 gives ten + digits[5], 20 gives digits[2] + ten, and 40 gives digits[4] + ten.
std::string LevelName(int level) {
    if (level < 1 || level > 40)
        return {};
    const SheetTexts& t = Texts();
    const int tens = level / 10;
    const int units = level % 10;
    std::string numeral;
    if (tens >= 2)
        numeral += t.digits[static_cast<std::size_t>(tens)];
    if (tens >= 1)
        numeral += t.ten;
    numeral += t.digits[static_cast<std::size_t>(units)];
    return t.levelPrefix + numeral + t.levelSuffix;
}

std::string ResultSection(std::uint16_t gameNumber) {
    return "juNum:" + std::to_string(gameNumber);
}

void ShowGameResult(Client& c, const WireFrame& frame) {
    const SheetTexts& t = Texts();
    PlayScreenFields& s = c.screen;
    const std::uint32_t stake = ResultStake(frame);
    const std::string stakeLine = t.stake + std::to_string(stake) + t.coins;
    // The stake line goes first in both sheets, before each block's blank line; the lists are
    // assumed to be empty already.
    s.score.State[0].push_back(stakeLine);
    s.score.State[1].push_back(stakeLine);
    const bool coinsCurrency = frame[ResultAt::currency] == 1;
    for (int block = 0; block < 2; ++block)
        AddBlock(c, ReadResultBlock(frame, block), stake, coinsCurrency);

    // The game is counted before the Num row and the save, so the first result is game 1 and is
    // saved as "juNum:1". That is why LoadResultSheet ignores game 0.
    ++c.engine.link.gameNumber;
    s.hero.Num.push_back(PadLeft3(std::to_string(c.engine.link.gameNumber)));

    s.score.loaded = true;
    c.link.scoreShownAt = c.loop.Now();
    // With the boss key active, the board is loaded but stays hidden.
    if (!s.bossKeyActive)
        s.score.visible = true;

    s.sysmsg[0] = {t.continueHint};
    s.talkLines.push_back(t.continueHint);
    // The ready latch is reset and the table is neither in a game nor prepared, so the next ready
    // starts a new game.
    c.engine.screen.buttonLatch[ButtonReady] = 0;
    c.link.inGame = 0;
    c.link.tablePrepared = 0;
    s.sysmsg[1] = {t.startsSoon};
    StartReadyCountdown(c);
    SaveResultSheet(c, static_cast<std::uint16_t>(c.engine.link.gameNumber));
}

// Each list writes its count key with the line count, then one key per line in order; a 12-line
// sheet gives 13 keys.
std::vector<IniKey> ResultSheetKeys(const ScoreBoard& score) {
    std::vector<IniKey> keys;
    for (int list : SheetLists) {
        const auto& lines = score.State[static_cast<std::size_t>(list)];
        keys.push_back({CountKey(list), std::to_string(lines.size())});
        for (std::size_t j = 0; j < lines.size(); ++j)
            keys.push_back({LineKey(list, static_cast<int>(j)), lines[j]});
    }
    return keys;
}

// Repaired: the whole section is one replacement of the file, not one
// rewrite and sync per line.
FileStatus SaveResultSheet(const Client& c, std::uint16_t gameNumber) {
    classIniFile history;
    history.INIFileName = HistoryFile(c);
    FileStatus status =
        history.WriteIniKeys(ResultSection(gameNumber), ResultSheetKeys(c.screen.score));
    // The failure is only reported; ShowGameResult does not look at the returned status.
    if (!status.ok)
        std::fprintf(stderr, "qvrn: the result history could not be written: %s\n",
                     status.error.c_str());
    return status;
}

void LoadResultSheet(Client& c, std::uint16_t gameNumber) {
    if (gameNumber == 0)
        return;
    classIniFile history;
    history.INIFileName = HistoryFile(c);
    const std::string section = ResultSection(gameNumber);
    // The sheets, then the totals; each group stops at its first missing count.
    for (auto group : {std::array<int, 2>{0, 1}, std::array<int, 2>{4, 5}}) {
        for (int list : group) {
            // A count that is not a whole number in range is taken as missing.
            const int count = StoredCount(history.GetIniKey(section, CountKey(list)));
            if (count < 0)
                break;
            auto& lines = c.screen.score.State[static_cast<std::size_t>(list)];
            // The list is cut or padded to the stored count. Stored empty lines come back as " ",
            // so a blank chain line reloads as a single space.
            lines.resize(static_cast<std::size_t>(count), " ");
            for (int j = 0; j < count; ++j) {
                std::string value = history.GetIniKey(section, LineKey(list, j));
                lines[static_cast<std::size_t>(j)] = value.empty() ? " " : value;
            }
        }
    }
}
