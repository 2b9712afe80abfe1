// The two player records: what the server tells about each seated player,
// the seat rules and the parse of the player-information frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/wire_frame.h"

// One seated player; index 0 this client, 1 the opponent. Texts are GBK bytes.
struct PlayerInfo {
    std::string nickname;
    std::string avatarCode; // "m" or "w" and 1..10; "m1" when the frame has none
    std::uint8_t sex = 0;   // 0 woman, else man
    std::string region;
    double points = 0;
    double credit = 0;
    double coins = 0;
    double reserveA = 0;
    std::string levelText;
    double reserveB = 0;
    double reserveC = 0;
    double reserveD = 0;
    std::int32_t logins = 0;
    std::int32_t drops = 0;
    std::int32_t wins = 0;
    std::int32_t losses = 0;
    std::string seatId;
    std::string title;
    std::string voiceBase;
    std::string voiceSet;
    std::uint8_t voiceSex = 0; // 3 man, 2 woman, set with the voices
    double extraValue = 0;

    bool operator==(const PlayerInfo&) const = default;
};

// Byte offsets of the player-information payload.
namespace InfoAt {
inline constexpr std::size_t nickname = 16; // 32 bytes, GBK
inline constexpr std::size_t avatarCode = 48;
inline constexpr std::size_t sex = 64;
inline constexpr std::size_t region = 72; // 8 bytes, pairs
inline constexpr std::size_t points = 80;
inline constexpr std::size_t credit = 88;
inline constexpr std::size_t coins = 96;
inline constexpr std::size_t reserveA = 104;
inline constexpr std::size_t levelText = 112; // 16 bytes, pairs
inline constexpr std::size_t reserveB = 128;
inline constexpr std::size_t reserveC = 136;
inline constexpr std::size_t reserveD = 144;
inline constexpr std::size_t logins = 152;
inline constexpr std::size_t drops = 156;
inline constexpr std::size_t wins = 160;
inline constexpr std::size_t losses = 164;
inline constexpr std::size_t seatId = 168; // 16 bytes
inline constexpr std::size_t title = 184;  // 24 bytes, pairs
inline constexpr std::size_t ready = 208;
inline constexpr std::size_t voiceBase = 210;
inline constexpr std::size_t voiceSet = 218;
inline constexpr std::size_t describedSeat = 226;
} // namespace InfoAt

// Fills every field from nickname to voiceSet; voiceSex and extraValue stay.
void ParsePlayerInfo(PlayerInfo& info, const WireFrame& frame);

// The bit number of a seat bit; of the highest bit when more are set; 0 for
// 0 and negative values.
std::uint8_t SeatIndexFromMask(std::int16_t mask);

// 0 when the two seats' indexes are both even or both odd, else 1.
int PlayerIndexOfSeat(std::uint8_t seat, std::uint8_t ownSeat);

// The fields ResetSession empties: nickname to levelText, sex to losses.
void ClearPlayerInfo(PlayerInfo& info);
