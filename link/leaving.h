// Leaving the table: the exit question frmExit and the notice window
// frmOtherExit, both back to the hall.
#pragma once

#include <string>

class Client;

// The exit button and Esc: opens the exit question or closes it; in
// stand-alone mode ends the program instead.
void ToggleExitQuestion(Client& client);
// pbCancel.
void CancelExitQuestion(Client& client);
// pbCloseMe: the leave frame when connected, the resets, back to the hall.
void ConfirmExitQuestion(Client& client);

// Shows the notice window topmost with the text (GBK).
void ShowNotice(Client& client, const std::string& text);
// imgOK and imgCancel: back to the hall; nothing in stand-alone mode.
void CloseNotice(Client& client);

// The main window's unload: the old window procedure back, music and sound
// stopped, then the program ends with exit code 0.
void UnloadMainForm(Client& client);
