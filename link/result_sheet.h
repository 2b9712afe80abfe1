// The result of a game: the score board's sheets, the hall of fame, the
// players' coin and level captions, and the result history file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/wire_frame.h"
#include "services/ini_file.h"

class Client;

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

// "第" + numeral + "级" for 1..40, GBK; empty outside that range.
std::string LevelName(int level);

// Builds the sheets, the hall of fame row, the players' counters and
// captions from a CmdResult, starts the ready countdown and stores the
// sheet. The dispatcher has cleared the four lists.
void ShowGameResult(Client& client, const WireFrame& frame);

// Writes lists 0, 1, 4 and 5 into section "juNum:n" of "\info.qk" in one
// replacement of the file; a failure is reported on stderr and returned.
FileStatus SaveResultSheet(const Client& client, std::uint16_t gameNumber);

// The keys and values SaveResultSheet writes, in order.
std::vector<IniKey> ResultSheetKeys(const ScoreBoard& score);

// Puts the stored sheet of the game back into the lists (game 0: nothing).
void LoadResultSheet(Client& client, std::uint16_t gameNumber);

std::string ResultSection(std::uint16_t gameNumber);
