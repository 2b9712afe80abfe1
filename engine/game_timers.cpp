/*
 * Runs the own well's game timers, which share pairState, turnStep and keyGate. The keyboard tick
 * turns held keys into pair moves through hold counters and the key gate, and toggles chat focus
 * on Enter. The move tick counts the lock delay of a landed pair, settles it and sends the move
 * record. The spawn tick acts once the pair has settled: it counts counter gems down, resolves the
 * board and, when DealGateOpen holds, deals the next pair, which sets keyGate 2 and turnStep 1
 * again.
 */
#include "engine/game_timers.h"

#include <cstdlib>

#include "engine/counter_gems.h"
#include "engine/engine_state.h"
#include "engine/frames.h"
#include "engine/pair_moves.h"
#include "engine/power_gems.h"
#include "engine/resolve.h"

namespace {

enum class Repeat { Sideways, FastDrop, Turn };

struct KeyAction {
    int action;
    int binding; // keyBinding number 1..6
    int fixedKey;
    Repeat repeat;
};

// Poll order of the five actions.
constexpr KeyAction Actions[5] = {
    {MoveLeft, 3, ScanLeft, Repeat::Sideways},     {MoveRight, 4, ScanRight, Repeat::Sideways},
    {MoveFastDrop, 2, ScanDown, Repeat::FastDrop}, {MoveRotateA, 5, ScanSpace, Repeat::Turn},
    {MoveRotateB, 6, ScanUp, Repeat::Turn},
};

// Advances a hold counter; true when the action fires on this tick.
bool AdvanceHold(std::int16_t& ticks, Repeat repeat) {
    // The caller resets ticks to 0 whenever the key is up. Sideways fires on tick 1, then stays at
    // 6 and fires on every tick from there. FastDrop fires on tick 1 and every even tick, and
    // wraps from 30000 to 10 so the int16 stays in range. Turn fires only on the first tick of a
    // press.
    switch (repeat) {
    case Repeat::Sideways:
        if (ticks < 6)
            ++ticks;
        return ticks == 1 || ticks == 6;
    case Repeat::FastDrop:
        ticks = ticks >= 30000 ? 10 : static_cast<std::int16_t>(ticks + 1);
        return ticks == 1 || ticks % 2 == 0;
    case Repeat::Turn:
        ticks = ticks == 0 ? 1 : 2;
        return ticks == 1;
    }
    return false;
}

bool KeyIsDown(const KeyInput& in, int scanCode) {
    return scanCode >= 0 && scanCode < 256 && in.keyStates[scanCode] == KeyPressed;
}

void FillGem(PairGem& gem, std::uint8_t sequenceByte) {
    gem.colour = SequenceColour(sequenceByte);
    gem.kind = SequenceKind(sequenceByte);
    SetGemSprite(gem);
}

} // namespace

// Trims spaces at both ends and accepts only decimal digits. " 12 " gives 12, while "", "1a" and
// "300" each give -1; "300" stops at its third digit.
int BindingScanCode(const std::string& binding) {
    std::size_t b = binding.find_first_not_of(' ');
    std::size_t e = binding.find_last_not_of(' ');
    if (b == std::string::npos)
        return -1;
    int v = 0;
    for (std::size_t i = b; i <= e; ++i) {
        if (binding[i] < '0' || binding[i] > '9')
            return -1;
        v = v * 10 + (binding[i] - '0');
        if (v > 255)
            return -1;
    }
    return v;
}

void TimerAnjianTick(EngineState& engine, const KeyInput& input, ChatFocusPort& chat,
                     SoundPort& sound, FrameSink& frames) {
    engine.gemACanFall = 0;
    engine.gemBCanFall = 0;
    if (engine.pairState != PairStateSettle)
        TestPairSupport(engine, engine.fallingGemA, engine.fallingGemB);

    // Anti-stall: the turn count belongs to one place of the pivot.
    const PairGem* pivot = engine.fallingGemA.pivot == 1   ? &engine.fallingGemA
                           : engine.fallingGemB.pivot == 1 ? &engine.fallingGemB
                                                           : nullptr;
    // The count is cleared once the pivot gem is more than one column away from rotationCol or on
    // a row other than rotationRow.
    if (pivot != nullptr &&
        (std::abs(pivot->col - engine.rotationCol) > 1 || pivot->row != engine.rotationRow))
        engine.rotationCount = 0;

    // When the window is inactive or minimised, the tick ends before any key state is read and
    // before the Enter latch changes.
    if (!input.windowActive || input.minimised)
        return;

    if (!chat.ChatHasFocus() && engine.roundOver != 1) {
        for (int i = 0; i < 5; ++i) {
            const KeyAction& a = Actions[i];
            // A cooldown skips each action without clearing its hold counter, so a key held
            // through the cooldown keeps its repeat phase.
            if (engine.rotationCooldown != 0)
                continue;
            // Repaired: a binding that is not a scan code counts as unbound
            // instead of ending the tick; the fixed key still works.
            const int bound = BindingScanCode(input.keyBindings[a.binding - 1]);
            std::int16_t& ticks = engine.keyHoldTicks[i];
            if (!KeyIsDown(input, bound) && !KeyIsDown(input, a.fixedKey)) {
                ticks = 0;
                continue;
            }
            if (!AdvanceHold(ticks, a.repeat))
                continue;
            // keyGate 2, set at each deal, holds moves back until the pair has fallen past an
            // offset of 1. The first firing action after that moves the pair and sets the gate to
            // 1, and from then on every firing action moves the pair.
            if (engine.ownFallOffset > 1.0f && engine.keyGate == 2) {
                MovePair(engine, a.action, engine.fallingGemA, engine.fallingGemB, sound, frames);
                engine.keyGate = 1;
            } else if (engine.keyGate == 1) {
                MovePair(engine, a.action, engine.fallingGemA, engine.fallingGemB, sound, frames);
            }
        }
    }
    if (engine.ownFallOffset > 1.0f && engine.keyGate == 2)
        engine.keyGate = 1;

    const bool enter = KeyIsDown(input, ScanEnter) || KeyIsDown(input, ScanPadEnter);
    // Enter acts only on a press that follows a poll where it was up. Latch 2 arms it, and latch 1
    // keeps a held Enter from toggling focus again on each tick.
    if (!enter) {
        engine.enterLatch = 2;
    } else if (engine.enterLatch == 2) {
        if (!chat.ChatHasFocus())
            chat.FocusChat();
        else
            chat.FocusSceneAndSend();
        engine.enterLatch = 1;
    }
}

void HuatuOtherTick(EngineState& engine, SoundPort& sound, FrameSink& frames) {
    ++engine.lockTick;
    // lockTick counts consecutive ticks in PairStateLanded. At 6, about 300 ms at MoveTimerMs, the
    // pair settles and its landing is appended as MoveLanded. pendingMoves 4 then makes the send
    // below go out on this same tick.
    if (engine.pairState != PairStateLanded) {
        engine.lockTick = 0;
    } else if (engine.lockTick >= 6) {
        engine.pairState = PairStateSettle;
        PlayEffect(sound, "\\sound\\crystalload.wav", 0);
        engine.lockTick = 0;
        const PairGem& a = engine.fallingGemA;
        const PairGem& b = engine.fallingGemB;
        AppendPairMove(engine,
                       {PairGemByte(a), PairPosByte(a), PairGemByte(b), PairPosByte(b), MoveLanded},
                       frames);
        engine.pendingMoves = 4;
    }
    ++engine.sendTick;
    if (engine.sendTick == 4 || engine.pendingMoves >= 2)
        SendMoveRecord(engine, frames);
}

bool DealGateOpen(const EngineState& engine) {
    // Kept: awaitingReply is one flag, so with a long round trip the answer
    // to an earlier report opens the gate while a later report still waits
    // for its order; counting the answers would wait for ever on a server
    // that answers only the last report.
    return engine.ownSnapshots.count == 0 && engine.scene.boardSettled[0] == 1 &&
           engine.ownDropState == DropIdle && engine.turnStep == 0 && engine.roundOver != 1 &&
           engine.awaitingReply == 0;
}

void TimerLuotiTick(EngineState& engine, FrameSink& frames) {
    if (engine.ownFallOffset > 1.0f && engine.keyGate == 2)
        engine.keyGate = 1;
    if (engine.pairState != PairStateSettle)
        return;
    if (engine.turnStep == 1) {
        engine.ownCountdown = 0;
        // A countdown of 1 sets a scene delay of 10, and step 2 then waits on later ticks. Only 0
        // or 2 lets resolution run, and this function does not recount.
        engine.ownCountdown = CountDownCounters(engine.ownBoard);
        if (engine.ownCountdown == 1)
            engine.scene.ownDelay = 10;
        engine.turnStep = 2;
    }
    if (engine.turnStep == 2 && (engine.ownCountdown == 0 || engine.ownCountdown == 2)) {
        engine.ownFallOffset = 0.0f;
        FormPowerGems(engine.ownBoard);
        ResolveBoard(engine, engine.ownBoard, engine.fallingGemA, engine.fallingGemB, PlayerOwn,
                     OwnSeat(engine), frames);
        engine.turnStep = 0;
        engine.scene.ownDelay = -1;
        engine.scene.ownResolved = 1;
    }
    if (!DealGateOpen(engine))
        return;
    DealOrTopOut(engine, frames);
}

void DealOrTopOut(EngineState& engine, FrameSink& frames) {
    PairGem& a = engine.fallingGemA;
    PairGem& b = engine.fallingGemB;
    // Cell (3, 4) lies just below the spawn cells (1, 4) and (2, 4). If it is occupied, the round
    // is lost, ToppedOut is queued and no pair is dealt.
    if (engine.ownBoard.Cell(3, 4).occupied == 1) {
        a.row = a.col = b.row = b.col = 0;
        engine.gameResult = ResultLost;
        engine.resetPending = 1;
        frames.QueueFrame(BuildToppedOut(OwnSeat(engine)));
        engine.endSequence = 1;
        engine.roundOver = 1;
        engine.endFlushState = 1;
        engine.pairState = PairStateNone;
        engine.scene.ownResultShown = 1;
        engine.scene.otherResultShown = 1;
        return;
    }
    engine.keyGate = 2;
    // Pair index i takes sequence bytes 2i - 1 and 2i, so pair 1 uses bytes 1 and 2. Gem B, one
    // row lower, is the pivot.
    const int index = engine.pairIndex;
    a.row = 1;
    a.col = 4;
    FillGem(a, engine.pairSequence.Byte(2 * index - 1));
    a.landed = a.pivot = a.animCounter = 0;
    b.row = 2;
    b.col = 4;
    FillGem(b, engine.pairSequence.Byte(2 * index));
    b.landed = 0;
    b.pivot = 1;
    b.animCounter = 0;

    // The index runs from 1 to 100: after 100 the modulo gives 0, which is bumped to 1, so the
    // sequence wraps back to pair 1.
    engine.pairIndex = static_cast<std::int16_t>((engine.pairIndex + 1) % 101);
    if (engine.pairIndex == 0)
        engine.pairIndex = 1;
    const std::uint8_t nextA = engine.pairSequence.Byte(2 * engine.pairIndex - 1);
    const std::uint8_t nextB = engine.pairSequence.Byte(2 * engine.pairIndex);
    engine.scene.nextPairShown[0] = 1;
    FillGem(engine.nextGemA, nextA);
    engine.nextGemA.animCounter = 0;
    FillGem(engine.nextGemB, nextB);
    engine.nextGemB.animCounter = 0;

    // The dealt gems go straight into their board cells, so the spawn cells count as occupied
    // while the pair falls.
    for (const PairGem* g : {&a, &b}) {
        BoardCell& cell = engine.ownBoard.Cell(g->row, g->col);
        cell.occupied = 1;
        cell.colour = g->colour;
        cell.kind = g->kind;
        cell.spriteRow = g->spriteRow;
        cell.spriteCol = g->spriteCol;
        cell.texture = g->texture;
    }
    engine.ownChainClock = 0;
    engine.pairState = PairStateFalling;
    engine.turnStep = 1;
    engine.scene.ownDelay = -1;
    engine.scene.ownResolved = 0;
    engine.splitPause = 1;
    engine.stepStarted = 1;
    frames.QueueFrame(BuildNextPair({OwnSeat(engine), nextA, nextB}));
}
