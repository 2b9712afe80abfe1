/*
 * Brings the play screen back to its starting state for a new game. It hides the talk window and
 * the round widgets, clears the list and the time labels, and zeroes the scene counters. It then
 * resets the engine and the link. HostTimers lets the engine reset switch game timers through the
 * screen host.
 */
#include "engine/resets.h"
#include "screen/play_screen.h"

namespace {
// Adapter passed to ResetEngineForNewGame. It only forwards the call and lives on the stack for
// that call.
struct HostTimers final : GameTimerPort {
    explicit HostTimers(ScreenHost& h) : host(h) {}
    void SwitchGameTimers(bool on) override { host.SwitchGameTimers(on); }
    ScreenHost& host;
};
} // namespace

// Acts only on a non-null form that is loaded.
void HideIfLoaded(Form* form) {
    if (form && form->Loaded()) {
        form->Hide();
    }
}

void ResetForNewGame(PlayScreen& s) {
    MainForm& m = s.main;
    HideIfLoaded(&s.talk);
    m.timeImg->SetVisible(false);
    m.number->SetVisible(false);
    s.state.chatHasFocus = 0;
    s.state.itemIconFrame = 0;
    m.list1->Clear();
    m.imgTiShi[0]->SetVisible(false);
    m.imgTiShi[1]->SetVisible(false);
    for (UiLabel* l : {m.lblOutTime0, m.lblOutTime1, m.lblTimeUse0, m.lblTimeUse1}) {
        l->SetCaption("0:00:00");
    }

    SceneFields& sf = s.engine.scene;
    sf.tableRedraw = 0;
    sf.ownResultShown = 0;
    sf.otherResultShown = 0;
    // otherDelay starts at -1 and the banner counters at 1, unlike the fields around them, which
    // start at 0.
    sf.otherDelay = -1;
    sf.ownBannerTick = 1;
    sf.ownBannerFrame = 1;
    sf.otherBannerTick = 1;
    sf.otherBannerFrame = 1;
    sf.replayStep = 1;
    sf.replayingMoves = 0;
    sf.otherLastAction = 0;
    sf.otherStepDone = 0;
    sf.bMoniXia = 0;
    sf.bOtherRow1 = 0;
    sf.bOtherCol1 = 0;
    sf.bOtherRow2 = 0;
    sf.bOtherCol2 = 0;
    s.engine.otherFallOffset = 0.0f;
    s.engine.ownChainClock = 0;
    s.scene.splitDropFast = 0;
    s.scene.ownAnimTick = 0;
    s.scene.otherAnimTick = 0;
    s.scene.otherChainClock = 0;
    s.scene.ownExplosion.soundTick = 0;
    s.scene.otherExplosion.soundTick = 0;

    HostTimers timers(s.host);
    ResetEngineForNewGame(s.engine, timers);
    s.host.ResetLinkForNewGame();
}
