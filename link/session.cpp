/*
 * Tears down the table link. ClearTickGates stops the central tick's pending work. SendLeaveFrame
 * sends a player-status frame, then waits. ResetSession closes the socket and clears every
 * per-player field, list, ring and the history file. BackToTheHall restores the hall window and
 * then runs the resets in order. Both SendLeaveFrame and ResetSession increment connectGeneration.
 */
#include "link/session.h"

#include "link/client.h"
#include "link/hall_link.h"
#include "platform/waits.h"

void ClearTickGates(Client& c) {
    TickGates& g = c.link.gates;
    g.sendPending = false;
    g.receivePending = false;
    g.connectPending = false;
    g.linkWatchOn = false;
    g.linkWatchTicks = 0;
    g.patternCountdownOn = false;
}

void SendLeaveFrame(Client& c) {
    WireFrame f;
    f[FrameAt::command] = CmdPlayerStatus;
    f[FrameAt::seat] = c.OwnSeat();
    ClearTickGates(c);
    // Incremented before anything is sent, as ResetSession also does when closing.
    ++c.link.connectGeneration;
    c.loop.SetTimerEnabled(c.timerBong, false);
    c.loop.SetTimerEnabled(c.timerKeepAlive, false);
    // Repaired: the leave frame goes only where a login has gone before it on
    // this connection, never into a proxy exchange.
    if (c.socket.State() == TcpConnected && c.link.frameMode == -1 && c.link.loginSent)
        c.socket.SendData(f.bytes);
    // The pause gives the frame time to leave: 0.8 s after a reconnect, else 0.4 s.
    WaitSeconds(c.loop, c.link.reconnected != 0 ? 0.8f : 0.4f);
}

void ResetPlayerSlots(Client& c) {
    c.link.infoFrameCount = 0;
    c.link.inGame = 0;
}

void ResetSession(Client& c) {
    LinkState& l = c.link;
    PlayScreenFields& s = c.screen;
    l.inGame = 0;
    // -1 here, where a finished game sets the latch to 0.
    c.engine.screen.buttonLatch[ButtonReady] = -1;
    ClearTickGates(c);
    c.loop.SetTimerEnabled(c.timerBong, false);
    s.sysmsg = {};
    ++l.connectGeneration;
    l.loginSent = false;
    // Close drains and ends the connection in order, so the state is 0 now.
    c.socket.Close();
    l.awaitingVerification = 0;
    for (int i = 0; i < 2; ++i) {
        s.touPicture[i].clear();
        c.engine.screen.nidCaption[i].clear();
        c.engine.screen.cashCaption[i].clear();
        c.engine.screen.levelCaption[i].clear();
        c.engine.link.playerSlots[i] = PlayerSlot{};
        ClearPlayerInfo(l.playerInfo[i]);
        s.hero.tou[i].clear();
        s.hero.id[i].clear();
        s.hero.sunScore[i].clear();
        s.hero.Grade[i].clear();
        s.score.tou[i].clear();
        s.score.id[i].clear();
        s.score.State[i].clear();
        s.score.State[i + 4].clear();
        l.sessionScore[i] = 0;
        s.speakVisible[i] = false;
        s.okVisible[i] = false;
    }
    s.hero.Num.clear();
    s.hero.visible = false;
    s.score.visible = false;
    const std::string history = DiskPath(c.programFolder, "\\info.qk");
    // Deleted only when a program folder is known and the file is a regular file, so stored sheets
    // never outlive the session.
    if (!c.programFolder.path.empty() && IsRegularFile(history))
        DeleteFile(history);
    s.talkLines.clear();
    // Emptying only resets the indices; old bytes stay but are no longer reachable.
    l.receiveRing.Empty();
    l.receiveBacklog = false;
    l.sendRing.Empty();
    l.seatedCount = 0;
    l.inGame = 0;
    c.engine.link.gameNumber = 0;
    s.readyButtonPicture = "202";
    s.readyButtonEnabled = true;
    s.mainWindow = WindowState::Minimised;
    s.bossKeyPressed = 0;
    s.chatLogButtonHover = 0;
    s.quickReplyButtonHover = 0;
    s.otherExitLoaded = false;
    s.exitLoaded = false;
    ++s.sessionResets;
}

// With no hall window the program ends and nothing is reset. If restoring the hall ends the
// program, the resets are skipped as well.
void BackToTheHall(Client& c) {
    if (!FindHallWindow(c)) {
        EndClientProgram(c);
        return;
    }
    c.screen.mainWindow = WindowState::Minimised;
    RestoreHallWindow(c);
    if (c.Ending())
        return;
    c.link.tablePrepared = 0;
    ResetSession(c);
    ResetPlayerSlots(c);
    ResetForNewGame(c);
}
