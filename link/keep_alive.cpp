/*
 * Runs on each keep-alive timer tick. The timer is switched off first and switched on again only
 * at the end. During a game each tick adds 6 s to keepAliveSeconds: the seventh tick reaches 42,
 * which is past 40, so the game is ended and the timer stays off. Otherwise a frame is queued
 * while the socket is connected.
 */
#include "link/keep_alive.h"

#include "engine/frames.h"
#include "engine/resets.h"
#include "link/client.h"
#include "link/leaving.h"
#include "platform/text.h"

void TimerKeepAliveTick(Client& c) {
    c.loop.SetTimerEnabled(c.timerKeepAlive, false);
    LinkState& l = c.link;
    const bool inGame = l.inGame != 0;
    if (inGame) {
        l.keepAliveSeconds = static_cast<std::int16_t>(l.keepAliveSeconds + KeepAliveStepSeconds);
        if (l.keepAliveSeconds > KeepAliveLimitSeconds) {
            // The connection and the table stay; the timer stays off.
            ShowNotice(c, Gbk(u8"由于您的网络不稳定，游戏已经自动结束。"));
            l.inGame = 0;
            ResetGameState(c.engine);
            ResetForNewGame(c);
            return;
        }
    }
    if (c.socket.State() == TcpConnected)
        c.QueueFrame(BuildKeepAlive(inGame, c.OwnSeat()));
    c.loop.SetTimerEnabled(c.timerKeepAlive, true);
}
