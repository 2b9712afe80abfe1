/*
 * Drives RenderFrame one frame at a time and checks what it draws, plays and changes. It covers
 * HUD numbers, incoming counts and warnings, countdown and clock digits, avatars, win and loss
 * animations, help blinking, device loss and reset, clear rectangles and HUD texts. Frame empties
 * the recorders and builds a fresh SceneContext on each call, so only EngineState and SceneState
 * carry over between frames. Tests set fields, call Frame, then filter the recorded sprites by
 * texture, source row or destination row. Restoring only changed digits and advancing avatar
 * counts depend on that carry-over.
 */
#include "scene/render_frame.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "scene/hud_text.h"
#include "scene/scene_device.h"
#include "tests/support/engine_fakes.h"

namespace {

struct FrameFixture : ::testing::Test {
    EngineState e;
    SceneState s;
    RecordingDrawer d;
    RecordingSound sound;
    RecordingFrameSink frames;

    // With avatarCount 3 no avatar is drawn (see the end of the arrival test); seats 1 and 2 are
    // what faceOrder entries are matched against.
    void SetUp() override {
        e.scene.ownDelay = -1;
        e.scene.otherDelay = -1;
        e.link.playerSlots[0].seat = 1;
        e.link.playerSlots[1].seat = 2;
        e.scene.avatarCount = 3;
        e.link.clockRunning = 1; // neither running nor the empty clock
    }
    // Clears every recording, so each check sees only this frame's output.
    void Frame() {
        d.Forget();
        sound.plays.clear();
        sound.musicPlays.clear();
        SceneContext ctx{e, s, d, sound, frames};
        RenderFrame(ctx);
    }
    // Sprites of the texture whose source row is srcY (any when -1).
    std::vector<SpriteCommand> Of(int texture, int srcY = -1) const {
        std::vector<SpriteCommand> out;
        for (const SpriteCommand& c : d.Sprites())
            if (c.texture == texture && (srcY < 0 || c.srcY == srcY))
                out.push_back(c);
        return out;
    }
    // Background pieces at the destination row y.
    std::vector<SpriteCommand> PiecesAt(int y) const {
        std::vector<SpriteCommand> out;
        for (const SpriteCommand& c : Of(TexBackground))
            if (c.dstY == y)
                out.push_back(c);
        return out;
    }
};

// (cell, x) of each sprite.
std::vector<std::pair<int, int>> Cells(const std::vector<SpriteCommand>& sprites, int cellWidth) {
    std::vector<std::pair<int, int>> out;
    for (const SpriteCommand& c : sprites)
        out.emplace_back(c.srcX / cellWidth, c.dstX);
    return out;
}

using Cellv = std::vector<std::pair<int, int>>;

TEST_F(FrameFixture, DisplayNumbersShowTwoDigitsAndLoseAHundredAFrame) {
    // Values below 100 show as two digits at x 424 and 452. Larger values lose 100 per frame: 107
    // becomes 7 and is drawn, while 250 becomes 150 and draws nothing.
    const struct {
        std::int16_t value, stored;
        Cellv digits;
    } cases[] = {
        {7, 7, {{0, 424}, {7, 452}}},
        {107, 7, {{0, 424}, {7, 452}}},
        {99, 99, {{9, 424}, {9, 452}}},
        {250, 150, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        e.scene.ownDisplayNumber = c.value;
        e.scene.otherDisplayNumber = c.value;
        Frame();
        EXPECT_EQ(e.scene.ownDisplayNumber, c.stored);
        Cellv own, other;
        // Digits left of x 500 belong to the own well, the rest to the other.
        for (auto cell : Cells(Of(TexIncoming, 70), 28))
            (cell.second < 500 ? own : other).push_back(cell);
        EXPECT_EQ(own, c.digits);
        EXPECT_EQ(other.size(), c.digits.size());
    }
    e.scene.avatarCount = 1; // no numbers until both avatars are there
    e.scene.ownDisplayNumber = 7;
    Frame();
    EXPECT_TRUE(Of(TexIncoming, 70).empty());
}

TEST_F(FrameFixture, IncomingCountDigitsAndWarningSprites) {
    // Digits are 30-wide cells from source row 38, drawn at x 232 and 264, and counts over 99 show
    // as 99. Counts of 5 and 10 raise one warning, 11 raises two, 31 and 150 raise three.
    const struct {
        std::uint8_t count;
        Cellv digits;
        int warnings;
    } cases[] = {
        {0, {}, 0},
        {10, {{1, 232}, {0, 264}}, 1},
        {11, {{1, 232}, {1, 264}}, 2},
        {31, {{3, 232}, {1, 264}}, 3},
        {150, {{9, 232}, {9, 264}}, 3}, // drawn as 99
        {5, {{0, 232}, {5, 264}}, 1},
    };
    e.scene.ownIncomingState = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.count));
        e.scene.ownIncoming = c.count;
        // Warnings use this frame as their source column, and it steps modulo 8 only when a
        // warning was drawn.
        const std::uint8_t before = s.ownWarningFrame;
        Frame();
        EXPECT_EQ(Cells(Of(TexIncoming, 38), 30), c.digits);
        const auto warnings = Of(TexWarning);
        ASSERT_EQ(static_cast<int>(warnings.size()), c.warnings);
        for (int i = 0; i < c.warnings; ++i) {
            EXPECT_EQ(warnings[i].dstX, 70 + 36 * i);
            EXPECT_EQ(warnings[i].srcX, 36 * before);
        }
        EXPECT_EQ(s.ownWarningFrame, c.warnings > 0 ? (before + 1) % 8 : before);
    }
    // Own state 2 draws no own digits; with other state 1, the other well's digits go to 879 and
    // 911 and its warnings start at x 714.
    e.scene.ownIncomingState = 2;
    e.scene.otherIncomingState = 1;
    e.scene.otherIncoming = 3;
    Frame();
    EXPECT_EQ(Cells(Of(TexIncoming, 38), 30), (Cellv{{0, 879}, {3, 911}}));
    EXPECT_EQ(Of(TexWarning).at(0).dstX, 714);
}

TEST_F(FrameFixture, CountdownRestoresAndTicksOnlyOnAChange) {
    // Both displays at 10 seconds show 1 and 0 in 44-wide cells at 348/392 and 588/632.
    e.scene.countdownDisplay = {1, 1};
    e.link.readySecondsA = 10;
    e.link.readySecondsB = 10;
    Frame();
    EXPECT_EQ(Cells(Of(TexIncoming, 106), 44), (Cellv{{1, 348}, {0, 392}, {1, 588}, {0, 632}}));
    e.link.readySecondsA = 9;
    e.link.readySecondsB = 9;
    // The change to 9 restores both 88-wide areas as two 44-wide pieces each, draws a single 9 at
    // 360 and 623, and plays the tick once on channel 0.
    Frame();
    // The full 88-wide area as two pieces, then the single digit.
    std::vector<std::pair<int, int>> restored;
    for (const SpriteCommand& c : PiecesAt(541))
        restored.emplace_back(c.dstX, c.width);
    EXPECT_EQ(restored,
              (std::vector<std::pair<int, int>>{{348, 44}, {392, 44}, {588, 44}, {632, 44}}));
    EXPECT_EQ(Cells(Of(TexIncoming, 106), 44), (Cellv{{9, 360}, {9, 623}}));
    ASSERT_EQ(sound.musicPlays.size(), 1u); // display 0 only
    EXPECT_EQ(sound.musicPlays[0].path, Gbk(u8"\\sound\\时间.wav"));
    EXPECT_EQ(sound.musicPlays[0].channel, 0); // played once
    // An unchanged value neither restores nor plays, but both digits are still drawn.
    Frame();
    EXPECT_TRUE(PiecesAt(541).empty());
    EXPECT_TRUE(sound.musicPlays.empty());
    EXPECT_EQ(Of(TexIncoming, 106).size(), 2u);
    // Time up: display 0 draws nothing, display 1 is erased once.
    e.link.readySecondsA = -1;
    e.link.readySecondsB = -1;
    Frame();
    EXPECT_TRUE(Of(TexIncoming, 106).empty());
    EXPECT_EQ(e.scene.countdownDisplay[1], 3);
}

TEST_F(FrameFixture, ClockRestoresOnlyTheDigitsThatChanged) {
    // With clockRunning −1 the digits are drawn, the first entry rightmost at x 534 and the rest
    // leftward, with the colon (sheet cell 10) at 508.
    e.link.clockRunning = -1;
    e.link.clockDigits = {5, 3, 2, 0}; // 02:35
    Frame();
    std::vector<int> restored;
    for (const SpriteCommand& c : PiecesAt(188))
        restored.push_back(c.dstX);
    // On this first frame the 0 at x 482 is not restored; only the three other digits are.
    EXPECT_EQ(restored, (std::vector<int>{534, 521, 495}));
    EXPECT_EQ(Cells(Of(TexIncoming, 160), 13),
              (Cellv{{5, 534}, {3, 521}, {2, 495}, {0, 482}, {10, 508}}));
    e.link.clockDigits[0] = 6;
    Frame();
    ASSERT_EQ(PiecesAt(188).size(), 1u);
    EXPECT_EQ(PiecesAt(188)[0].dstX, 534);
    // With clockRunning 0, all five cells, colon included, are restored and no digits are drawn.
    e.link.clockRunning = 0;
    Frame();
    EXPECT_EQ(PiecesAt(188).size(), 5u);
    EXPECT_TRUE(Of(TexIncoming, 160).empty());
}

TEST_F(FrameFixture, FirstArrivalIsDrawnOnlyWhenItsSeatMatchesAPlayer) {
    e.scene.avatarCount = 1;
    // Seat 100 in the third faceOrder entry matches neither player seat, so no avatar is drawn and
    // only one background piece appears at y 0.
    e.scene.faceOrder = {3, 0, 100, 0};
    Frame();
    EXPECT_TRUE(Of(TexOwnAvatar).empty());
    EXPECT_TRUE(Of(TexOtherAvatar).empty());
    EXPECT_EQ(PiecesAt(0).size(), 1u);
    e.scene.faceOrder[2] = 2;
    Frame();
    ASSERT_EQ(Of(TexOtherAvatar).size(), 1u);
    const SpriteCommand a = Of(TexOtherAvatar)[0];
    // Seat 2 is the second slot's seat, so the other avatar is drawn at x 613, scaled from 90 to
    // 69 pixels high; avatarCount stays 1.
    EXPECT_EQ(a.dstX, 613);
    EXPECT_FLOAT_EQ(a.scaleY, 69.0f / 90.0f);
    EXPECT_EQ(e.scene.avatarCount, 1);
    // At count 2 both avatars are drawn and the count moves to 3; the next frame draws none.
    e.scene.avatarCount = 2;
    Frame();
    EXPECT_EQ(Of(TexOwnAvatar).size(), 1u);
    EXPECT_EQ(Of(TexOtherAvatar).size(), 1u);
    EXPECT_EQ(e.scene.avatarCount, 3);
    Frame();
    EXPECT_TRUE(Of(TexOwnAvatar).empty());
}

TEST_F(FrameFixture, WinAndLossAnimationsWithTheirSounds) {
    e.gameResult = ResultWon;
    e.scene.ownResultShown = 1;
    e.scene.otherResultShown = 1;
    for (std::int16_t* c : {&e.scene.winTick, &e.scene.winFrame, &e.scene.winTick2,
                            &e.scene.winFrame2, &e.scene.lossTick, &e.scene.lossFrame})
        *c = 1;
    std::vector<int> soundFrames, win1, win2, loss;
    for (int f = 1; f <= 60; ++f) {
        Frame();
        for (const auto& p : sound.plays)
            if (p.path == "\\sound\\win.wav" && p.channel == 1)
                soundFrames.push_back(f);
        const auto w1 = Of(TexWin1), w2 = Of(TexWin2), l = Of(TexLoss);
        ASSERT_EQ(w1.size(), 1u);
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(w1[0].dstX, 100);
        EXPECT_EQ(w1[0].dstY, 350);
        EXPECT_EQ(l[0].dstX, 752);
        // Frame index in 200×125 cells: the first win sheet has five per row, the second win sheet
        // and the loss sheet four.
        win1.push_back(w1[0].srcX / 200 + 5 * (w1[0].srcY / 125));
        win2.push_back(w2[0].srcX / 200 + 4 * (w2[0].srcY / 125));
        loss.push_back(l[0].srcX / 200 + 4 * (l[0].srcY / 125));
    }
    // The first frame, then the three frames of each cycle that begin with
    // winFrame 1.
    EXPECT_EQ(soundFrames, (std::vector<int>{1, 4, 5, 6, 32, 33, 34, 60}));
    EXPECT_EQ(win1[0], 0);
    EXPECT_EQ(win1[26], 9); // tick 27
    EXPECT_EQ(win1[28], 0); // tick back to 1
    EXPECT_EQ(win2[59], 7); // held at tick 23
    EXPECT_EQ(loss[32], 11);
    EXPECT_EQ(loss[34], 0); // tick back to 2

    // A loss plays its sound once.
    e.gameResult = ResultLost;
    e.scene.lossTick = 1;
    int lost = 0;
    for (int f = 0; f < 80; ++f) {
        Frame();
        for (const auto& p : sound.plays)
            lost += p.path == "\\sound\\lost.wav" && p.channel == 2;
        EXPECT_EQ(Of(TexLoss).at(0).dstX, 100);
        EXPECT_EQ(Of(TexWin1).at(0).dstX, 752);
    }
    EXPECT_EQ(lost, 1);
    // Nothing while the own banner runs.
    e.scene.ownReadyBanner = 1;
    Frame();
    EXPECT_TRUE(Of(TexLoss).empty());
}

TEST_F(FrameFixture, NewcomerHelpBlinksFourFramesAndThree) {
    e.scene.ownNameState = 2;
    std::string blink;
    for (int f = 0; f < 14; ++f) {
        Frame();
        // '0' when the first help sprite is drawn, '1' when hidden: four frames shown, three
        // hidden, repeating, while TexHelp0 + 5 is drawn every frame.
        blink += Of(TexHelp0).empty() ? '1' : '0';
        EXPECT_EQ(Of(TexHelp0 + 5).size(), 1u);
    }
    EXPECT_EQ(blink, "00001110000111");
    // A ready-button latch of −1 removes the TexHelp0 + 2 sprite.
    e.screen.buttonLatch[ButtonReady] = -1;
    Frame();
    EXPECT_TRUE(Of(TexHelp0 + 2).empty());
}

TEST_F(FrameFixture, LostDeviceSkipsThePresentAndResetsKeepOrSetTheFlags) {
    d.status = DeviceStatus::Lost;
    Frame();
    EXPECT_EQ(d.presents, 0);
    // A failed reset counts one attempt and leaves the redraw flags and avatarCount as they were.
    // A successful one presents, sets both flags and lowers avatarCount from 3 to 2, so the
    // avatars are drawn again.
    d.status = DeviceStatus::NotReset;
    d.resetSucceeds = false;
    Frame();
    EXPECT_EQ(d.presents, 0);
    EXPECT_EQ(d.resets, 1);
    EXPECT_EQ(s.backgroundRedraw, 0);
    EXPECT_EQ(e.scene.textRedraw, 0);
    EXPECT_EQ(e.scene.avatarCount, 3);
    d.resetSucceeds = true;
    Frame();
    EXPECT_EQ(d.presents, 1);
    EXPECT_EQ(s.backgroundRedraw, 1);
    EXPECT_EQ(e.scene.textRedraw, 1);
    EXPECT_EQ(e.scene.avatarCount, 2);
    // The next frame draws the whole background and both avatars again.
    Frame();
    // After the reset the 1024-wide background is drawn as one piece.
    EXPECT_EQ(PiecesAt(0).at(0).width, 1024);
    EXPECT_EQ(Of(TexOwnAvatar).size(), 1u);
    EXPECT_EQ(d.presents, 2);
    // Counts below 2 are left alone.
    e.scene.avatarCount = 1;
    SceneContext ctx{e, s, d, sound, frames};
    // Called directly here, ResetDevice returns 0.
    EXPECT_EQ(ResetDevice(ctx), 0);
    EXPECT_EQ(e.scene.avatarCount, 1);
}

TEST_F(FrameFixture, ClearRectanglesKeepTheirUnscaledEdges) {
    Frame();
    // The first command clears both well rectangles in 0x00404000. The small layout keeps the left
    // and top edges and shrinks only the right and bottom ones: 353 → 276, 698 → 545, 1000 → 781.
    ClearCommand want{{{30, 96, 353, 698}, {673, 96, 1000, 698}}, 0x00404000};
    EXPECT_EQ(std::get<ClearCommand>(d.commands.at(0)), want);
    s.layout = SceneLayout::Small();
    Frame();
    want.rects = {{30, 96, 276, 545}, {673, 96, 781, 545}};
    EXPECT_EQ(std::get<ClearCommand>(d.commands.at(0)), want);
}

TEST(HudText, NicknamesAreCutAfterEightColumns) {
    const std::string one = "a";
    const std::string two = Gbk(u8"宋");
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // Two-byte GBK characters count two columns, and width is the whole name's width. Eight 'a's
    // keep all eight plus '..', ten keep nine, six two-column characters keep five (width 12), and
    // seven 'a's stay unchanged.
    const struct {
        std::string name, shown;
        int width;
    } cases[] = {
        {times(one, 8), times(one, 8) + "..", 8}, // nothing removed, ".." all the same
        {times(one, 10), times(one, 9) + "..", 10},
        {times(two, 4), times(two, 4) + "..", 8},
        {times(two, 6), times(two, 5) + "..", 12},
        {one + times(two, 5), one + times(two, 4) + "..", 11},
        {times(one, 7), times(one, 7), 7},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        const CutName cut = CutNickname(c.name);
        EXPECT_EQ(cut.text, c.shown) << GbkToUtf8(c.name);
        EXPECT_EQ(cut.width, c.width) << GbkToUtf8(c.name);
    }
    // CutCash keeps seven characters as they are and appends '..' from eight on; nine two-byte
    // characters keep eight, and length counts characters (9), not bytes.
    int length = 0;
    EXPECT_EQ(CutCash("1234567", length), "1234567");
    EXPECT_EQ(length, 7);
    EXPECT_EQ(CutCash("12345678", length), "12345678..");
    EXPECT_EQ(CutCash(times(two, 9), length), times(two, 8) + "..");
    EXPECT_EQ(length, 9);
}

TEST_F(FrameFixture, HudTextsInTheirRectanglesAndWidthsForTheTooltips) {
    e.scene.textRedraw = 1;
    e.screen.nidCaption = {"abcdefghij", ""};
    e.screen.cashCaption = {"12345678", "99"};
    e.screen.levelCaption = {Gbk(u8"第三级"), "L2"};
    // Six captions with one empty nickname give five texts; the first is the ten-letter nickname
    // cut to nine letters plus '..', in the rectangle 414,87–484,104.
    Frame();
    const std::vector<TextCommand> t = d.Texts();
    ASSERT_EQ(t.size(), 5u); // the empty nickname draws nothing
    EXPECT_EQ(t[0].text, "abcdefghi..");
    EXPECT_EQ((std::array{t[0].left, t[0].top, t[0].right, t[0].bottom}),
              (std::array{414, 87, 484, 104}));
    EXPECT_EQ(t[1].text, "12345678..");
    EXPECT_TRUE(t[2].centred);
    EXPECT_EQ(t[2].colour, 0xFFFFFF80u);
    EXPECT_EQ(t[3].text, "99");
    EXPECT_EQ(t[3].left, 540);
    // The uncut widths and lengths are kept for the tooltips: 10 and 0 for the nicknames, 8 and 2
    // for the cash.
    EXPECT_EQ(s.nameWidth0, 10);
    EXPECT_EQ(s.nameWidth1, 0);
    EXPECT_EQ(s.cashLength0, 8);
    EXPECT_EQ(s.cashLength1, 2);
    // The text pieces are restored while the texts are drawn.
    EXPECT_EQ(PiecesAt(104).size(), 2u);
    // The small layout draws the same nickname in the rectangle 323,68–378,81.
    s.layout = SceneLayout::Small();
    Frame();
    const TextCommand small = d.Texts().at(0);
    EXPECT_EQ((std::array{small.left, small.top, small.right, small.bottom}),
              (std::array{323, 68, 378, 81}));
    // With textRedraw cleared, no text is drawn at all.
    e.scene.textRedraw = 0;
    Frame();
    EXPECT_TRUE(d.Texts().empty());
}

} // namespace
