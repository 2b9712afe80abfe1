// The commands of a running game.
#include <algorithm>

#include "engine/counter_gems.h"
#include "engine/pair_moves.h"
#include "link/client.h"
#include "link/dispatch.h"
#include "services/sound.h"

namespace {

// Pattern n loads picture n + 7, so patterns 1 to 16 map to pictures 8 to 23.
constexpr int PatternPictureOffset = 7;

// Counts of 100 to 255 are shown as 99.
std::uint8_t Cap99(std::uint8_t v) {
    return v >= 100 ? 99 : v;
}

// A zero keeps the old count and sets state 2; any positive value is stored and sets state 1.
void ShowIncoming(std::uint8_t& count, std::uint8_t& state, std::uint8_t v) {
    if (v > 0) {
        count = v;
        state = 1;
    } else {
        state = 2;
    }
}

// Side 0 is the own well and 1 the opponent's. The set flag and the number are stored for any
// byte, but the picture is loaded only for 1 to 16.
void SetPattern(Client& c, int side, std::uint8_t n) {
    SceneFields& s = c.engine.scene;
    (side == 0 ? s.ownPatternSet : s.otherPatternSet) = 1;
    (side == 0 ? s.ownPatternNumber : s.otherPatternNumber) = n;
    // Repaired: only patterns 1 to 16 have a picture; the original loaded
    // files 8 to 262 for any non-zero byte.
    if (n >= 1 && n <= 16)
        c.ports.scene->LoadPatternTexture(side, n + PatternPictureOffset);
}

} // namespace

void DispatchGameStart(Client& c, const WireFrame& f) {
    EngineState& e = c.engine;
    e.scene.otherReadyBanner = 2;
    e.scene.ownReadyBanner = 2;
    e.link.clockRunning = -1;
    e.screen.patternChoiceLocked = -1;
    c.loop.SetTimerEnabled(c.timerKeepAlive, true);
    c.link.inGame = -1;
    // Kept: a second start during a game restarts at pair 1 without
    // clearing the wells; the server decides when games start.
    e.pairState = PairStateSettle;
    e.pairIndex = 1;
    // The pair sequence is the first PairSequenceSize payload bytes.
    std::copy_n(f.bytes.begin() + FrameAt::payload, PairSequenceSize, e.pairSequence.bytes.begin());
    c.ports.gameTimers->SwitchGameTimers(true);
    // The game clock counts from this moment of the event loop.
    c.link.clockBase = c.loop.Now();
    e.scene.textRedraw = 0;
    e.scene.ownResultShown = 2;
    e.scene.otherResultShown = 2;
    e.roundOver = 2;
    e.roundState = 2;
    e.gameResult = ResultNone;
    for (std::int16_t* v : {&e.scene.winTick, &e.scene.winFrame, &e.scene.winTick2,
                            &e.scene.winFrame2, &e.scene.lossTick, &e.scene.lossFrame})
        *v = 1;
    if (c.Sound().GameMusicOn())
        c.Sound().PlayOnChannel("\\sound\\game.wav", ChannelGameMusic);
}

// The frame is retagged in place so the opponent queue treats it as the next pair.
void DispatchNextPair(Client& c, WireFrame& f) {
    f[FrameAt::eventTag] = TagNextPair;
    QueueOtherEvent(c, f);
}

void DispatchRelayEvent(Client& c, const WireFrame& f) {
    QueueOtherEvent(c, f);
}

void DispatchPlayAction(Client& c, const WireFrame& f) {
    if (f.subKind() != SubIncomingCount)
        return;
    SceneFields& s = c.engine.scene;
    const std::uint8_t seat = f[FrameAt::subjectSeat];
    if (IsOwnSeat(c, seat))
        ShowIncoming(s.ownIncoming, s.ownIncomingState, f.value());
    if (IsOtherSeat(c, seat))
        ShowIncoming(s.otherIncoming, s.otherIncomingState, f.value());
}

// Payload byte 1 belongs to the seat named in byte 0, and byte 11 to the other player; the swap
// keeps side 0 the own well. A seat matching neither sets no pattern, yet the countdown display is
// still set.
void DispatchPatternChoice(Client& c, const WireFrame& f) {
    const std::uint8_t seat = f[FrameAt::payload];
    const std::uint8_t a = f[FrameAt::payload + 1];
    const std::uint8_t b = f[FrameAt::payload + 11];
    if (IsOwnSeat(c, seat)) {
        SetPattern(c, 0, a);
        SetPattern(c, 1, b);
    } else if (IsOtherSeat(c, seat)) {
        SetPattern(c, 1, a);
        SetPattern(c, 0, b);
    }
    c.engine.scene.countdownDisplay[1] = 2;
}

void DispatchAttack(Client& c, WireFrame& f) {
    EngineState& e = c.engine;
    SceneFields& s = e.scene;
    const std::uint8_t k = f.subKind();
    const std::uint8_t subject = f[FrameAt::subjectSeat];
    const std::uint8_t v = f.value();
    const bool endMark = f[FrameAt::endMark] == AttackEndMark;
    // Any attack frame sent from the own seat resets the keep-alive second count.
    if (IsOwnSeat(c, f[FrameAt::seat]))
        c.link.keepAliveSeconds = 0;
    if (k == SubIncomingCount && v > 0) {
        if (IsOwnSeat(c, subject)) {
            // An end mark also closes the other well's incoming display.
            if (endMark)
                s.otherIncomingState = 2;
            s.ownIncomingState = 1;
            f[FrameAt::value] = Cap99(v);
            s.ownIncoming = f.value();
        }
        if (IsOtherSeat(c, subject)) {
            e.awaitingReply = 0;
            if (endMark)
                s.ownIncomingState = 2;
            f[FrameAt::eventTag] = TagIncomingCount;
            // The capped count is written back into the frame, so the opponent's queued event
            // carries at most 99, both in the value byte and in the first payload byte.
            f[FrameAt::value] = Cap99(v);
            f[FrameAt::payload] = f.value();
            QueueOtherEvent(c, f);
        }
    } else if (k == SubIncomingCount) {
        if (IsOwnSeat(c, subject)) {
            e.awaitingReply = 0;
            s.ownIncomingState = 2;
        } else if (IsOtherSeat(c, subject)) {
            e.awaitingReply = 0;
            f[FrameAt::eventTag] = TagIncomingEnd;
            QueueOtherEvent(c, f);
        } else if (f[FrameAt::seat] == c.OwnSeat()) {
            e.awaitingReply = 0;
        }
    } else if (k == SubCounterDrop) {
        // A zero subject falls back to the sending seat.
        const std::uint8_t t = subject != 0 ? subject : f[FrameAt::seat];
        if (IsOwnSeat(c, t))
            TakeOwnDropOrder(e, f);
        if (IsOtherSeat(c, t)) {
            f[FrameAt::eventTag] = TagCounterDrop;
            if (endMark)
                s.ownIncomingState = 2;
            QueueOtherEvent(c, f);
        }
    }
}

void DispatchToppedOut(Client& c, WireFrame& f) {
    // Kept: a top-out from any seat but the own one counts as the
    // opponent's; the server sends only the seated players' frames.
    if (f.subKind() != 1 || IsOwnSeat(c, f[FrameAt::seat]))
        return;
    // This client's result becomes a win, and the retagged frame tells the mirror well that the
    // opponent lost.
    c.engine.gameResult = ResultWon;
    f[FrameAt::eventTag] = TagOtherLost;
    QueueOtherEvent(c, f);
    c.engine.scene.ownResultShown = 1;
    c.engine.scene.otherResultShown = 1;
}
