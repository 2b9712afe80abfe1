/*
 * Drives the exit question and the notice window. Each path either ends the program, in
 * stand-alone mode or when no hall window is found, or clears the session, player slots and game
 * state and then restores the hall.
 */
#include "link/leaving.h"

#include "engine/resets.h"
#include "link/client.h"
#include "link/hall_link.h"
#include "link/session.h"

void ToggleExitQuestion(Client& c) {
    // Stand-alone mode has no hall to go back to, so the exit button ends the program with exit
    // code 0.
    if (c.link.standalone != 0) {
        c.launch.exitCode = 0;
        EndClientProgram(c);
        return;
    }
    if (c.screen.exitLoaded) {
        CancelExitQuestion(c);
        return;
    }
    c.screen.exitLoaded = true;
    // The warning shows only to a seated player in a game; a spectator or an idle table gets none.
    c.launch.exitWarningVisible = c.link.inGame != 0 && c.link.spectator == 0;
}

void CancelExitQuestion(Client& c) {
    c.screen.exitLoaded = false;
}

void ConfirmExitQuestion(Client& c) {
    c.link.inGame = 0;
    // The leave frame goes out only on a connected socket; the resets run either way.
    if (c.socket.State() == TcpConnected) {
        SendLeaveFrame(c);
    }
    c.link.tablePrepared = 0;
    ResetSession(c);
    ResetPlayerSlots(c);
    ResetForNewGame(c);
    ResetTableState(c.engine);
    c.engine.scene.countdownDisplay = {2, 2};
    if (!FindHallWindow(c)) {
        EndClientProgram(c);
        return;
    }
    c.screen.mainWindow = WindowState::Minimised;
    RestoreHallWindow(c);
    c.screen.exitLoaded = false;
}

void ShowNotice(Client& c, const std::string& text) {
    c.launch.otherExitText = text;
    c.launch.otherExitTopmost = true;
    c.screen.otherExitLoaded = true;
}

void CloseNotice(Client& c) {
    if (c.link.standalone != 0) {
        return;
    }
    c.link.tablePrepared = 0;
    ResetSession(c);
    ResetPlayerSlots(c);
    ResetForNewGame(c);
    c.screen.otherExitLoaded = false;
    if (!FindHallWindow(c)) {
        EndClientProgram(c);
        return;
    }
    c.screen.mainWindow = WindowState::Minimised;
    RestoreHallWindow(c);
}

void UnloadMainForm(Client& c) {
    // Puts the replaced window procedure back before the end; clearing the flag keeps a second
    // unload from doing it again.
    if (c.launch.hallProcInstalled && c.launch.mainWindowBus != nullptr) {
        c.launch.mainWindowBus->SetWindowProc(c.launch.oldWindowProc);
        c.launch.hallProcInstalled = false;
    }
    if (c.launch.shutDown) {
        c.launch.shutDown(); // music and sound stopped, the keyboard released
    }
    c.launch.exitCode = 0;
    EndClientProgram(c);
}
