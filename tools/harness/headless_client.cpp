#include "tools/harness/headless_client.h"

#include "engine/counter_gems.h"
#include "engine/frames.h"
#include "engine/other_events.h"
#include "engine/pair_moves.h"
#include "scene/other_well_step.h"
#include "scene/render_frame.h"

HeadlessClient::HeadlessClient(EventLoop& l, std::uint8_t ownSeat, std::uint8_t otherSeat,
                               SceneLayout layout)
    : loop(l) {
    scene.layout = layout;
    engine.link.playerSlots[0].seat = ownSeat;
    engine.link.playerSlots[1].seat = otherSeat;
    engine.scene.ownDelay = -1;
    engine.pivotMarker.spriteRow = 1;
    engine.pivotMarker.spriteCol = 1;
    engine.pivotMarker.texture = 1;
    keys.keyBindings = {"0", "208", "203", "205", "57", "200"};

    keyboardTimer = loop.AddTimer(KeyboardTimerMs, [this] {
        if (beforeKeyboardTick)
            beforeKeyboardTick(*this);
        keyboard.GetDeviceStateKeyboard(keys.windowActive, keys.keyStates);
        TimerAnjianTick(engine, keys, *this, sound, *this);
    });
    spawnTimer = loop.AddTimer(SpawnTimerMs, [this] {
        const std::int16_t index = engine.pairIndex;
        const std::int16_t state = engine.pairState;
        TimerLuotiTick(engine, *this);
        if (state == PairStateSettle && engine.pairState == PairStateFalling &&
            engine.pairIndex != index) {
            ++pairsDealt;
            if (afterDeal)
                afterDeal(*this);
        }
        if (afterSpawnTick)
            afterSpawnTick(*this);
    });
    moveTimer = loop.AddTimer(MoveTimerMs, [this] { HuatuOtherTick(engine, sound, *this); });
    frameTimer = loop.AddTimer(FramePeriodMs, [this] {
        SceneContext ctx = Context();
        const std::uint32_t next = HuatuSelfTick(ctx, loop.GetClock());
        ++framesRendered;
        if (afterFrame)
            afterFrame(*this);
        loop.SetTimerInterval(frameTimer, next);
    });
    centralTick = loop.AddTimer(50, [this] {
        if (inbox.empty())
            return;
        const WireFrame f = inbox.front();
        inbox.pop_front();
        ApplyGameFrame(*this, f);
    });
    stepOtherBoard = StepOtherBoardSection;
    loop.SetTimerEnabled(frameTimer, true);
    loop.SetTimerEnabled(centralTick, true);
}

HeadlessClient::~HeadlessClient() {
    for (TimerId t : {keyboardTimer, spawnTimer, moveTimer, frameTimer, centralTick})
        loop.RemoveTimer(t);
}

SceneContext HeadlessClient::Context() {
    SceneContext ctx{engine, scene, *drawer, sound, *this};
    ctx.stepOtherBoard = stepOtherBoard;
    return ctx;
}

void HeadlessClient::Deliver(const WireFrame& frame) {
    inbox.push_back(frame);
}

void HeadlessClient::QueueFrame(const WireFrame& frame) {
    sent.push_back(frame);
    if (onFrame)
        onFrame(frame);
}

void HeadlessClient::SwitchGameTimers(bool on) {
    for (TimerId t : {keyboardTimer, spawnTimer, moveTimer})
        loop.SetTimerEnabled(t, on);
}

namespace {

std::uint8_t Low(std::uint8_t b) {
    return b & 0x0F;
}

void ApplyAttack(HeadlessClient& c, WireFrame f) {
    EngineState& e = c.engine;
    const std::uint8_t own = OwnSeat(e);
    const std::uint8_t other = e.link.playerSlots[1].seat;
    const std::uint8_t k = f[FrameAt::subKind];
    const std::uint8_t s = Low(f[FrameAt::subjectSeat]);
    const std::uint8_t v = f[FrameAt::value];
    const bool end = f[FrameAt::endMark] == AttackEndMark;
    if (k == SubIncomingCount && v > 0) {
        if (s == own) {
            if (end)
                e.scene.otherIncomingState = 2;
            e.scene.ownIncomingState = 1;
            e.scene.ownIncoming = v >= 100 ? 99 : v;
        }
        if (s == other) {
            e.awaitingReply = 0;
            if (end)
                e.scene.ownIncomingState = 2;
            f[FrameAt::eventTag] = TagIncomingCount;
            f[FrameAt::payload] = v >= 100 ? 99 : v;
            EnqueueOtherEvent(e.otherEventQueue, f);
        }
    } else if (k == SubIncomingCount) {
        if (s == own) {
            e.awaitingReply = 0;
            e.scene.ownIncomingState = 2;
        } else if (s == other) {
            e.awaitingReply = 0;
            f[FrameAt::eventTag] = TagIncomingEnd;
            EnqueueOtherEvent(e.otherEventQueue, f);
        } else if (f[FrameAt::seat] == own) {
            e.awaitingReply = 0;
        }
    } else if (k == SubCounterDrop) {
        const std::uint8_t t = f[FrameAt::subjectSeat] != 0 ? s : Low(f[FrameAt::seat]);
        if (t == own)
            TakeOwnDropOrder(e, f);
        if (t == other) {
            f[FrameAt::eventTag] = TagCounterDrop;
            if (end)
                e.scene.ownIncomingState = 2;
            EnqueueOtherEvent(e.otherEventQueue, f);
        }
    }
}

void ApplyGameStart(HeadlessClient& c, const WireFrame& f) {
    EngineState& e = c.engine;
    e.scene.otherReadyBanner = 2;
    e.scene.ownReadyBanner = 2;
    e.link.clockRunning = -1;
    e.screen.patternChoiceLocked = -1;
    e.pairState = PairStateSettle;
    e.pairIndex = 1;
    const auto seq = ReadGameStart(f);
    std::copy(seq.begin(), seq.end(), e.pairSequence.bytes.begin());
    c.SwitchGameTimers(true);
    e.scene.textRedraw = 0;
    e.scene.ownResultShown = 2;
    e.scene.otherResultShown = 2;
    e.roundOver = 2;
    e.roundState = 2;
    e.gameResult = ResultNone;
    if (c.sound.GameMusicOn())
        c.sound.PlayOnChannel("\\sound\\game.wav", 4);
}

} // namespace

void ApplyGameFrame(HeadlessClient& c, const WireFrame& f) {
    EngineState& e = c.engine;
    WireFrame frame = f;
    switch (f.command()) {
    case CmdGameStart:
        ApplyGameStart(c, f);
        break;
    case CmdNextPair:
        frame[FrameAt::eventTag] = TagNextPair;
        EnqueueOtherEvent(e.otherEventQueue, frame);
        break;
    case CmdRelayEvent:
        EnqueueOtherEvent(e.otherEventQueue, frame);
        break;
    case CmdPlayAction:
        if (f.subKind() == SubIncomingCount) {
            const std::uint8_t s = Low(f[FrameAt::subjectSeat]);
            if (s == OwnSeat(e)) {
                if (f.value() > 0) {
                    e.scene.ownIncoming = f.value();
                    e.scene.ownIncomingState = 1;
                } else {
                    e.scene.ownIncomingState = 2;
                }
            }
            if (s == e.link.playerSlots[1].seat) {
                if (f.value() > 0) {
                    e.scene.otherIncoming = f.value();
                    e.scene.otherIncomingState = 1;
                } else {
                    e.scene.otherIncomingState = 2;
                }
            }
        }
        break;
    case CmdAttack:
        ApplyAttack(c, f);
        break;
    case CmdToppedOut:
        if (f.subKind() == 1 && f.seat() != OwnSeat(e)) {
            e.gameResult = ResultWon;
            frame[FrameAt::eventTag] = TagOtherLost;
            EnqueueOtherEvent(e.otherEventQueue, frame);
            e.scene.ownResultShown = 1;
            e.scene.otherResultShown = 1;
        }
        break;
    default:
        break;
    }
}

std::string CellText(const BoardCell& cell) {
    if (cell.occupied != 1)
        return ".";
    const std::string colour(1, static_cast<char>('0' + cell.colour % 10));
    std::string t;
    switch (cell.kind) {
    case KindCrash:
        t = "x" + colour;
        break;
    case KindDiamond:
        t = "d";
        break;
    case KindCounter:
        t = "k" + colour + std::to_string(cell.counter);
        break;
    case KindIncoming:
        t = "i" + colour + std::to_string(cell.counter);
        break;
    case KindNormal:
        t = colour + (cell.inPowerGem == 1 ? "p" : "");
        break;
    default:
        // appended piece by piece: GCC 12 warns falsely (-Wrestrict) on the chain of +
        t = "?";
        t += std::to_string(cell.kind);
        t += ":";
        t += colour;
    }
    if (cell.clearMark == 1)
        t += "*";
    return t;
}

std::string WellText(const Board& board) {
    std::string out;
    for (int r = FirstVisibleRow; r <= BoardRows; ++r) {
        for (int c = 1; c <= BoardCols; ++c) {
            std::string t = CellText(board.Cell(r, c));
            t.resize(4, ' ');
            out += t;
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        out += '\n';
    }
    return out;
}
