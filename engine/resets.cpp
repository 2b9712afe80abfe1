/*
 * Three resets of different scope, plus the ready latch. ResetGameState returns both wells, the
 * queues and the per-game scene fields to their starting values. ResetTableState runs it first and
 * then clears the table-level fields, overriding some that it set. ResetEngineForNewGame stops the
 * game timers and clears mainly the own-side play state. LatchOwnReady arms the ready button once.
 */
#include "engine/resets.h"

#include "engine/engine_state.h"

void ResetGameState(EngineState& engine) {
    for (Board* board : {&engine.ownBoard, &engine.otherBoard}) {
        for (BoardCell& cell : board->cells)
            ClearCell(cell);
        *board = Board{};
    }
    EmptyOtherEventQueue(engine.otherEventQueue, engine.currentEvent);
    engine.ownSnapshots = SnapshotQueue{};
    engine.otherSnapshots = SnapshotQueue{};

    engine.ownCrystalQueue = CrystalQueue{};
    engine.ownHeldDrops = HeldDropOrders{}; // part of the own list
    engine.otherCrystalQueue = CrystalQueue{};
    engine.ownDropState = DropIdle;
    engine.otherDropState = DropIdle;
    engine.ownCountdown = 0;
    engine.otherCountdown = 0;

    SceneFields& scene = engine.scene;
    // State 2 hides both announced counter-gem counts.
    scene.ownIncomingState = 2;
    scene.otherIncomingState = 2;

    for (PairGem* gem : {&engine.fallingGemA, &engine.fallingGemB}) {
        // Row and column 0 mark the falling gems as not placed.
        gem->row = 0;
        gem->col = 0;
    }
    engine.pairState = PairStateNone;
    scene.nextPairShown = {0, 0};

    // The opponent replay restarts at step 1 with no pair cells recorded.
    scene.replayStep = 1;
    scene.replayingMoves = 0;
    scene.otherStepDone = 0;
    scene.otherLanded = 0;
    scene.otherResolved = 0;
    scene.bMoniXia = 0;
    scene.otherLastAction = 0;
    scene.bOtherRow1 = 0;
    scene.bOtherCol1 = 0;
    scene.bOtherRow2 = 0;
    scene.bOtherCol2 = 0;
    scene.otherPairCells = {};

    engine.roundState = 1;
    engine.link.clockRunning = 0;
    engine.link.clockDigits = {0, 0, 0, 0};

    scene.ownReadyBanner = 0;
    scene.otherReadyBanner = 0;
    scene.bannerSync = 0;
    scene.ownBannerCounted = 0;
    scene.otherBannerCounted = 0;
    scene.ownBannerTick = 1;
    scene.ownBannerFrame = 1;
    scene.otherBannerTick = 1;
    scene.otherBannerFrame = 1;

    scene.ownResultShown = 1;
    scene.otherResultShown = 1;
    scene.ownPatternSet = 2;
    scene.otherPatternSet = 2;
    // Pattern choice is reopened: the lock is cleared and the pattern button is enabled.
    engine.screen.patternChoiceLocked = 0;
    scene.ownNameState = 0;
    engine.screen.anNiuEnabled[ButtonPattern] = true;
}

void ResetTableState(EngineState& engine) {
    ResetGameState(engine);
    SceneFields& scene = engine.scene;
    scene.avatarCount = 0;
    scene.faceOrder = {0, 0, 0, 0};
    engine.link.playerSlots = {};
    scene.textRedraw = 1;
    engine.screen.patternAutoHideArmed = 2;
    engine.screen.patternAutoHideTicks = 0;
    // These overwrite the 1 that ResetGameState wrote, so the order of the two calls matters.
    scene.ownResultShown = 0;
    scene.otherResultShown = 0;
    scene.ownDisplayNumber = 0;
    scene.otherDisplayNumber = 0;
    // The countdown displays are set to 2 only when the link has started the countdown; otherwise
    // they keep their values.
    if (engine.link.countdownStarted == 1)
        scene.countdownDisplay = {2, 2};
    scene.tableRedraw = 1;
}

void ResetEngineForNewGame(EngineState& engine, GameTimerPort& timers) {
    timers.SwitchGameTimers(false);
    // Cells are cleared here, but the Board objects are not replaced as in ResetGameState.
    for (Board* board : {&engine.ownBoard, &engine.otherBoard}) {
        for (BoardCell& cell : board->cells)
            ClearCell(cell);
    }
    engine.moveRecord = MoveRecord{};
    engine.keyHoldTicks = {};
    engine.keyGate = 0;
    engine.pendingMoves = 0;
    engine.sendTick = 0;
    engine.lockTick = 0;
    engine.turnStep = 0;
    engine.ownCountdown = 0;
    engine.otherCountdown = 0;
    engine.ownFallOffset = 0.0f;
    engine.rotationCount = 0;
    engine.rotationRow = 0;
    engine.rotationCol = 0;
    engine.rotationCooldown = 0;
    engine.awaitingReply = 0;
    engine.ownDropState = DropIdle;
    engine.otherDropState = DropIdle;

    SceneFields& scene = engine.scene;
    scene.ownResolved = 0;
    scene.otherResolved = 0;
    scene.otherLanded = 0;
    scene.otherLandingCounted = 0;
    scene.boardSettled = {0, 0};
    scene.nextPairShown = {0, 0};
    // ownDelay -1 puts the own well step in its idle state.
    scene.ownDelay = -1;

    // Apart from the opponent event queue, only own-side queues are emptied; otherSnapshots and
    // otherCrystalQueue keep their contents.
    EmptyOtherEventQueue(engine.otherEventQueue, engine.currentEvent);
    engine.ownSnapshots = SnapshotQueue{};
    engine.ownCrystalQueue = CrystalQueue{};
    engine.ownHeldDrops = HeldDropOrders{}; // part of the own list
    engine.ownDropColumns = DropColumns{};
    engine.snapshotBase = {0, 0};
}

bool LatchOwnReady(EngineState& engine) {
    ScreenFields& screen = engine.screen;
    // A nonzero latch means ready was already pressed, and the call then changes nothing and
    // returns false.
    if (screen.buttonLatch[ButtonReady] != 0)
        return false;
    screen.buttonLatch[ButtonReady] = -1;
    SceneFields& scene = engine.scene;
    // Latching sets both result fields to 2, locks the pattern choice and starts the own ready
    // banner.
    scene.countdownDisplay[0] = 2;
    scene.ownResultShown = 2;
    scene.otherResultShown = 2;
    screen.patternChoiceLocked = -1;
    scene.ownReadyBanner = 1;
    return true;
}
