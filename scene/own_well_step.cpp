/*
 * Advances the own well by one frame as a fixed sequence of sections that StepOwnBoard runs in
 * order. It first updates cooldowns, delays and the settled flag, then either replays stored
 * snapshots or starts a counter-gem drop. After that it ticks the clocks, moves falling cells one
 * row, scans and draws explosions and cells, and finally lets the pair descend. All sections share
 * the engine and scene state through SceneContext, and a PairPass made fresh each frame carries
 * the pivot-marker flag and the cell a turn moved into on to the cell drawing.
 */
#include "scene/own_well_step.h"

#include "engine/chain_report.h"
#include "engine/counter_gems.h"
#include "engine/pair_moves.h"
#include "scene/cell_drawing.h"
#include "scene/explosions.h"
#include "scene/pair_drawing.h"
#include "scene/previews.h"
#include "scene/start_banner.h"

namespace {

using MovedMarks = std::array<std::array<bool, BoardCols + 1>, BoardRows + 1>;

// Section 1.
void CooldownAndPivotMarker(EngineState& e, SceneState& s, PairPass& pass) {
    // GemAStep sets the cooldown to 1 after a turn, so it drops back to 0 here on the next frame.
    if (e.rotationCooldown > 0)
        --e.rotationCooldown;
    // Cleared on every frame; PairFall sets it again while a split pair drops, and HuatuSelfTick
    // reads it to cut the frame interval to zero.
    s.splitDropFast = 0;
    // Gem A is checked before gem B, and the first normal gem with pivot 1 wins. If neither gem
    // qualifies, pivotMarkerShown stays false and MarkerStep draws nothing this frame.
    for (const PairGem* g : {&e.fallingGemA, &e.fallingGemB}) {
        if (g->kind == KindNormal && g->pivot == 1) {
            e.pivotMarker.row = g->row;
            e.pivotMarker.col = g->col;
            e.pivotMarker.landed = g->landed;
            pass.pivotMarkerShown = true;
            return;
        }
    }
}

// Section 2.
void EndOfAppearance(EngineState& e) {
    // Any occupied incoming cell whose animFrame has not yet reached 7 keeps the drop appearing.
    // With no incoming cells at all, an appearing drop finishes at once.
    for (int r = 1; r <= BoardRows; ++r)
        for (int c = 1; c <= BoardCols; ++c) {
            const BoardCell& cell = e.ownBoard.Cell(r, c);
            if (cell.occupied == 1 && cell.kind == KindIncoming && cell.animFrame != 7)
                return;
        }
    if (e.ownDropState == DropAppearing)
        FinishOwnDrop(e);
}

// Section 3.
void DelayAndExpiry(EngineState& e) {
    // Only positive delays count down, so -1 and 0 both stay as they are and both act as an idle
    // delay.
    if (e.scene.ownDelay > 0)
        --e.scene.ownDelay;
    // Moving the countdown to 2 makes the expiry run only once.
    if (e.ownCountdown == 1 && e.scene.ownDelay == 0) {
        ExpireCounters(e.ownBoard);
        e.ownCountdown = 2;
    }
}

// Section 5.
void ReplaySnapshots(SceneContext& ctx, bool settled) {
    EngineState& e = ctx.engine;
    // A snapshot is popped only in a settled well, so each one is shown after the falls and
    // explosions of the previous one have finished.
    if (!settled)
        return;
    // stepStarted is 1 when a snapshot was popped on an earlier frame. Setting splitPause to 2
    // here stops PairFall from adding its 7-frame split pause.
    if (e.stepStarted == 1) {
        e.scene.ownDelay = -1;
        e.stepStarted = 2;
        e.splitPause = 2;
    }
    // For remainders 0 and 2 an idle delay becomes 3, so the pop happens after DelayAndExpiry
    // counts it down 3, 2, 1, 0. Example: with 5 snapshots the remainder is 2, which causes the
    // wait. With remainder 1 the snapshot pops at once.
    const int r = e.ownSnapshots.count % 3;
    if ((r == 0 || r == 2) && e.scene.ownDelay < 0)
        e.scene.ownDelay = 3;
    if (e.scene.ownDelay != 0 && e.scene.ownDelay != -1)
        return;
    PopSnapshot(e.ownSnapshots, e.ownBoard);
    // After a pop that leaves a multiple of 3 below snapshotBase[0], a report of n is sent.
    // Example: base 9 with 3 snapshots left gives n = (9 - 3) / 3 = 2.
    const int c = e.ownSnapshots.count;
    if (c % 3 == 0 && c < e.snapshotBase[0]) {
        const int n = (e.snapshotBase[0] - c) / 3;
        if (n > 0)
            SendChainReport(e, n, OwnSeat(e), ctx.frames);
    }
    // These lines request an explosion scan of the replayed board and restart the chain clock.
    // They also clear the settled flag, which is set again once OwnWellSettled holds, and arm the
    // stepStarted branch for the next settled frame.
    ctx.scene.ownExplosion.scan = 1;
    e.ownChainClock = 0;
    e.scene.boardSettled[0] = 0;
    e.scene.ownDelay = -1;
    e.stepStarted = 1;
}

// Section 6.
void StartCounterDrop(SceneContext& ctx, bool settled) {
    EngineState& e = ctx.engine;
    // All five conditions must hold, so a drop cannot start while snapshots, the pair or the
    // resolution are still pending.
    if (!settled || e.ownDropState != DropPending || e.pairState != PairStateSettle ||
        e.scene.ownResolved != 1 || e.ownCrystalQueue.count == 0)
        return;
    TrimCrystalQueue(e.ownBoard, e.ownCrystalQueue);
    // The state is overwritten at once by the value DropCounterGems returns.
    e.ownDropState = DropFalling;
    PlayEffect(ctx.sound, "\\sound\\numcrystaldiao.wav", 2);
    e.ownDropState =
        DropCounterGems(e.ownBoard, e.ownCrystalQueue, e.ownDropColumns, e.ownDropMarks, ctx.sound);
}

// Section 7.
void Clocks(EngineState& e, SceneState& s) {
    // The counter wraps from 30000 back to 0, so it stays inside int16.
    s.ownFrameCounter = s.ownFrameCounter < 30000 ? static_cast<std::int16_t>(s.ownFrameCounter + 1)
                                                  : std::int16_t{0};
    // The chain clock advances on every third counter value, stays at exactly 30000, and restarts
    // from 0 if it ever exceeds 30000.
    if (e.ownChainClock < 30000) {
        if (s.ownFrameCounter % 3 == 0)
            ++e.ownChainClock;
    } else if (e.ownChainClock > 30000) {
        e.ownChainClock = 0;
    }
}

// Landed pair gems fail this test and fall like ordinary cells.
bool UnlandedPairGemAt(const PairGem& g, int r, int c) {
    return g.landed == 0 && g.row == r && g.col == c;
}

// Section 8; true when a cell moved.
bool Gravity(EngineState& e) {
    MovedMarks moved{};
    bool started = false;
    bool anyMoved = false;
    // Scanning from the bottom moves lower cells first, so in a column of falling cells each cell
    // moves into a space already emptied this pass.
    for (int r = BoardRows; r >= 1; --r) {
        for (int c = BoardCols; c >= 1; --c) {
            BoardCell& cell = e.ownBoard.Cell(r, c);
            // Cells marked for clearing and cells with no rows left to fall stay where they are.
            if (cell.occupied != 1 || cell.clearMark != 0 || cell.fallRows == 0)
                continue;
            // Unlanded pair gems are moved by PairFall, not by this gravity pass.
            if (UnlandedPairGemAt(e.fallingGemA, r, c) || UnlandedPairGemAt(e.fallingGemB, r, c))
                continue;
            if (r == BoardRows) {
                // Repaired: a cell on the floor cannot fall; its fall ends here
                // instead of being written below the well.
                cell.fallRows = 0;
                continue;
            }
            // The first falling cell found adds 40 to the shared offset once per call. Example: an
            // offset of 10 left by PairFall becomes 50, so every falling cell moves one row and
            // the offset is then reset to 0.
            if (!started) {
                started = true;
                e.ownFallOffset += 40.0f;
            }
            if (moved[r][c] || e.ownFallOffset < 40.0f)
                continue;
            anyMoved = true;
            // During a resolved counter drop, the drop mark follows its gem down one row.
            if (e.ownDropState == DropFalling && e.scene.ownResolved == 1 &&
                e.ownDropMarks[r][c] == 1) {
                e.ownDropMarks[r][c] = 0;
                e.ownDropMarks[r + 1][c] = 1;
            }
            --cell.fallRows;
            BoardCell& below = e.ownBoard.Cell(r + 1, c);
            below = cell;
            ClearCell(cell);
            moved[r + 1][c] = true;
            // A power-gem cell that moves down raises its powerBottom count by one.
            if (below.inPowerGem == 1 && below.occupied == 1)
                ++below.powerBottom;
        }
    }
    if (anyMoved && e.ownFallOffset >= 40.0f)
        e.ownFallOffset = 0.0f;
    return anyMoved;
}

// Bundles the own board, its explosion state, a copy of the chain clock and pointers to both pair
// gems for the shared explosion routines.
ExplosionWell OwnExplosionWell(SceneContext& ctx) {
    EngineState& e = ctx.engine;
    ExplosionWell w{e.ownBoard, ctx.scene.ownExplosion};
    w.chainClock = e.ownChainClock;
    w.own = true;
    w.gemA = &e.fallingGemA;
    w.gemB = &e.fallingGemB;
    return w;
}

// Section 11.
void DrawCells(SceneContext& ctx, PairPass& pass) {
    // Cells marked for clearing are left to DrawMarkedCells. DrawOwnPairCell is called for every
    // occupied cell but draws only where a pair gem or the marker sits.
    EngineState& e = ctx.engine;
    for (int r = 1; r <= BoardRows; ++r)
        for (int c = 1; c <= BoardCols; ++c) {
            const BoardCell& cell = e.ownBoard.Cell(r, c);
            if (cell.occupied != 1 || cell.clearMark != 0)
                continue;
            if (!IsOwnPairCell(e, pass, r, c))
                DrawOwnCell(e.ownBoard, r, c, e.ownFallOffset, ctx.scene.ownAnimTick,
                            ctx.scene.layout, ctx.drawer);
            DrawOwnPairCell(ctx, pass, r, c);
        }
}

// A vertical pair tests only its lower gem, because the upper gem rests on it. Any other shape
// rests only when both gems are blocked, and the bottom row counts as blocked.
bool PairRests(const EngineState& e) {
    const PairGem& a = e.fallingGemA;
    const PairGem& b = e.fallingGemB;
    const auto blocked = [&](const PairGem& g) {
        return g.row >= BoardRows || e.ownBoard.Cell(g.row + 1, g.col).occupied == 1;
    };
    if (a.col == b.col && a.row != b.row)
        return blocked(a.row > b.row ? a : b);
    return blocked(a) && blocked(b);
}

// Section 15.
void PairFall(SceneContext& ctx) {
    EngineState& e = ctx.engine;
    PairGem& a = e.fallingGemA;
    PairGem& b = e.fallingGemB;
    // A zero row or column means there is no pair in the well.
    if (a.row == 0 || a.col == 0 || b.row == 0 || b.col == 0)
        return;
    const bool large = ctx.scene.layout.Large();
    // The row height in pixels, 40 or 31, matches the spacing that DrawAt uses for the layout.
    const float rowStep = large ? 40.0f : 31.0f;
    e.gemACanFall = 0;
    e.gemBCanFall = 0;
    TestPairSupport(e, a, b);
    if (e.scene.ownDelay <= 0)
        e.ownFallOffset += large ? 2.0f : 1.5f;
    const bool rests = PairRests(e);
    std::int16_t& delay = e.scene.ownDelay;
    // This branch runs when exactly one gem can fall. A pending splitPause of 1 starts a single
    // 7-frame pause. After the pause the large extra step drops a row per frame: in the large
    // layout 0 + 2 + 38 = 40 reaches the row step.
    if ((e.gemACanFall == 1) != (e.gemBCanFall == 1)) {
        if (e.splitPause == 1 && (delay == -1 || delay == 0)) {
            delay = 7;
            e.splitPause = 2;
        }
        if (delay > 0)
            return;
        ctx.scene.splitDropFast = 1;
        e.ownFallOffset += large ? 38.0f : 30.0f;
    } else if (delay > 0) {
        return;
    }
    // A resting pair steps at once, so a landing is handled without waiting for the offset to
    // reach a full row.
    if (e.ownFallOffset >= rowStep || rests) {
        e.ownFallOffset = 0.0f;
        StepPairDown(e, a, b, ctx.frames);
    }
}

} // namespace

// Starts at FirstVisibleRow. A cell that is not being cleared but still has rows to fall makes the
// well unsettled, as does a clearing cell whose animFrame is under 10. An empty well counts as
// settled.
bool OwnWellSettled(const Board& board) {
    for (int r = FirstVisibleRow; r <= BoardRows; ++r)
        for (int c = 1; c <= BoardCols; ++c) {
            const BoardCell& cell = board.Cell(r, c);
            if (cell.occupied != 1)
                continue;
            if (cell.clearMark == 0 && cell.fallRows > 0)
                return false;
            if (cell.clearMark == 1 && cell.animFrame < 10)
                return false;
        }
    return true;
}

// Settled is computed after the delay has counted down and before the replay uses it. Gravity runs
// before the drawing, so cells are drawn where they are after this frame's move.
void StepOwnBoard(SceneContext& ctx) {
    EngineState& e = ctx.engine;
    SceneState& s = ctx.scene;
    PairPass pass;

    CooldownAndPivotMarker(e, s, pass);
    EndOfAppearance(e);
    DelayAndExpiry(e);
    const bool settled = OwnWellSettled(e.ownBoard);
    if (settled)
        e.scene.boardSettled[0] = 1;
    if (e.ownSnapshots.count > 0)
        ReplaySnapshots(ctx, settled);
    else
        StartCounterDrop(ctx, settled);
    Clocks(e, s);
    const bool gravityMoved = Gravity(e);
    OwnBannerSection(ctx);
    ExplosionWell w = OwnExplosionWell(ctx);
    ScanExplosion(w);
    PlayExplosionSounds(w, ctx.sound);
    DrawCells(ctx, pass);
    // The bundle holds its own copy of the chain clock, so the copy is refreshed from the engine
    // before the marked cells are drawn.
    w.chainClock = e.ownChainClock;
    DrawMarkedCells(w, s.layout, ctx.drawer);
    OwnCoverAndPreviewSection(ctx);
    // A falling counter drop takes its next step only on frames in which gravity moved cells.
    if (gravityMoved && e.ownDropState == DropFalling && e.scene.ownResolved == 1) {
        e.ownFallOffset = 0.0f;
        e.ownDropState = DropCounterGems(e.ownBoard, e.ownCrystalQueue, e.ownDropColumns,
                                         e.ownDropMarks, ctx.sound);
    }
    PairFall(ctx);
    // The animation tick cycles through 0 to 15.
    s.ownAnimTick = static_cast<std::uint8_t>((s.ownAnimTick + 1) % 16);
    // The turn request is used up at the end of the step, so a requested turn is carried out in
    // one pass only.
    e.rotationRequest = 0;
}
