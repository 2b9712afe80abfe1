/*
 * Handles the game-result frame. Two fixed-size blocks each give a seat and a display number,
 * which are stored for the own player or the opponent, and a block whose seat matches neither is
 * skipped. Four score lists are cleared and the engine's game state is reset. The frame then goes
 * to ShowGameResult, and sound channel 5 is stopped when game music is on.
 */
#include "engine/resets.h"
#include "link/client.h"
#include "link/dispatch.h"
#include "link/result_sheet.h"

void DispatchResult(Client& c, const WireFrame& f) {
    PlayScreenFields& s = c.screen;
    s.imgTiShiVisible = {true, false};
    s.actionImagesShown = false;
    for (std::size_t block = 0; block < 2; ++block) {
        const std::size_t at = ResultAt::firstBlock + ResultAt::blockSize * block;
        const std::uint8_t number = f[at + ResultAt::displayNumber];
        if (IsOwnSeat(c, f[at + ResultAt::seat]))
            c.engine.scene.ownDisplayNumber = number;
        else if (IsOtherSeat(c, f[at + ResultAt::seat]))
            c.engine.scene.otherDisplayNumber = number;
    }
    for (std::size_t list : {0, 4, 1, 5})
        s.score.State[list].clear();
    c.engine.scene.textRedraw = 1;
    ResetGameState(c.engine);
    ShowGameResult(c, f);
    if (c.Sound().GameMusicOn())
        c.Sound().StopSoundChannel(5);
}
