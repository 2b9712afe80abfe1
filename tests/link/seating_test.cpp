// CmdPlayerInfo: seating a player.
#include <gtest/gtest.h>

#include <set>

#include "link/dispatch.h"
#include "platform/text.h"
#include "tests/link/link_fixture.h"

namespace {

// Holds the fields of a CmdPlayerInfo frame. The defaults describe seat 1 with id p1, and each
// setter returns *this so a test can change only what it needs in one chain.
struct Info {
    std::uint8_t seat = 1;      // byte 6
    std::uint8_t described = 1; // byte 226
    std::string id = "p1";
    std::string nickname = "Nick";
    std::string avatar = "m2";
    std::uint8_t sex = 1;
    std::uint64_t coins = 100;
    std::string title;
    std::uint8_t pattern = 0;
    bool ready = false;

    Info& Seat(std::uint8_t v) {
        seat = v;
        return *this;
    }
    Info& Described(std::uint8_t v) {
        described = v;
        return *this;
    }
    Info& Id(std::string v) {
        id = v;
        return *this;
    }
    Info& Nickname(std::string v) {
        nickname = v;
        return *this;
    }
    Info& Avatar(std::string v) {
        avatar = v;
        return *this;
    }
    Info& Sex(std::uint8_t v) {
        sex = v;
        return *this;
    }
    Info& Coins(std::uint64_t v) {
        coins = v;
        return *this;
    }
    Info& Title(std::string v) {
        title = v;
        return *this;
    }
    Info& Pattern(std::uint8_t v) {
        pattern = v;
        return *this;
    }
    Info& Ready(bool v) {
        ready = v;
        return *this;
    }
};

WireFrame InfoFrame(const Info& v) {
    WireFrame f;
    f[FrameAt::command] = CmdPlayerInfo;
    f[FrameAt::seat] = v.seat;
    // The pattern number travels in the subKind byte.
    f[FrameAt::subKind] = v.pattern;
    // Text fields have fixed widths: nickname 32, avatar code 16, seat id 16 and title 24 bytes.
    f.SetText(InfoAt::nickname, 32, v.nickname);
    f.SetText(InfoAt::avatarCode, 16, v.avatar);
    f[InfoAt::sex] = v.sex;
    // Coins are written little-endian over eight bytes, so 100 gives 100 in the first byte and
    // zeros after it.
    for (int i = 0; i < 8; ++i)
        f[InfoAt::coins + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(v.coins >> (8 * i));
    f.SetText(InfoAt::seatId, 16, v.id);
    f.SetText(InfoAt::title, 24, v.title);
    f[InfoAt::ready] = v.ready ? 1 : 0;
    f[InfoAt::describedSeat] = v.described;
    return f;
}

class SeatingTest : public ::testing::Test, public LinkFixture {
protected:
    // The gif id tables are filled at scale 1.0 so the wealth and face expectations can index
    // them.
    SeatingTest() { FillGifIdTables(c().gifIds, 1.0f); }
    void Dispatch(const Info& v) {
        WireFrame f = InfoFrame(v);
        // Dispatches directly, without the receive ring or tick pacing.
        DispatchServerFrame(c(), f);
    }
    // Seats this client at seat 1 and an opponent at seat 2.
    void SeatBoth() {
        // The first frame fixes the own seat at 1; the second describes seat 2 with another id,
        // name and sex 0.
        Dispatch(Info());
        Dispatch(Info().Seat(2).Described(2).Id("p2").Nickname("Other").Sex(0));
    }
};

TEST_F(SeatingTest, FirstFrameFixesTheOwnSeatFromByteSix) {
    // Own seat 2 comes from byte six while the frame describes seat 1, so its contents belong to
    // the opponent.
    Dispatch(Info().Seat(2).Described(1).Id("opp"));
    EXPECT_EQ(c().OwnSeat(), 2);
    // Seat 1 against own seat 2: the opponent's record.
    EXPECT_EQ(c().OtherSeat(), 1);
    EXPECT_EQ(c().engine.link.playerSlots[1].seatId, "opp");
    // The described player's nickname lands at playerInfo index 1, beside the opponent's id at
    // playerSlots index 1.
    EXPECT_EQ(c().link.playerInfo[1].nickname, "Nick");
    EXPECT_EQ(c().link.infoFrameCount, 1);
    EXPECT_TRUE(scene.frameTimerOn);
    EXPECT_TRUE(screen.fasongOn);
    EXPECT_EQ(c().engine.screen.patternAutoHideArmed, 1);
}

TEST_F(SeatingTest, SlotFromTheParityOfTheSeatIndexes) {
    struct Case {
        std::uint8_t own, described;
        int slot;
    };
    // Each case gives the own seat, the described seat and the caption slot that should receive
    // the nickname X.
    for (const Case& k : {Case{8, 1, 1}, Case{1, 4, 0}, Case{1, 2, 1}, Case{2, 8, 0}}) {
        // Slots and captions are cleared so that each case seats its player into empty places.
        c().engine.link.playerSlots = {};
        c().screen.nid = {};
        Dispatch(Info().Seat(k.own).Described(k.described).Nickname("X"));
        EXPECT_EQ(c().engine.screen.nidCaption[static_cast<std::size_t>(k.slot)], "X")
            << int(k.own) << " " << int(k.described);
    }
}

TEST_F(SeatingTest, WealthIconsAndFaces) {
    struct Case {
        std::uint64_t coins;
        std::string avatar;
        int wealth, face;
    };
    // Wealth icon: under 20000 coins gives 0, 20000 to 59999 gives 1, and 60000 or more gives 2.
    // Faces m1..m10 give 0..9 and w1..w10 give 10..19, while m0, mx, m11 and an empty code give
    // face 0.
    const std::vector<Case> cases = {
        {19999, "m1", 0, 0}, {20000, "m10", 1, 9},    {59999, "w10", 1, 19}, {60000, "w1", 2, 10},
        {60000, "m", 2, 2},  {20000, "w1000", 1, 11}, {100, "m0", 0, 0},     {100, "mx", 0, 0},
        {100, "m11", 0, 0},  {100, "", 0, 0}, // none in the frame reads as "m1"
    };
    for (const Case& k : cases) {
        c().engine.link.playerSlots = {};
        c().screen.nid = {};
        // With avatarCount at zero the face goes to faceOrder[0].
        c().engine.scene.avatarCount = 0;
        Dispatch(Info().Avatar(k.avatar).Coins(k.coins));
        SCOPED_TRACE(k.avatar + " " + std::to_string(k.coins));
        EXPECT_EQ(c().screen.okPicture[0],
                  c().gifIds.wealthGifIds[static_cast<std::size_t>(k.wealth)]);
        EXPECT_EQ(c().engine.scene.faceOrder[0], k.face);
        EXPECT_EQ(c().screen.touPicture[0],
                  c().gifIds.faceGifIds[static_cast<std::size_t>(k.face)]);
        // The score panel's picture must match the seat's face picture.
        EXPECT_EQ(c().screen.score.tou[0], c().screen.touPicture[0]);
    }
}

TEST_F(SeatingTest, NameFontFollowsTheLengthOfNameAndTitle) {
    // The title is eight bytes, counted as four characters in the seventeen of the existing note.
    Dispatch(Info().Nickname("abcdefghij").Title("\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1"));
    EXPECT_EQ(c().screen.nid[0].fontSize, 9); // "[" + 4 + "] " + 10 = 17 characters
    EXPECT_EQ(c().screen.cash[0].fontSize, 10);
    EXPECT_EQ(c().engine.screen.cashCaption[0], "100");
    c().engine.link.playerSlots = {};
    c().screen.nid = {};
    // 0.78125 is the 800-wide layout scale, 800/1024; under it even a three-letter name gets font
    // 8, and so does the level caption.
    c().link.layoutScaleX = 0.78125f;
    Dispatch(Info().Nickname("abc"));
    EXPECT_EQ(c().screen.nid[0].fontSize, 8);
    EXPECT_EQ(c().screen.level[0].fontSize, 8);
}

TEST_F(SeatingTest, SecondPlayerRestoresTheWindowAndPreparesTheTableOnce) {
    SeatBoth();
    // Seating the second player restores the main window and minimises the hall.
    EXPECT_EQ(c().screen.mainWindow, WindowState::Normal);
    EXPECT_TRUE(hall.minimised);
    // The table is prepared once, with one screen reset and one start message.
    EXPECT_EQ(c().link.tablePrepared, -1);
    EXPECT_EQ(c().screen.sysmsg[0], (std::vector<std::string>{Gbk(u8"游戏将在15秒内开始")}));
    EXPECT_EQ(screen.resets, 1);

    // Another table: one seated, the table already prepared.
    c().link.seatedCount = 1;
    c().screen.sysmsg[0].clear();
    c().screen.mainWindow = WindowState::Minimised;
    Dispatch(Info().Seat(2).Described(2).Id("p3").Nickname("Third"));
    EXPECT_EQ(c().screen.mainWindow, WindowState::Normal);
    EXPECT_TRUE(c().screen.sysmsg[0].empty());
    EXPECT_EQ(screen.resets, 1);
}

TEST_F(SeatingTest, ADuplicateIdWithAShownNameStopsAtTheMessage) {
    Dispatch(Info());
    // Same id p1 as the seated player while its name is shown: the message appears and handling
    // ends there, so the caption stays Nick and seatedCount stays 1, although the frame is still
    // counted.
    Dispatch(Info().Nickname("Again"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "出现相同的seatid");
    EXPECT_EQ(c().engine.screen.nidCaption[0], "Nick");
    EXPECT_EQ(c().link.infoFrameCount, 2);
    EXPECT_EQ(c().link.seatedCount, 1);
}

TEST_F(SeatingTest, TheThirdFrameAssignsVoices) {
    // Entry 2 is preset to -1 to check that voice assignment leaves entries 2 and 3 as they were.
    c().link.womenVoiceUsed = {0, 0, -1, 0};
    Dispatch(Info().Sex(0));
    Dispatch(Info().Seat(2).Described(2).Id("p2").Sex(0));
    // After two frames no voice has been assigned yet.
    EXPECT_TRUE(c().link.playerInfo[0].voiceBase.empty());
    c().engine.screen.buttonLatch[5] = -1;
    c().link.seatedCount = 0; // the frame redraws the table
    c().link.tablePrepared = -1;
    // Forcing the count to 2 makes the next frame the third, and afterwards the count reads 4.
    c().link.infoFrameCount = 2;
    Dispatch(Info().Seat(2).Described(2).Id("p3").Sex(0));
    const auto& p = c().link.playerInfo;
    EXPECT_EQ(c().link.infoFrameCount, 4);
    EXPECT_EQ(c().engine.screen.buttonLatch[5], 0);
    EXPECT_EQ(p[0].voiceBase, "27");
    EXPECT_EQ(p[1].voiceBase, "27");
    // Both players of sex 0 get base 27 but different sets, each taken from 10, 20, 30 and 40.
    EXPECT_NE(p[0].voiceSet, p[1].voiceSet);
    EXPECT_EQ(p[0].voiceSex, 2);
    const std::set<std::string> sets = {"10", "20", "30", "40"};
    EXPECT_TRUE(sets.contains(p[0].voiceSet));
    EXPECT_EQ(c().link.womenVoiceUsed[2], -1); // entries 2 and 3 keep their values
}

TEST_F(SeatingTest, AThirdArrivalReplacesTheOpponentsFace) {
    SeatBoth();
    EXPECT_EQ(c().engine.scene.avatarCount, 2);
    // Avatar m2 maps to face 1, so both seated players show face 1.
    EXPECT_EQ(c().engine.scene.faceOrder, (std::array<std::uint8_t, 4>{1, 1, 1, 2}));
    // The opponent left without giving the place back; a new one arrives.
    c().engine.screen.nidCaption[1].clear();
    Dispatch(Info().Seat(2).Described(2).Id("p9").Avatar("m5"));
    EXPECT_EQ(c().engine.scene.avatarCount, 2);
    // The newcomer's m5, face 4, takes entry 1 instead of adding a third face.
    EXPECT_EQ(c().engine.scene.faceOrder, (std::array<std::uint8_t, 4>{1, 4, 1, 2}));
}

TEST_F(SeatingTest, OpponentsReadyMarkPreparesTheTableEvenInAGame) {
    SeatBoth();
    // Even with inGame set, the opponent's ready flag shows his OK mark, resets the screen once
    // more and clears inGame.
    c().link.inGame = -1;
    const int resets = screen.resets;
    Dispatch(Info().Seat(2).Described(2).Id("p2b").Ready(true));
    EXPECT_TRUE(c().screen.okVisible[1]);
    EXPECT_EQ(screen.resets, resets + 1);
    EXPECT_EQ(c().link.inGame, 0);
}

TEST_F(SeatingTest, TheOpponentsPatternLoadsOnlyForOneToSixteen) {
    SeatBoth(); // the opponent's seat is known from his first frame on
    // Pattern 16 lies within 1 to 16 and causes one load; 40 lies outside and loads nothing,
    // though otherPatternNumber still records it.
    Dispatch(Info().Seat(2).Described(2).Id("p3").Pattern(16));
    Dispatch(Info().Seat(2).Described(2).Id("p4").Pattern(40));
    EXPECT_EQ(scene.loads, (std::vector<RecordingScene::Load>{{1, 23}}));
    EXPECT_EQ(c().engine.scene.otherPatternNumber, 40);
}

} // namespace
