// The player-information parse and the seat rules.
#include <gtest/gtest.h>

#include "link/player_records.h"

namespace {

// Only the command byte is set; every other byte keeps the WireFrame default, so each test writes
// just the fields it checks.
WireFrame InfoFrame() {
    WireFrame f;
    f[FrameAt::command] = CmdPlayerInfo;
    return f;
}

// A GBK lead byte takes the next byte as its pair even when that byte is zero, so the zero does
// not end the text. In the second case 31 'a' plus 0xB0 fill 32 bytes and the lead byte has no
// room for a pair, so it is kept alone.
TEST(PlayerRecordsTest, TextsOfTheThreeKinds) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> nickname; // from byte 16
        std::string expected;
    };
    std::vector<std::uint8_t> edge(31, 'a');
    edge.push_back(0xB0); // a lead byte in the field's last position
    const std::vector<Case> cases = {
        {"ASCII and a GBK pair", {'A', 'B', 0xB0, 0xA1, 0, 'X'}, "AB\xB0\xA1"},
        {"lead byte at the end stands alone", edge, std::string(31, 'a') + "\xB0"},
        {"a zero trail byte is part of the pair", {0xB0, 0, 'C'}, std::string("\xB0\0C", 3)},
    };
    for (const Case& k : cases) {
        WireFrame f = InfoFrame();
        for (std::size_t i = 0; i < k.nickname.size(); ++i)
            f[InfoAt::nickname + i] = k.nickname[i];
        PlayerInfo p;
        ParsePlayerInfo(p, f);
        EXPECT_EQ(p.nickname, k.expected) << k.name;
    }

    // The region is set through SetText with a width of 8. The title is 24 lead bytes, read as
    // twelve pairs that stop at the field's end.
    WireFrame f = InfoFrame();
    f.SetText(InfoAt::region, 8, "\xB1\xB1\xBE\xA9");
    f.SetText(InfoAt::title, 24, std::string(24, '\xC1'));
    PlayerInfo p;
    ParsePlayerInfo(p, f);
    EXPECT_EQ(p.region, "\xB1\xB1\xBE\xA9");
    EXPECT_EQ(p.title.size(), 24u); // twelve pairs, never past the field
    // With no avatar code in the frame, the parse leaves "m1".
    EXPECT_EQ(p.avatarCode, "m1");  // none in the frame
}

// One byte at the start of points gives 1.0, and byte 7 of credit gives 2^56, so both fields are
// read low byte first across 8 bytes into a double. Wins keeps all 32 bits of 0x80000001. VoiceSex
// and extraValue are not written by the parse.
TEST(PlayerRecordsTest, Numbers) {
    WireFrame f = InfoFrame();
    f[InfoAt::points] = 1;
    f[InfoAt::credit + 7] = 1;
    f.SetU32(InfoAt::logins, 10000);
    f.SetU32(InfoAt::wins, 0x80000001u);
    PlayerInfo p;
    p.voiceSex = 3;
    p.extraValue = 5;
    ParsePlayerInfo(p, f);
    EXPECT_EQ(p.points, 1.0);
    EXPECT_EQ(p.credit, 72057594037927936.0); // 2^56
    EXPECT_EQ(p.logins, 10000);
    EXPECT_EQ(static_cast<std::uint32_t>(p.wins), 0x80000001u);
    EXPECT_EQ(p.voiceSex, 3);
    EXPECT_EQ(p.extraValue, 5);
}

TEST(PlayerRecordsTest, SeatIndexAndPlayerIndex) {
    // For positive masks the index is that of the highest set bit, for example 12 (binary 1100)
    // gives 3. Zero and negative masks give 0.
    const std::vector<std::pair<std::int16_t, int>> indexes = {{8, 3}, {15, 3}, {2, 1},  {3, 1},
                                                               {1, 0}, {0, 0},  {-4, 0}, {12, 3}};
    for (auto [mask, index] : indexes)
        EXPECT_EQ(SeatIndexFromMask(mask), index) << mask;
    struct Case {
        std::uint8_t seat, own;
        int player;
    };
    // Each case is (seat, own seat, expected player index). A seat equal to the own seat gives 0,
    // and so does the mask 0x18, which holds the own bit 8.
    for (const Case& k : {Case{2, 1, 1}, Case{1, 1, 0}, Case{1, 2, 1}, Case{1, 8, 1}, Case{4, 1, 0},
                          Case{2, 8, 0}, Case{0x18, 8, 0}})
        EXPECT_EQ(PlayerIndexOfSeat(k.seat, k.own), k.player) << int(k.seat) << " " << int(k.own);
}

// Clearing empties the nickname and zeroes the counts, but keeps the seat id, the title and both
// voice fields.
TEST(PlayerRecordsTest, ClearingKeepsTitleAndVoices) {
    PlayerInfo p;
    p.nickname = "n";
    p.coins = 5;
    p.losses = 3;
    p.seatId = "id";
    p.title = "t";
    p.voiceBase = "27";
    p.voiceSex = 2;
    ClearPlayerInfo(p);
    EXPECT_TRUE(p.nickname.empty());
    EXPECT_EQ(p.coins, 0);
    EXPECT_EQ(p.losses, 0);
    EXPECT_EQ(p.seatId, "id");
    EXPECT_EQ(p.title, "t");
    EXPECT_EQ(p.voiceBase, "27");
    EXPECT_EQ(p.voiceSex, 2);
}

} // namespace
