#include "link/player_records.h"

namespace {

// Each byte one character, up to the first 0.
std::string SingleByteText(const WireFrame& f, std::size_t at, std::size_t size) {
    return f.Text(at, size);
}

// GBK: a byte of 0x80 or more takes the next byte with it, except in the
// field's last position.
std::string MixedText(const WireFrame& f, std::size_t at, std::size_t size) {
    std::string s;
    for (std::size_t i = at; i < at + size;) {
        const std::uint8_t b = f[i];
        if (b == 0)
            break;
        s.push_back(static_cast<char>(b));
        if (b >= 0x80 && i + 1 < at + size) {
            s.push_back(static_cast<char>(f[i + 1]));
            i += 2;
        } else {
            ++i;
        }
    }
    return s;
}

// Two bytes per character; ends at a pair whose first byte is 0.
std::string PairText(const WireFrame& f, std::size_t at, std::size_t size) {
    std::string s;
    for (std::size_t i = at; i + 1 < at + size; i += 2) {
        if (f[i] == 0)
            break;
        s.push_back(static_cast<char>(f[i]));
        s.push_back(static_cast<char>(f[i + 1]));
    }
    return s;
}

double U64(const WireFrame& f, std::size_t at) {
    double v = 0;
    for (int i = 7; i >= 0; --i)
        v = v * 256 + f[at + static_cast<std::size_t>(i)];
    return v;
}

// Left open: a value with the high bit set reads as unsigned and wraps.
std::int32_t I32(const WireFrame& f, std::size_t at) {
    return static_cast<std::int32_t>(f.U32(at));
}

} // namespace

void ParsePlayerInfo(PlayerInfo& p, const WireFrame& f) {
    p.nickname = MixedText(f, InfoAt::nickname, 32);
    p.avatarCode = SingleByteText(f, InfoAt::avatarCode, 16);
    if (p.avatarCode.empty())
        p.avatarCode = "m1";
    p.sex = f[InfoAt::sex];
    p.region = PairText(f, InfoAt::region, 8);
    p.points = U64(f, InfoAt::points);
    p.credit = U64(f, InfoAt::credit);
    p.coins = U64(f, InfoAt::coins);
    p.reserveA = U64(f, InfoAt::reserveA);
    p.levelText = PairText(f, InfoAt::levelText, 16);
    p.reserveB = U64(f, InfoAt::reserveB);
    p.reserveC = U64(f, InfoAt::reserveC);
    p.reserveD = U64(f, InfoAt::reserveD);
    p.logins = I32(f, InfoAt::logins);
    p.drops = I32(f, InfoAt::drops);
    p.wins = I32(f, InfoAt::wins);
    p.losses = I32(f, InfoAt::losses);
    p.seatId = SingleByteText(f, InfoAt::seatId, 16);
    p.title = PairText(f, InfoAt::title, 24);
    p.voiceBase = SingleByteText(f, InfoAt::voiceBase, 8);
    p.voiceSet = SingleByteText(f, InfoAt::voiceSet, 8);
}

std::uint8_t SeatIndexFromMask(std::int16_t mask) {
    std::uint8_t index = 0;
    for (std::int16_t v = mask; v > 1; v = static_cast<std::int16_t>(v / 2))
        ++index;
    return index;
}

// Kept: seats 2 and 8 (or 1 and 4) count as the same player, as the other
// client counts them.
int PlayerIndexOfSeat(std::uint8_t seat, std::uint8_t ownSeat) {
    const int i = SeatIndexFromMask(seat & 0x0F);
    const int j = SeatIndexFromMask(ownSeat);
    return (i % 2) == (j % 2) ? 0 : 1;
}

void ClearPlayerInfo(PlayerInfo& p) {
    const PlayerInfo kept = p;
    p = PlayerInfo{};
    p.avatarCode.clear();
    p.seatId = kept.seatId;
    p.title = kept.title;
    p.voiceBase = kept.voiceBase;
    p.voiceSet = kept.voiceSet;
    p.voiceSex = kept.voiceSex;
    p.extraValue = kept.extraValue;
}
