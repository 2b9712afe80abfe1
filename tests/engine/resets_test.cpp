/*
 * Checks the three reset routines against hand-written expectations. Dirty builds an EngineState
 * whose fields are all away from their reset values. Each test copies that state, applies the
 * expected writes by hand to the copy, runs the real reset on the original and compares whole
 * states. A field the reset writes wrongly, or writes when it should leave it alone, therefore
 * shows up as a mismatch. Every test then runs the reset a second time and requires the state not
 * to change again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/engine_state.h"
#include "engine/resets.h"

namespace {

// Overwrites every byte of the field with 0x5A so that no field keeps its reset value. The
// static_assert limits this to trivially copyable types, where a raw memset cannot break the
// object.
template <typename T> void Scribble(T& field) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memset(static_cast<void*>(&field), 0x5A, sizeof field);
}

// Every field of the state away from its reset value.
std::unique_ptr<EngineState> Dirty() {
    auto e = std::make_unique<EngineState>();
    Scribble(e->ownBoard);
    Scribble(e->otherBoard);
    Scribble(e->pairSequence);
    Scribble(e->pairIndex);
    // These seven members share the PairGem type, so one loop over their addresses scribbles them
    // all.
    for (PairGem* g : {&e->fallingGemA, &e->fallingGemB, &e->nextGemA, &e->nextGemB,
                       &e->otherNextGemA, &e->otherNextGemB, &e->pivotMarker})
        Scribble(*g);
    Scribble(e->ownFallOffset);
    Scribble(e->otherFallOffset);
    Scribble(e->ownSnapshots);
    Scribble(e->otherSnapshots);
    Scribble(e->snapshotBase);
    Scribble(e->otherItemRowClear);
    Scribble(e->clearCount);
    Scribble(e->chainTable);
    Scribble(e->chainCount);
    Scribble(e->awaitingReply);
    Scribble(e->pairState);
    Scribble(e->gemACanFall);
    Scribble(e->gemBCanFall);
    Scribble(e->moveRecord);
    Scribble(e->pendingMoves);
    Scribble(e->rotationRequest);
    Scribble(e->rotationCooldown);
    Scribble(e->rotationCount);
    Scribble(e->rotationRow);
    Scribble(e->rotationCol);
    Scribble(e->ownCrystalQueue);
    Scribble(e->otherCrystalQueue);
    Scribble(e->ownHeldDrops);
    Scribble(e->ownDropColumns);
    Scribble(e->otherDropColumns);
    Scribble(e->ownDropMarks);
    Scribble(e->otherDropMarks);
    Scribble(e->ownDropState);
    Scribble(e->otherDropState);
    Scribble(e->ownCountdown);
    Scribble(e->otherCountdown);
    Scribble(e->otherEventQueue);
    Scribble(e->currentEvent);
    Scribble(e->keyGate);
    Scribble(e->keyHoldTicks);
    Scribble(e->lockTick);
    Scribble(e->sendTick);
    Scribble(e->turnStep);
    Scribble(e->roundState);
    Scribble(e->scene);
    // These members get chosen values instead of scribbled bytes. Each one differs from what the
    // resets write: for example patternChoiceLocked is -1 against 0, and clockDigits is 1,2,3,4
    // against zeros.
    e->screen.patternChoiceLocked = -1;
    e->screen.anNiuEnabled = {};
    e->screen.patternAutoHideArmed = 1;
    e->screen.patternAutoHideTicks = 77;
    e->link.playerSlots[0] = {"me", 4};
    e->link.playerSlots[1] = {"you", 8};
    e->link.clockRunning = -1;
    e->link.clockDigits = {1, 2, 3, 4};
    e->link.countdownStarted = 1;
    return e;
}

// The table of the game reset, applied by hand.
void ExpectGameReset(EngineState& x) {
    // Lists every field ResetGameState must write. A field left out of this list must keep its
    // scribbled bytes after the reset, or the whole-state comparison fails.
    x.ownBoard = Board{};
    x.otherBoard = Board{};
    x.otherEventQueue = OtherEventQueue{};
    x.currentEvent = OtherEvent{};
    x.ownSnapshots = SnapshotQueue{};
    x.otherSnapshots = SnapshotQueue{};
    x.ownCrystalQueue = CrystalQueue{};
    x.ownHeldDrops = HeldDropOrders{};
    x.otherCrystalQueue = CrystalQueue{};
    x.ownDropState = DropIdle;
    x.otherDropState = DropIdle;
    x.ownCountdown = 0;
    x.otherCountdown = 0;
    x.scene.ownIncomingState = 2;
    x.scene.otherIncomingState = 2;
    // Only row and col of the falling gems are reset. Their other bytes stay scribbled.
    x.fallingGemA.row = x.fallingGemA.col = 0;
    x.fallingGemB.row = x.fallingGemB.col = 0;
    x.pairState = PairStateNone;
    x.scene.nextPairShown = {0, 0};
    x.scene.replayStep = 1;
    x.scene.replayingMoves = x.scene.otherStepDone = x.scene.otherLanded = 0;
    x.scene.otherResolved = 0;
    x.scene.bMoniXia = x.scene.otherLastAction = 0;
    x.scene.bOtherRow1 = x.scene.bOtherCol1 = x.scene.bOtherRow2 = x.scene.bOtherCol2 = 0;
    x.scene.otherPairCells = {};
    x.roundState = 1;
    x.link.clockRunning = 0;
    x.link.clockDigits = {0, 0, 0, 0};
    x.scene.ownReadyBanner = x.scene.otherReadyBanner = x.scene.bannerSync = 0;
    x.scene.ownBannerCounted = x.scene.otherBannerCounted = 0;
    x.scene.ownBannerTick = x.scene.ownBannerFrame = 1;
    x.scene.otherBannerTick = x.scene.otherBannerFrame = 1;
    x.scene.ownResultShown = x.scene.otherResultShown = 1;
    x.scene.ownPatternSet = x.scene.otherPatternSet = 2;
    x.screen.patternChoiceLocked = 0;
    x.scene.ownNameState = 0;
    // Only this entry becomes true. Dirty emptied the array, so the other entries stay false.
    x.screen.anNiuEnabled[ButtonPattern] = true;
}

TEST(ResetGameState, WritesExactlyItsFields) {
    auto engine = Dirty();
    // The copy is taken before the reset, so the hand-applied writes start from the same dirty
    // bytes.
    auto expected = std::make_unique<EngineState>(*engine);
    ExpectGameReset(*expected);
    ResetGameState(*engine);
    // The sub-structs are compared first so that a failure names a narrower part before the
    // whole-state check.
    EXPECT_EQ(engine->scene, expected->scene);
    EXPECT_EQ(engine->screen, expected->screen);
    EXPECT_EQ(engine->link, expected->link);
    EXPECT_TRUE(*engine == *expected);
    // The drop marks stay until the next drop order.
    EXPECT_EQ(engine->ownDropMarks[1][1], 0x5A);

    // A second reset must find nothing left to change.
    auto once = std::make_unique<EngineState>(*engine);
    ResetGameState(*engine);
    EXPECT_TRUE(*engine == *once);
}

TEST(ResetTableState, AddsTheTableFields) {
    // Only countdownStarted == 1 makes the table reset write countdownDisplay. With 0 and 2, it
    // must keep its scribbled bytes.
    for (std::int16_t started : {1, 0, 2}) {
        SCOPED_TRACE(started);
        auto engine = Dirty();
        engine->link.countdownStarted = started;
        auto expected = std::make_unique<EngineState>(*engine);
        ExpectGameReset(*expected);
        // The table reset is the game reset plus these writes. Some of them override game-reset
        // values: the result flags go from 1 to 0, and the auto-hide fields end at 2 and 0.
        SceneFields& s = expected->scene;
        s.avatarCount = 0;
        s.faceOrder = {0, 0, 0, 0};
        expected->link.playerSlots = {};
        s.textRedraw = 1;
        expected->screen.patternAutoHideArmed = 2;
        expected->screen.patternAutoHideTicks = 0;
        s.ownResultShown = s.otherResultShown = 0;
        s.ownDisplayNumber = s.otherDisplayNumber = 0;
        if (started == 1)
            s.countdownDisplay = {2, 2};
        s.tableRedraw = 1;

        ResetTableState(*engine);
        EXPECT_EQ(engine->scene, expected->scene);
        EXPECT_EQ(engine->screen, expected->screen);
        EXPECT_EQ(engine->link, expected->link);
        EXPECT_TRUE(*engine == *expected);

        auto once = std::make_unique<EngineState>(*engine);
        ResetTableState(*engine);
        EXPECT_TRUE(*engine == *once);
    }
}

// Records each SwitchGameTimers argument in call order.
class RecordingTimers : public GameTimerPort {
public:
    std::vector<bool> switches;
    void SwitchGameTimers(bool on) override { switches.push_back(on); }
};

// The expected writes differ from the game reset. For example, otherSnapshots and
// otherCrystalQueue are left alone, ownDelay becomes -1, and only ownFallOffset is zeroed, not
// otherFallOffset.
TEST(ResetEngineForNewGame, EngineShareOfTheIdleReset) {
    auto engine = Dirty();
    auto expected = std::make_unique<EngineState>(*engine);
    EngineState& x = *expected;
    x.ownBoard = Board{};
    x.otherBoard = Board{};
    x.moveRecord = MoveRecord{};
    x.keyHoldTicks = {};
    x.keyGate = 0;
    x.pendingMoves = 0;
    x.sendTick = x.lockTick = 0;
    x.turnStep = 0;
    x.ownCountdown = x.otherCountdown = 0;
    x.scene.ownResolved = x.scene.otherResolved = 0;
    x.scene.otherLanded = x.scene.otherLandingCounted = 0;
    x.ownFallOffset = 0.0f;
    x.rotationCount = x.rotationRow = x.rotationCol = x.rotationCooldown = 0;
    x.awaitingReply = 0;
    x.ownDropState = x.otherDropState = DropIdle;
    x.scene.boardSettled = {0, 0};
    x.scene.nextPairShown = {0, 0};
    x.scene.ownDelay = -1;
    x.otherEventQueue = OtherEventQueue{};
    x.currentEvent = OtherEvent{};
    x.ownSnapshots = SnapshotQueue{};
    x.ownCrystalQueue = CrystalQueue{};
    x.ownHeldDrops = HeldDropOrders{};
    x.ownDropColumns = DropColumns{};
    x.snapshotBase = {0, 0};

    RecordingTimers timers;
    ResetEngineForNewGame(*engine, timers);
    // The reset must switch the game timers off exactly once.
    EXPECT_EQ(timers.switches, std::vector<bool>{false});
    EXPECT_EQ(engine->scene, expected->scene);
    // Screen and link are not compared on their own here, because none of the expected writes
    // touches them.
    EXPECT_TRUE(*engine == *expected);
    auto once = std::make_unique<EngineState>(*engine);
    // This second call also appends to timers.switches, which is not checked again. Only the state
    // must stay the same.
    ResetEngineForNewGame(*engine, timers);
    EXPECT_TRUE(*engine == *once);
}

} // namespace
