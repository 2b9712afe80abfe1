// The result of a game: the score board's sheets, the hall of fame, the
// players' coin and level captions, and the result history file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/wire_frame.h"
#include "link/player_records.h"
#include "services/ini_file.h"

namespace ResultAt {
inline constexpr std::size_t stake = 8; // big-endian
inline constexpr std::size_t currency = 15;
inline constexpr std::size_t firstBlock = 16;
inline constexpr std::size_t blockSize = 40;
// Offsets inside a block.
inline constexpr std::size_t seat = 0;
inline constexpr std::size_t delta = 5;
inline constexpr std::size_t chainCounts = 13;
inline constexpr std::size_t level = 21;
inline constexpr std::size_t displayNumber = 22;
inline constexpr std::size_t outcome = 23;
} // namespace ResultAt

// One player's block of a CmdResult.
struct ResultBlock {
    std::uint8_t seat = 0;
    double delta = 0; // the magnitude; the outcome gives the sign
    std::array<std::uint8_t, 8> chainCounts{};
    std::uint8_t level = 0;
    std::uint8_t displayNumber = 0;
    std::uint8_t outcome = 0; // 1 win, 2 loss
};

ResultBlock ReadResultBlock(const WireFrame& frame, int block);
// Bytes 8..11, big-endian; read as unsigned, so a stake of 2^31 or more stays positive.
std::uint32_t ResultStake(const WireFrame& frame);

// The score board: State(0) and State(1) are the sheets of player index 0 and
// 1, State(4) and State(5) their totals; 2 and 3 are unused.
struct ScoreBoard {
    std::array<std::vector<std::string>, 6> State; // GBK lines
    bool visible = false;
    bool loaded = false;
    std::array<std::string, 2> id;  // ID(0), ID(1)
    std::array<std::string, 2> tou; // GIF ids of Tou(0), Tou(1); "" none

    bool operator==(const ScoreBoard&) const = default;
};

// The hall of fame: row k of the three lists is game k + 1.
struct HallOfFame {
    std::vector<std::string> Num;
    std::array<std::vector<std::string>, 2> Grade;
    std::array<std::string, 2> sunScore;
    bool visible = false;
    std::array<std::string, 2> id;
    std::array<std::string, 2> tou;

    bool operator==(const HallOfFame&) const = default;
};

// What a result changes of one player's record and captions.
struct ResultPlayer {
    double coins = 0;
    std::int32_t wins = 0;
    std::int32_t losses = 0;
    std::string levelCaption; // Level(p)
    bool levelToFront = false;
    std::string cashCaption; // Cash(p)
};

// The countdown to the automatic ready that a result starts, and the lines
// it shows.
struct ReadyCountdown {
    std::int16_t patternCountdownOn = 0;
    std::int16_t patternCountdownTicks = 0;
    std::int16_t countdownValue = 0;
    std::int16_t readySecondsA = 0;
    std::int16_t readySecondsB = 0;
    std::uint32_t readyCountdownBase = 0;
    std::array<std::int16_t, 2> countdownDisplay{};
    std::int16_t countdownStarted = 0;
    std::string numberCaption; // Number
    bool numberGreen = false;
    bool numberVisible = false;
    bool timeImageVisible = false;
};

// Everything ShowGameResult reads and writes.
struct ResultState {
    ScoreBoard Score;
    HallOfFame Hero;
    std::array<double, 2> sessionScore{};
    std::uint16_t gameNumber = 0;
    std::uint32_t scoreShownAt = 0;
    std::array<ResultPlayer, 2> players;
    std::uint8_t ownSeat = 0;
    bool bossKeyActive = false;
    std::array<std::string, 2> Sysmsg;  // the two ticker lines
    std::vector<std::string> talkLines; // lines added to the chat log
    std::int16_t buttonLatchReady = 0;
    std::int16_t inGame = 0;
    std::int16_t tablePrepared = 0;
    ReadyCountdown countdown;
    classIniFile history; // "\info.qk"
};

// "第" + numeral + "级" for 1..40, GBK; empty outside that range.
std::string LevelName(int level);

// Builds the sheets, the hall of fame row, the players' counters and
// captions from a CmdResult, starts the ready countdown and stores the
// sheet. The four lists must have been cleared by the caller. `now` is the
// millisecond counter.
void ShowGameResult(ResultState& r, const WireFrame& frame, std::uint32_t now);

// Writes lists 0, 1, 4 and 5 into section "juNum:n" in one replacement of
// the file; a failure is reported on stderr and returned.
FileStatus SaveResultSheet(const ResultState& r, std::uint16_t gameNumber);

// The keys and values SaveResultSheet writes, in order.
std::vector<IniKey> ResultSheetKeys(const ScoreBoard& score);

// Puts the stored sheet of the game back into the lists (game 0: nothing).
void LoadResultSheet(ResultState& r, std::uint16_t gameNumber);

std::string ResultSection(std::uint16_t gameNumber);
