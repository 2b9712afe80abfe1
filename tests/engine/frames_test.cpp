/*
 * Byte-level tests of the Build and Read pairs for client and server frames. Each builder must set
 * exactly the listed offsets and leave every other byte 0, and each reader must get back what its
 * builder wrote. Counts that can exceed their field are checked at their limits. The text readers
 * are checked at the edges of their areas.
 */
#include "engine/frames.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Every byte that is not listed must be 0.
void ExpectOnly(const WireFrame& f, const std::map<std::size_t, std::uint8_t>& bytes) {
    // All FrameSize bytes are checked, and each mismatch is reported with its offset.
    for (std::size_t i = 0; i < FrameSize; ++i) {
        const auto it = bytes.find(i);
        const std::uint8_t want = it == bytes.end() ? 0 : it->second;
        EXPECT_EQ(f[i], want) << "byte " << i;
    }
}

TEST(ClientFrames, EachCommandHasExactlyItsBytes) {
    // In every frame here, byte 3 changes with the command and byte 6 takes the builder's first
    // value.
    ExpectOnly(BuildNextPair({4, 0x13, 0x22}), {{3, 2}, {6, 4}, {16, 0x13}, {17, 0x22}});
    ExpectOnly(BuildToppedOut(2), {{3, 8}, {6, 2}, {11, 1}});
    ExpectOnly(BuildPlayerStatus({1, 7, StatusReady}), {{3, 16}, {6, 1}, {11, 7}, {15, 1}});
    // A leave status writes 0 in both byte 11 and byte 15, so neither appears in the list.
    ExpectOnly(BuildPlayerStatus({1, 0, StatusLeave}), {{3, 16}, {6, 1}});
    ExpectOnly(BuildPlayAction({8, ActionResign, 0, 0, 0}), {{3, 3}, {6, 8}, {8, 7}});
    ExpectOnly(BuildKeepAlive(false, 4), {{3, 24}, {6, 4}});
    // Only the flag differs between the two keep-alives, and it changes the command byte from 24
    // to 26.
    ExpectOnly(BuildKeepAlive(true, 4), {{3, 26}, {6, 4}});
}

TEST(ClientFrames, MovesCarryTheRecordAndTag) {
    std::array<std::uint8_t, EventSize> record{};
    record[0] = 2;
    const std::uint8_t moves[] = {0x11, 0x14, 0x1A, 0x24, 3, 0x11, 0x13, 0x1A, 0x23, 7};
    std::copy(std::begin(moves), std::end(moves), record.begin() + 1);
    const WireFrame f = BuildMoves(2, record);
    // The record is copied from byte 16 on, and the builder writes the moves tag at byte 116
    // itself.
    std::map<std::size_t, std::uint8_t> want{{3, 7}, {6, 2}, {16, 2}, {116, TagMoves}};
    for (std::size_t i = 0; i < 10; ++i)
        want[17 + i] = moves[i];
    ExpectOnly(f, want);
    const MovesFrame r = ReadMoves(f);
    ASSERT_EQ(r.moves.size(), 2u);
    // ReadMoves splits the moves into five-byte groups, so the tenth record byte is the last byte
    // of the second move.
    EXPECT_EQ(r.moves[1][4], 7);
    EXPECT_EQ(r.moves[0][1], 0x14);
}

TEST(ClientFrames, ReadMovesNeverPassesNineteen) {
    WireFrame f = BuildMoves(1, std::array<std::uint8_t, EventSize>{});
    f[16] = 200;
    // A count byte of 200 is limited to MaxFrameMoves moves.
    EXPECT_EQ(ReadMoves(f).moves.size(), MaxFrameMoves);
}

TEST(ClientFrames, ChainReports) {
    ExpectOnly(BuildChainReport({1, 0, 0, {}, true}), {{3, 7}, {6, 1}, {11, 3}, {255, 1}});
    const WireFrame f = BuildChainReport({2, 1, 11, {6, 4}, false});
    // Byte 13 carries the step, byte 15 the removed count, byte 16 the area count and bytes 17
    // onward the areas. Byte 255 is set only for the last step.
    ExpectOnly(f, {{3, 7}, {6, 2}, {11, 3}, {13, 1}, {15, 11}, {16, 2}, {17, 6}, {18, 4}});
    const ChainReportFrame r = ReadChainReport(f);
    EXPECT_TRUE(IsChainReport(f));
    EXPECT_EQ(r.step, 1);
    EXPECT_EQ(r.removed, 11);
    EXPECT_EQ(r.areas, (std::vector<std::uint8_t>{6, 4}));
    EXPECT_FALSE(r.last);
    EXPECT_FALSE(IsChainReport(BuildMoves(2, std::array<std::uint8_t, EventSize>{})));
}

TEST(ClientFrames, LoginCutsAccountAndKeyToTheirFields) {
    const WireFrame f = BuildLogin(std::string(20, 'a'), std::string(300, 'k'));
    EXPECT_EQ(f[3], CmdLogin);
    EXPECT_EQ(f[6], 0);
    // The account is cut to 16 bytes at offsets 16 to 31, and the key starts at byte 32 and still
    // fills byte 259.
    EXPECT_EQ(ReadAnsiText(f, 16, 16), std::string(16, 'a'));
    EXPECT_EQ(f[32], 'k');
    EXPECT_EQ(f[259], 'k');
    EXPECT_EQ(ReadEcho(f), (std::array<std::uint8_t, 2>{0, 0}));
    const WireFrame r = BuildReconnect(f, {9, 8});
    EXPECT_EQ(r[3], CmdReconnect);
    // The reconnect frame copies the login frame, takes the echo bytes given to it, and keeps the
    // account at byte 20.
    EXPECT_EQ(ReadEcho(r), (std::array<std::uint8_t, 2>{9, 8}));
    EXPECT_EQ(r[20], 'a');
}

TEST(ServerFrames, GameStartPairs) {
    std::array<std::uint8_t, PairSequenceSize> seq{};
    for (std::size_t i = 0; i < seq.size(); ++i)
        seq[i] = static_cast<std::uint8_t>(0x10 + i % 4 + 1);
    const WireFrame f = BuildGameStart(seq);
    EXPECT_EQ(f[3], CmdGameStart);
    EXPECT_EQ(f[16], seq[0]);    // gem A of pair 1
    // The 200 sequence bytes fill offsets 16 to 215, and byte 216 stays 0.
    EXPECT_EQ(f[215], seq[199]); // gem B of pair 100
    EXPECT_EQ(f[216], 0);
    EXPECT_EQ(ReadGameStart(f), seq);
}

TEST(ServerFrames, AttackDropAndAnnouncement) {
    AttackFrame a;
    a.seat = 1;
    a.subKind = SubCounterDrop;
    a.subjectSeat = 2;
    a.gems = {0x13, 0x26};
    a.endMark = AttackEndMark;
    const WireFrame f = BuildAttack(a);
    ExpectOnly(f, {{3, 5}, {6, 1}, {11, 4}, {14, 2}, {16, 2}, {17, 0x13}, {18, 0x26}, {255, 100}});
    const AttackFrame r = ReadAttack(f);
    EXPECT_EQ(r.gems, a.gems);
    EXPECT_EQ(r.endMark, 100);

    AttackFrame many;
    many.subKind = SubCounterDrop;
    many.gems.assign(150, 0x11);
    const WireFrame g = BuildAttack(many);
    // With 150 gems, the count byte says 100 and the entries end at byte 116, so the extra 50 are
    // dropped.
    EXPECT_EQ(g[16], 100);
    EXPECT_EQ(g[116], 0x11);
    EXPECT_EQ(g[117], 0);
    EXPECT_EQ(ReadAttack(g).gems.size(), 100u);

    const AttackFrame count = ReadAttack(BuildAttack({4, SubIncomingCount, 4, 150, {}, 0}));
    // An incoming-count attack carries its value and no gem list.
    EXPECT_EQ(count.value, 150);
    EXPECT_TRUE(count.gems.empty());
}

TEST(ServerFrames, RoundTrips) {
    const ResultFrame res{-2, 1, {}};
    const WireFrame rf = BuildResult(res);
    // The stake is stored high byte first from byte 8, so -2 becomes 0xFF in byte 8 and 0xFE in
    // byte 11.
    EXPECT_EQ(rf[8], 0xFF);
    EXPECT_EQ(rf[11], 0xFE);
    EXPECT_EQ(ReadResult(rf).stake, -2);
    ResultFrame big{0x01020304, 2, {}};
    big.blocks[1][22] = 77;
    const WireFrame bf = BuildResult(big);
    EXPECT_EQ(bf[8], 1);
    EXPECT_EQ(bf[78], 77);
    EXPECT_EQ(ReadResult(bf).stake, 0x01020304);

    const PatternChoiceFrame pc = ReadPatternChoice(BuildPatternChoice({0x32, 5, 9}));
    // A combined byte of 0x32 gives seat 2.
    EXPECT_EQ(pc.seatA, 2);
    EXPECT_EQ(pc.patternA, 5);
    EXPECT_EQ(pc.patternOther, 9);

    const PatternChangedFrame ch = ReadPatternChanged(BuildPatternChanged({3, "seat-7"}));
    EXPECT_EQ(ch.pattern, 3);
    EXPECT_EQ(ch.seatId, "seat-7");
    EXPECT_EQ(ReadPlayerGone(BuildPlayerGone("s1")), "s1");
    EXPECT_EQ(ReadReconnectReply(BuildReconnectReply(LoginOk)), LoginOk);

    const LoginReplyFrame lr =
        ReadLoginReply(BuildLoginReply({5, 10, LoginOk, "http://x/", "a", "b"}));
    EXPECT_EQ(lr.autoHideLimit, 5);
    EXPECT_EQ(lr.turnCountdownStart, 10);
    // The banner address comes back as the base followed by its second rest part.
    EXPECT_EQ(lr.bannerBase + lr.bannerRest2, "http://x/b");

    std::array<std::uint8_t, 218> info{};
    // The info array is placed from byte 16 on, so its index is the frame offset minus 16.
    info[168 - 16] = 'q';
    info[208 - 16] = 1;
    info[226 - 16] = 0x24;
    const PlayerInfoFrame pi = ReadPlayerInfo(BuildPlayerInfo(2, 6, info));
    EXPECT_EQ(pi.seatId, "q");
    EXPECT_TRUE(pi.ready);
    // A byte of 0x24 at offset 226 reads as seat 4.
    EXPECT_EQ(pi.describedSeat, 4);
    EXPECT_EQ(pi.pattern, 6);

    std::array<std::uint8_t, EventSize> ev{};
    ev[0] = 3;
    ev[100] = TagCounterDrop;
    const WireFrame re = BuildRelayEvent(2, ev);
    EXPECT_EQ(re[116], TagCounterDrop);
    // The relay frame keeps the tag at byte 116, and ReadEvent returns the record unchanged.
    EXPECT_EQ(ReadEvent(re), ev);
}

TEST(Texts, AnsiAreaWithoutNulIsReadWhole) {
    WireFrame f;
    for (std::size_t i = 168; i < 184; ++i)
        f[i] = 'x';
    f[184] = 'y';
    // An area with no NUL is read to its full 16 bytes, and the 'y' just past it is left out.
    EXPECT_EQ(ReadAnsiText(f, 168, 16), std::string(16, 'x'));
}

TEST(Texts, GbkLeadByteTakesItsTrail) {
    WireFrame f;
    const ChatFrame c{1, 0, 0, 0, "a\xC4\xE3"};
    f = BuildChat(c);
    // A two-byte character survives the round trip through a chat frame.
    EXPECT_EQ(ReadChat(f).text, c.text);
    // A 0 trail byte belongs to the character, the text goes on after it.
    WireFrame g;
    g[16] = 0xB0;
    g[17] = 0x00;
    g[18] = 'z';
    // After the zero trail byte, reading goes on, so the 'z' is part of the result.
    EXPECT_EQ(ReadGbkText(g, 16, 200), std::string("\xB0\0z", 3));
    // A lead byte in the last place takes the byte after the area.
    WireFrame h;
    for (std::size_t i = 16; i < 215; ++i)
        h[i] = 'a';
    h[215] = 0xC4;
    h[216] = 0xE3;
    const std::string t = ReadGbkText(h, 16, 200);
    // A 200-byte area starting at 16 ends at 215. The lead byte there takes byte 216 as its trail,
    // which gives 201 bytes.
    EXPECT_EQ(t.size(), 201u);
    EXPECT_EQ(static_cast<std::uint8_t>(t.back()), 0xE3);
    EXPECT_EQ(ReadNotice(BuildNotice("n")), "n");
}

} // namespace
