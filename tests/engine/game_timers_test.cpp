/*
 * Drives the three timer ticks on one EngineState with recording fakes. TimerAnjianTick turns held
 * keys into pair moves and chat focus changes. HuatuOtherTick locks a landed pair and decides when
 * the move record goes out. TimerLuotiTick deals the next pair, detects a top-out and delays
 * counter resolution. TimerFixture writes a falling vertical pair into both the pair gems and the
 * own board, so moves see the cells they would collide with. Keys are driven per scan code through
 * keyStates, and keyBindings hold numeric strings that BindingScanCode reads.
 */
#include "engine/game_timers.h"

#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/frames.h"
#include "tests/support/board_text.h"
#include "tests/support/engine_fakes.h"

namespace {

// Chat fake: FocusChat only sets focus, while FocusSceneAndSend clears it and counts a send, so
// tests can tell the two toggles apart.
class FakeChat : public ChatFocusPort {
public:
    bool focus = false;
    int sends = 0;
    bool ChatHasFocus() const override { return focus; }
    void FocusChat() override { focus = true; }
    void FocusSceneAndSend() override {
        focus = false;
        ++sends;
    }
};

// Each test gets fresh collaborators. The seat set here comes back as byte 6 of the frames that
// the lock and deal tests check.
struct TimerFixture : ::testing::Test {
    EngineState e;
    KeyInput keys;
    FakeChat chat;
    RecordingSound sound;
    RecordingFrameSink frames;

    TimerFixture() {
        e.link.playerSlots[0].seat = 2;
        // Index 2 is the left binding, as BadBindingIsUnbound shows by rebinding it.
        keys.keyBindings = {"", "208", "203", "205", "57", "200"};
    }
    // Places a vertical pair, gem A above gem B, falling with the keys open.
    void PlacePair(int rowB, int col) {
        for (PairGem* g : {&e.fallingGemA, &e.fallingGemB}) {
            g->colour = 1;
            g->kind = KindNormal;
            SetGemSprite(*g);
        }
        e.fallingGemA.row = static_cast<std::uint8_t>(rowB - 1);
        e.fallingGemB.row = static_cast<std::uint8_t>(rowB);
        e.fallingGemA.col = e.fallingGemB.col = static_cast<std::uint8_t>(col);
        e.fallingGemB.pivot = 1;
        // The board cells get the pair too, the way a deal writes them in
        // DealWritesThePairAndSendsTheNextOne.
        for (const PairGem* g : {&e.fallingGemA, &e.fallingGemB}) {
            BoardCell& c = e.ownBoard.Cell(g->row, g->col);
            c.occupied = 1;
            c.colour = g->colour;
            c.kind = g->kind;
            SetCellSprite(c.kind, c.colour, c);
        }
        // keyGate 1 lets keys act on the first tick. The key gate test shows gate 2 holding moves
        // and gate 0 blocking them.
        e.pairState = PairStateFalling;
        e.keyGate = 1;
    }
    void Tick() { TimerAnjianTick(e, keys, chat, sound, frames); }
    void Hold(int scan) { keys.keyStates[scan] = KeyPressed; }
    void Release(int scan) { keys.keyStates[scan] = 0; }
    int Entries(std::uint8_t action) const {
        int n = 0;
        for (int i = 0; i < e.moveRecord.count; ++i)
            n += e.moveRecord.moves[i].action == action;
        return n;
    }
};

// Right is held from column 1. Tick 1 moves at once, ticks 2 to 5 only count the hold, and from
// tick 6 each tick moves one column until column 6, the wall, is reached on tick 9.
TEST_F(TimerFixture, SidewaysRepeatFiresOnTicksOneAndSixOn) {
    PlacePair(6, 1);
    Hold(ScanRight);
    std::vector<int> cols;
    for (int t = 1; t <= 10; ++t) {
        Tick();
        cols.push_back(e.fallingGemA.col);
    }
    EXPECT_EQ(cols, (std::vector<int>{2, 2, 2, 2, 2, 3, 4, 5, 6, 6}));
    Release(ScanRight);
    Tick();
    EXPECT_EQ(e.keyHoldTicks[1], 0);
}

// Each fast drop moves three rows, from 2 to 5 to 8 to 11 to 14, on ticks 1, 2, 4 and 6. The drop
// on tick 8 stops at the floor, row 15.
TEST_F(TimerFixture, FastDropFiresOnTheFirstAndEveryEvenTick) {
    PlacePair(2, 4);
    Hold(ScanDown);
    std::vector<int> rows;
    for (int t = 1; t <= 8; ++t) {
        Tick();
        rows.push_back(e.fallingGemB.row);
    }
    EXPECT_EQ(rows, (std::vector<int>{5, 8, 8, 11, 11, 14, 14, 15}));
}

// A turn fires once per press. Holding space adds one rotate entry and a cooldown of 2, and a key
// still held adds nothing more even after both waits are cleared.
TEST_F(TimerFixture, TurnsFireOncePerPressAndWaitForTheCooldown) {
    PlacePair(6, 3);
    Hold(ScanSpace);
    Tick();
    EXPECT_EQ(Entries(MoveRotateA), 1);
    EXPECT_EQ(e.rotationCooldown, 2);
    Tick(); // frozen: the counter keeps its value
    EXPECT_EQ(e.keyHoldTicks[3], 1);
    e.rotationCooldown = 0;
    e.rotationRequest = 0;
    Tick();
    Tick();
    EXPECT_EQ(Entries(MoveRotateA), 1);
    Release(ScanSpace);
    Tick();
    Hold(ScanSpace);
    Tick();
    EXPECT_EQ(Entries(MoveRotateA), 2);
}

// Gate 2 holds a move at fall offset 1.0 and lets it through at 1.5, where the gate drops to 1;
// gate 0 blocks it. Releasing between checks makes each one a first press rather than a repeat.
TEST_F(TimerFixture, KeyGateWaitsForTheFirstPixelOfFall) {
    PlacePair(6, 3);
    e.keyGate = 2;
    e.ownFallOffset = 1.0f;
    Hold(ScanLeft);
    Tick();
    EXPECT_EQ(e.fallingGemA.col, 3);
    EXPECT_EQ(e.keyHoldTicks[0], 1); // counted all the same
    EXPECT_EQ(e.keyGate, 2);
    e.ownFallOffset = 1.5f;
    Release(ScanLeft);
    Tick();
    Hold(ScanLeft);
    Tick();
    EXPECT_EQ(e.fallingGemA.col, 2);
    EXPECT_EQ(e.keyGate, 1);
    e.keyGate = 0;
    Release(ScanLeft);
    Tick();
    Hold(ScanLeft);
    Tick();
    EXPECT_EQ(e.fallingGemA.col, 2);
}

// Every unreadable binding gives -1. With left unbound, right still moves the pair from 3 to 4,
// and Enter, with its latch preset to 2, focuses the chat in the same tick.
TEST_F(TimerFixture, BadBindingIsUnboundAndLaterKeysStillWork) {
    PlacePair(6, 3);
    for (const char* bad : {"abc", "300", "", "-1"}) {
        keys.keyBindings[2] = bad;
        EXPECT_EQ(BindingScanCode(bad), -1);
    }
    keys.keyBindings[2] = "x"; // left
    Hold(ScanRight);
    Hold(ScanEnter);
    e.enterLatch = 2;
    Tick();
    EXPECT_EQ(e.fallingGemA.col, 4);
    EXPECT_TRUE(chat.focus);
    // A bound key works like the fixed one.
    keys.keyBindings[2] = " 30 ";
    // An empty tick releases Right and Enter, so scan code 30 acts as a first press. The spaces
    // around 30 in the binding do not stop it from matching.
    keys.keyStates = {};
    chat.focus = false;
    Tick();
    Hold(30);
    Tick();
    EXPECT_EQ(e.fallingGemA.col, 3);
}

// With the latch at 0, an Enter press counts only after Enter has been seen released; keypad Enter
// then works too. While the chat has focus, game keys do nothing, and the next Enter returns focus
// to the scene and sends once.
TEST_F(TimerFixture, EnterTogglesTheChatAndSendsOnce) {
    PlacePair(6, 3);
    Hold(ScanEnter);
    Tick(); // latch starts at 0: no action until Enter is released
    EXPECT_FALSE(chat.focus);
    Release(ScanEnter);
    Tick();
    Hold(ScanPadEnter);
    Tick();
    Tick();
    EXPECT_TRUE(chat.focus);
    Hold(ScanLeft); // game keys do nothing while chatting
    Release(ScanPadEnter);
    Tick();
    EXPECT_EQ(e.fallingGemA.col, 3);
    Hold(ScanEnter);
    Tick();
    EXPECT_FALSE(chat.focus);
    EXPECT_EQ(chat.sends, 1);
}

// An inactive or minimised window reads no keys at all, so even the hold counter stays 0.
// roundOver 1 also keeps the held key from moving the pair.
TEST_F(TimerFixture, NothingIsReadWhileTheWindowIsInactiveOrAfterTheRound) {
    PlacePair(6, 3);
    Hold(ScanLeft);
    keys.windowActive = false;
    Tick();
    keys.windowActive = true;
    keys.minimised = true;
    Tick();
    EXPECT_EQ(e.keyHoldTicks[0], 0);
    keys.minimised = false;
    e.roundOver = 1;
    Tick();
    EXPECT_EQ(e.fallingGemA.col, 3);
}

// The lock needs six landed ticks in a row. Three landed ticks followed by one falling tick
// restart the count, and five more are not enough. The sixth sets Settle, sends one frame holding
// only the landing entry, plays the landing sound and empties the record.
TEST_F(TimerFixture, LockAfterSixTicksSendsTheLanding) {
    PlacePair(15, 2);
    e.pairState = PairStateLanded;
    for (int t = 0; t < 3; ++t)
        HuatuOtherTick(e, sound, frames);
    e.pairState = PairStateFalling; // one tick falling restarts the count
    HuatuOtherTick(e, sound, frames);
    e.pairState = PairStateLanded;
    for (int t = 0; t < 5; ++t)
        HuatuOtherTick(e, sound, frames);
    EXPECT_EQ(e.pairState, PairStateLanded);
    frames.frames.clear();
    HuatuOtherTick(e, sound, frames);
    EXPECT_EQ(e.pairState, PairStateSettle);
    ASSERT_EQ(frames.frames.size(), 1u);
    const MovesFrame m = ReadMoves(frames.frames[0]);
    ASSERT_EQ(m.moves.size(), 1u);
    EXPECT_EQ(m.moves[0], (std::array<std::uint8_t, 5>{0x11, 0xE2, 0x11, 0xF2, MoveLanded}));
    EXPECT_EQ(frames.frames[0][6], 2);
    EXPECT_EQ(sound.plays.back(), (RecordingSound::Play{"\\sound\\crystalload.wav", 0}));
    EXPECT_EQ(e.moveRecord.count, 0);
}

// HuatuOtherTick judges the record on the fourth tick since the last decision, unless two counted
// steps are already pending.
TEST_F(TimerFixture, SendRules) {
    PlacePair(6, 3);
    // A sideways move alone is dropped at the fourth tick.
    AppendPairMove(e, {0x11, 0x53, 0x19, 0x63, MoveLeft}, frames);
    for (int t = 0; t < 4; ++t)
        HuatuOtherTick(e, sound, frames);
    EXPECT_TRUE(frames.frames.empty());
    EXPECT_EQ(e.moveRecord.count, 0);
    // The sideways move goes out with a later fall step at the fourth tick.
    AppendPairMove(e, {0x11, 0x53, 0x19, 0x63, MoveLeft}, frames);
    HuatuOtherTick(e, sound, frames);
    AppendPairMove(e, {0x11, 0x52, 0x19, 0x62, MoveFall}, frames);
    e.pendingMoves = 1;
    HuatuOtherTick(e, sound, frames);
    HuatuOtherTick(e, sound, frames);
    EXPECT_TRUE(frames.frames.empty());
    HuatuOtherTick(e, sound, frames);
    ASSERT_EQ(frames.frames.size(), 1u);
    EXPECT_EQ(ReadMoves(frames.frames[0]).moves.size(), 2u);
    // Two counted steps go out in the next tick.
    AppendPairMove(e, {0x11, 0x62, 0x19, 0x72, MoveFall}, frames);
    AppendPairMove(e, {0x11, 0x72, 0x19, 0x82, MoveFall}, frames);
    e.pendingMoves = 2;
    HuatuOtherTick(e, sound, frames);
    EXPECT_EQ(frames.frames.size(), 2u);
    EXPECT_EQ(e.sendTick, 0);
}

// Opens every deal condition: Settle state, own board settled, roundOver 2 and pair index 1. Pair
// n reads sequence bytes 2n − 1 and 2n, and the cycling fill keeps the remaining pairs nonzero.
struct DealFixture : TimerFixture {
    DealFixture() {
        for (int i = 1; i <= PairSequenceSize; ++i)
            e.pairSequence.Byte(i) = static_cast<std::uint8_t>(0x10 + (i % 4) + 1);
        e.pairSequence.Byte(1) = 0x21; // pair 1: crash 1, normal 3
        e.pairSequence.Byte(2) = 0x13;
        e.pairSequence.Byte(199) = 0x30; // pair 100: diamond, normal 4
        e.pairSequence.Byte(200) = 0x14;
        e.pairIndex = 1;
        e.pairState = PairStateSettle;
        e.scene.boardSettled[0] = 1;
        e.roundOver = 2;
    }
};

// Each closure breaks one condition in a copy of the open state. A held deal shows as gem A still
// in row 0 and no frame sent.
TEST_F(DealFixture, EachGateConditionHoldsTheDeal) {
    const std::function<void(EngineState&)> closes[] = {
        [](EngineState& s) { s.ownSnapshots.count = 1; },
        [](EngineState& s) { s.scene.boardSettled[0] = 0; },
        [](EngineState& s) { s.ownDropState = DropPending; },
        [](EngineState& s) { s.ownDropState = DropAppearing; },
        [](EngineState& s) { s.roundOver = 1; },
        [](EngineState& s) { s.awaitingReply = 1; },
        [](EngineState& s) { s.pairState = PairStateLanded; },
    };
    for (const auto& close : closes) {
        EngineState s = e;
        close(s);
        RecordingFrameSink f;
        TimerLuotiTick(s, f);
        EXPECT_EQ(s.fallingGemA.row, 0);
        EXPECT_TRUE(f.frames.empty());
    }
    EngineState s = e;
    s.turnStep = 2;
    s.ownCountdown = 1; // an expiry is due: no resolution, no deal
    TimerLuotiTick(s, frames);
    EXPECT_EQ(s.turnStep, 2);
    EXPECT_TRUE(frames.frames.empty());
}

// Pair 1 lands in column 4, gem A in row 1 and B in row 2, and goes into the board. pairIndex
// moves to 2, and pair 2 is announced ahead as CmdNextPair with its sequence bytes at 16 and 17.
// keyGate 2 holds keys until the fall starts.
TEST_F(DealFixture, DealWritesThePairAndSendsTheNextOne) {
    TimerLuotiTick(e, frames);
    EXPECT_EQ(e.fallingGemA, (PairGem{1, 4, 1, KindCrash, 2, 1, 1, 0, 0, 0}));
    EXPECT_EQ(e.fallingGemB, (PairGem{2, 4, 3, KindNormal, 1, 7, 1, 0, 1, 0}));
    EXPECT_EQ(e.ownBoard.Cell(1, 4).kind, KindCrash);
    EXPECT_EQ(e.ownBoard.Cell(2, 4).spriteCol, 7);
    EXPECT_EQ(e.pairIndex, 2);
    EXPECT_EQ(e.pairState, PairStateFalling);
    EXPECT_EQ(e.turnStep, 1);
    EXPECT_EQ(e.keyGate, 2);
    EXPECT_EQ(e.splitPause, 1);
    EXPECT_EQ(e.stepStarted, 1);
    EXPECT_EQ(e.scene.ownDelay, -1);
    EXPECT_EQ(e.scene.nextPairShown[0], 1);
    ASSERT_EQ(frames.frames.size(), 1u);
    const WireFrame& f = frames.frames[0];
    EXPECT_EQ(f[3], CmdNextPair);
    EXPECT_EQ(f[6], 2);
    EXPECT_EQ(f[16], e.pairSequence.Byte(3));
    EXPECT_EQ(f[17], e.pairSequence.Byte(4));
    EXPECT_EQ(e.nextGemA.colour, SequenceColour(e.pairSequence.Byte(3)));
}

// Pair 100 reads bytes 199 and 200, then the index wraps, so the frame announces pair 1.
TEST_F(DealFixture, PairHundredIsFollowedByPairOne) {
    e.pairIndex = 100;
    TimerLuotiTick(e, frames);
    EXPECT_EQ(e.fallingGemA.kind, KindDiamond);
    EXPECT_EQ(e.pairIndex, 1);
    ASSERT_EQ(frames.frames.size(), 1u);
    EXPECT_EQ(frames.frames[0][16], 0x21);
    EXPECT_EQ(frames.frames[0][17], 0x13);
}

// The occupied cell (3, 4) in the deal column ends the round instead of dealing. A topped-out
// frame for seat 2 is sent, and gem A is cleared to (0, 0) from the (9, 2) set here. The end flags
// and both result displays are set.
TEST_F(DealFixture, OccupiedTopOutCellEndsTheRound) {
    e.ownBoard = BoardFromText("1 1 1 1 1 1");
    e.ownBoard.Cell(3, 4).occupied = 1;
    e.fallingGemA.row = 9;
    e.fallingGemA.col = 2;
    TimerLuotiTick(e, frames);
    ASSERT_EQ(frames.frames.size(), 1u);
    const WireFrame& f = frames.frames[0];
    EXPECT_EQ(f.bytes, BuildToppedOut(2).bytes);
    EXPECT_EQ(f[11], 1);
    EXPECT_EQ(e.fallingGemA.row, 0);
    EXPECT_EQ(e.fallingGemA.col, 0);
    EXPECT_EQ(e.gameResult, ResultLost);
    EXPECT_EQ(e.resetPending, 1);
    EXPECT_EQ(e.endSequence, 1);
    EXPECT_EQ(e.roundOver, 1);
    EXPECT_EQ(e.endFlushState, 1);
    EXPECT_EQ(e.pairState, PairStateNone);
    EXPECT_EQ(e.scene.ownResultShown, 1);
    EXPECT_EQ(e.scene.otherResultShown, 1);
}

// The gem at (15, 1) has its counter at 1. The first tick starts countdown 1 with delay 10 and
// moves turnStep to 2 without resolving. Once the countdown reads 2, the next tick resolves,
// clears turnStep and resets the delay.
TEST_F(DealFixture, ExpiredCounterDelaysTheResolution) {
    e.ownBoard = BoardFromText("k41 . . . . .");
    e.ownBoard.Cell(15, 1).counter = 1;
    e.turnStep = 1;
    e.scene.boardSettled[0] = 0;
    TimerLuotiTick(e, frames);
    EXPECT_EQ(e.ownCountdown, 1);
    EXPECT_EQ(e.scene.ownDelay, 10);
    EXPECT_EQ(e.turnStep, 2);
    EXPECT_EQ(e.scene.ownResolved, 0);
    e.ownCountdown = 2;
    TimerLuotiTick(e, frames);
    EXPECT_EQ(e.turnStep, 0);
    EXPECT_EQ(e.scene.ownResolved, 1);
    EXPECT_EQ(e.scene.ownDelay, -1);
}

} // namespace
