// Leaving the table: the leave frame and the full reset of the connection.
#pragma once

class Client;

// Sends the leave frame straight to the socket (only in frame mode after
// this connection's login), with the tick's gates and timers off, and waits
// for it to go out.
void SendLeaveFrame(Client& client);

// Closes the connection and returns the table and the play screen to the
// state without a table.
void ResetSession(Client& client);

// Clears the gate flags of the central tick.
void ClearTickGates(Client& client);

// infoFrameCount and inGame 0.
void ResetPlayerSlots(Client& client);

// The central tick's way back: without a hall window the program ends;
// else the main window is minimised, the hall restored and the table and
// session reset.
void BackToTheHall(Client& client);
