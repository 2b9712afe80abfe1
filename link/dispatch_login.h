// The dispatcher's commands of the table and the connection: the login and
// reconnection replies, departures, the opponent's readiness, the server's
// notice and chat.
#pragma once

#include <string>

class Client;
struct WireFrame;

void DispatchLogin(Client& client, const WireFrame& frame);
void DispatchReconnectReply(Client& client, const WireFrame& frame);
void DispatchPlayerStatus(Client& client, const WireFrame& frame);
void DispatchPlayerGone(Client& client, const WireFrame& frame);
void DispatchPatternChanged(Client& client, const WireFrame& frame);
void DispatchNotice(Client& client, const WireFrame& frame);

// Incoming chat: the line in the chat log and the ticker, the voice phrase.
void ShowChatFrame(Client& client, const WireFrame& frame);

// The ticker line 0 emptied and given the text.
void SetTickerLine(Client& client, int line, const std::string& text);

// The opponent's seat cleared on the screen: ready mark, face, texts.
void ClearOpponentSeat(Client& client);

// H:M:S of the time of day, without leading zeros.
std::string TimeStamp();
