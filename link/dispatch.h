// DispatchServerFrame: one received frame applied to the client. The entry
// keeps the echo bytes and selects on the command; each area's commands
// live in a file of their own.
#pragma once

#include <cstdint>

class Client;
struct WireFrame;

// The frame is receivedFrame; handlers may change bytes 15, 16 and 116.
void DispatchServerFrame(Client& client, WireFrame& frame);

// The game commands (dispatch_game.cpp).
void DispatchGameStart(Client& client, const WireFrame& frame);
void DispatchNextPair(Client& client, WireFrame& frame);
void DispatchPlayAction(Client& client, const WireFrame& frame);
void DispatchPatternChoice(Client& client, const WireFrame& frame);
void DispatchAttack(Client& client, WireFrame& frame);
void DispatchRelayEvent(Client& client, const WireFrame& frame);
void DispatchToppedOut(Client& client, WireFrame& frame);

// The end of a game (dispatch_result.cpp).
void DispatchResult(Client& client, const WireFrame& frame);

// Seating a player (dispatch_seating.cpp).
void DispatchPlayerInfo(Client& client, const WireFrame& frame);

// Pushes the frame's event for the mirror well; a full queue refuses it,
// which is counted and reported.
void QueueOtherEvent(Client& client, const WireFrame& frame);

// Whether a seat byte's low four bits name the own player or the opponent.
bool IsOwnSeat(const Client& client, std::uint8_t seatByte);
bool IsOtherSeat(const Client& client, std::uint8_t seatByte);
