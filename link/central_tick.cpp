/*
 * TimerBong is the central tick. It switches its own timer off, runs each step in a fixed order
 * over the shared LinkState and TickGates, and switches the timer back on. Each gate's counter
 * rises every tick. A gate acts only when its counter reaches its threshold and its flag is set:
 * the send gate every tick, receive every 2, connect every 4, the link watch every 2, and the
 * pattern countdown every 20. Steps that can end the client, or take it back to the hall, are
 * followed by Ending checks that end the tick early.
 */
#include "link/central_tick.h"

#include "engine/resets.h"
#include "link/client.h"
#include "link/dispatch.h"
#include "link/hall_link.h"
#include "link/session.h"

namespace {

constexpr std::int32_t SilenceLimit = 5000;

struct Tick {
    Client& c;
    LinkState& l;
    TickGates& g;
    std::uint32_t now;
};

void GameClock(Tick& t) {
    // Digits run seconds units, seconds tens, minutes units, minutes tens. Example: {9,5,9,0} plus
    // one second carries to {0,0,0,1}, which is 10:00. At 60 minutes the clock wraps to zero.
    auto& d = t.c.engine.link.clockDigits;
    if (t.c.engine.link.clockRunning == -1 && ElapsedMs(t.l.clockBase, t.now) >= 1000) {
        t.l.clockBase = t.now;
        ++d[0];
    }
    // The carries run on every tick, even while the clock is stopped.
    if (d[0] > 9) {
        d[0] = 0;
        ++d[1];
    }
    if (d[1] >= 6) {
        d[1] = 0;
        ++d[2];
    }
    if (d[2] > 9) {
        d[2] = 0;
        ++d[3];
    }
    if (d[3] >= 6)
        d = {0, 0, 0, 0};
}

void GameMusicOff(Tick& t) {
    if (!t.c.Sound().GameMusicOn())
        t.c.Sound().StopSoundChannel(5);
}

void CountReadySeconds(Tick& t) {
    if (ElapsedMs(t.l.readyCountdownBase, t.now) < 1000)
        return;
    // Repaired: the counts stop at -1 instead of falling without a floor.
    if (t.c.engine.link.readySecondsB > -1)
        --t.c.engine.link.readySecondsB;
    if (t.c.engine.link.readySecondsA > -1)
        --t.c.engine.link.readySecondsA;
    t.l.readyCountdownBase = t.now;
    // The tick sound plays only while count A is still 0 or more and the countdown display is in
    // state 1.
    if (t.c.engine.link.readySecondsA >= 0 && t.c.engine.scene.countdownDisplay[0] == 1)
        PlayEffect(t.c.Sound(), "\\sound\\time.wav", 0);
}

void AutomaticReady(Tick& t) {
    Client& c = t.c;
    // Fires once count A has run out during a verified pattern countdown. Setting
    // countdownDisplay[0] to 2 below keeps it from firing again.
    if (!(c.engine.scene.countdownDisplay[0] == 1 && t.l.verified != 0 && t.g.patternCountdownOn &&
          t.c.engine.link.readySecondsA < 0))
        return;
    c.screen.numberVisible = false;
    c.screen.timeImgVisible = false;
    // The table is prepared only once until tablePrepared is cleared again.
    if (t.l.tablePrepared == 0) {
        c.engine.screen.buttonLatch[ButtonReady] = -1;
        ResetForNewGame(c);
        ResetPlayerSlots(c);
        t.l.tablePrepared = -1;
    }
    WireFrame f;
    f[FrameAt::command] = CmdPlayerStatus;
    f[FrameAt::seat] = c.OwnSeat();
    f[FrameAt::value] = StatusReady;
    // The chosen pattern goes in the sub-kind byte of the ready frame.
    f[FrameAt::subKind] = c.engine.screen.chosenPattern;
    c.engine.scene.ownPatternNumber = c.engine.screen.chosenPattern;
    c.QueueFrame(f);
    c.engine.scene.ownPatternSet = 1;
    c.engine.scene.countdownDisplay[0] = 2;
    c.engine.scene.ownReadyBanner = 1;
    c.engine.screen.patternChoiceLocked = -1;
    c.screen.patternChooserVisible = false;
    t.g.patternCountdownOn = false;
    c.screen.score.visible = false;
    c.screen.hero.visible = false;
    c.screen.webVisible = false;
}

void ScoreBoardTimeout(Tick& t) {
    // A scoreShownAt of 0 means no score board is being timed.
    if (t.l.scoreShownAt > 0 && ElapsedMs(t.l.scoreShownAt, t.now) >= 4000) {
        t.c.screen.score.visible = false;
        t.l.scoreShownAt = 0;
    }
}

void CountGates(Tick& t) {
    ++t.g.sendTicks;
    ++t.g.receiveTicks;
    ++t.g.connectTicks;
    ++t.g.linkWatchTicks;
    ++t.g.patternTicks;
}

// Repaired: frames go only in frame mode, after this connection's login frame.
bool MaySend(const Client& c) {
    return c.socket.State() == TcpConnected && c.link.frameMode == -1 && c.link.loginSent;
}

void SendGate(Tick& t) {
    if (t.g.sendTicks >= 1 && t.g.sendPending) {
        // At most one frame is sent per tick. Once less than a whole frame waits, sending stops
        // until something sets sendPending again.
        if (t.l.sendRing.Used() < static_cast<std::int32_t>(FrameSize)) {
            t.g.sendPending = false;
        } else if (MaySend(t.c)) {
            const WireFrame f = t.l.sendRing.TakeFrame();
            t.c.socket.SendData(f.bytes);
        }
        t.g.sendTicks = 0;
    }
    if (t.g.sendTicks >= 1)
        t.g.sendTicks = 0;
}

void ReceiveGate(Tick& t) {
    if (t.g.receiveTicks >= 2 && t.g.receivePending) {
        // Silence is counted in receive-gate passes while in game. 5000 passes with no frame take
        // the client back to the hall.
        if (t.l.inGame != 0 && ++t.l.silenceTicks >= SilenceLimit) {
            BackToTheHall(t.c);
            t.l.silenceTicks = 0;
            if (t.c.Ending())
                return;
        }
        if (t.l.receiveRing.Used() >= static_cast<std::int32_t>(FrameSize)) {
            t.l.receivedFrame = t.l.receiveRing.TakeFrame();
            // Data is resumed after each frame is taken out of the ring.
            t.c.socket.ResumeData();
            DispatchServerFrame(t.c, t.l.receivedFrame);
            if (t.c.Ending())
                return;
            if (t.l.inGame != 0)
                t.l.silenceTicks = 0;
        }
        // Setting the counter to 1 when another whole frame waits lets the next tick pass the gate
        // again. A backlog then drains one frame per tick instead of one every two.
        t.g.receiveTicks = t.l.receiveRing.Used() >= static_cast<std::int32_t>(FrameSize) ? 1 : 0;
    }
    if (t.g.receiveTicks >= 2)
        t.g.receiveTicks = 0;
}

// False when the wait was abandoned: the tick ends without switching itself on.
bool ConnectGate(Tick& t) {
    Client& c = t.c;
    if (t.g.connectTicks >= 4 && t.g.connectPending) {
        PostToHall(c, HallConnecting);
        // Repaired: the wait ends when the attempt fails or is abandoned, not
        // only when the socket connects.
        const std::uint32_t generation = c.link.connectGeneration;
        // The wait also ends if connectGeneration changes, which marks the attempt abandoned, or
        // if the client ends or quit is requested.
        const auto waiting = [&] {
            const int s = c.socket.State();
            return s != TcpConnected && s != TcpError && s != TcpClosed &&
                   generation == c.link.connectGeneration && !c.Ending() && !c.loop.QuitRequested();
        };
        while (waiting()) {
            if (!c.loop.PumpEvents(WaitForever))
                break;
        }
        // Returning false makes TimerBong return without switching its timer back on.
        if (generation != c.link.connectGeneration || c.Ending() || c.loop.QuitRequested())
            return false;
        if (c.socket.State() == TcpConnected) {
            t.l.awaitingVerification = -1;
            PostToHall(c, HallConnected);
            SendLoginFrame(c, t.l.loginFrame);
        }
        // A failed attempt leaves it to the link watch.
        t.g.linkWatchOn = true;
        t.g.linkWatchTicks = 0;
        t.g.connectPending = false;
        t.g.connectTicks = 0;
    }
    if (t.g.connectTicks >= 4)
        t.g.connectTicks = 0;
    return true;
}

void PatternCountdown(Tick& t) {
    if (t.l.verified != 0 && t.g.patternCountdownOn && t.g.patternTicks >= 20) {
        if (t.l.countdownValue > 0) {
            --t.l.countdownValue;
            t.c.screen.numberCaption = std::to_string(t.l.countdownValue);
            // The caption turns red once the count reaches 5 or less.
            t.c.screen.numberColour = t.l.countdownValue > 5 ? ColourGreen : ColourRed;
        }
        t.g.patternTicks = 0;
    }
    if (t.g.patternTicks >= 20)
        t.g.patternTicks = 0;
}

void LinkWatch(Tick& t) {
    Client& c = t.c;
    if (t.g.linkWatchTicks >= 2 && t.g.linkWatchOn) {
        // With the socket down, a missing hall window ends the program. In game with verification,
        // the keep-alive timer starts and the reconnect window opens. In game without
        // verification, nothing is done. Out of game, the table and session are reset and the hall
        // window is restored.
        if (c.socket.State() != TcpConnected) {
            if (!FindHallWindow(c)) {
                EndClientProgram(c);
                return;
            }
            if (t.l.inGame != 0) {
                if (t.l.verified != 0) {
                    t.l.verified = 0;
                    t.g.linkWatchOn = false;
                    t.g.linkWatchTicks = 0;
                    c.loop.SetTimerEnabled(c.timerKeepAlive, true);
                    if (c.loadReconnectWindow)
                        c.loadReconnectWindow(c);
                }
            } else {
                c.screen.mainWindow = WindowState::Minimised;
                ResetTableState(c.engine);
                RestoreHallWindow(c);
                if (c.Ending())
                    return;
                t.l.tablePrepared = 0;
                ResetSession(c);
                ResetPlayerSlots(c);
                ResetForNewGame(c);
                t.l.inGame = 0;
                t.g.patternCountdownOn = false;
            }
        }
        t.g.linkWatchTicks = 0;
    }
    if (t.g.linkWatchTicks >= 2)
        t.g.linkWatchTicks = 0;
}

} // namespace

void SendLoginFrame(Client& c, const WireFrame& frame) {
    c.socket.SendData(frame.bytes);
    // loginSent is true only if the socket is still connected after the send; MaySend depends on
    // it.
    c.link.loginSent = c.socket.State() == TcpConnected;
}

void TimerBong(Client& c) {
    // Switched off first, so the tick cannot run again while the connect wait pumps events.
    c.loop.SetTimerEnabled(c.timerBong, false);
    Tick t{c, c.link, c.link.gates, c.loop.Now()};
    GameClock(t);
    GameMusicOff(t);
    CountReadySeconds(t);
    AutomaticReady(t);
    ScoreBoardTimeout(t);
    CountGates(t);
    SendGate(t);
    ReceiveGate(t);
    if (c.Ending())
        return;
    if (!ConnectGate(t))
        return;
    PatternCountdown(t);
    LinkWatch(t);
    if (c.Ending())
        return;
    // Kept: also after a way back to the hall in this tick; every gate is off then.
    c.loop.SetTimerEnabled(c.timerBong, true);
}
