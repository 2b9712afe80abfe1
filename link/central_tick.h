// TimerBong, the 50 ms central tick: the game clock, the ready countdown and
// the automatic ready, one frame sent and one dispatched, the connect step
// and the link watch.
#pragma once

#include <cstdint>

class Client;
class TcpLink;
struct WireFrame;

void TimerBong(Client& client);

// Sends the login frame (or the reconnect frame made from it) straight to the
// socket; from then on this connection's queued frames may go.
void SendLoginFrame(Client& client, const WireFrame& frame);
