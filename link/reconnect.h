// The automatic reconnection after a link lost in a logged-in game: the
// hidden window frmReconnect as state, its timers and buttons, and one
// attempt, StartReconnect.
#pragma once

#include <cstdint>
#include <string>

class Client;
struct WireFrame;

inline constexpr std::uint32_t TimerReconnectMs = 1;
inline constexpr std::uint32_t TimerCountMs = 3000;
inline constexpr std::int16_t ReconnectAttemptLimit = 21;

// frmReconnect; it is never shown.
struct ReconnectWindow {
    bool loaded = false;
    std::int16_t reconnectAttempts = 0; // of this series, 0 to 21
    std::int16_t reconnectSeconds = 0;  // the countdown before the attempts
    std::string lbReconnect;            // GBK
    std::string lbTime;                 // GBK
};

// The link watch's load of the window: a new series of attempts.
void LoadReconnectWindow(Client& client);
// TimerReconnect and TimerCount.
void ReconnectCountdownTick(Client& client);
void ReconnectAttemptTick(Client& client);
// pbReconnect: the attempts start now. pbCancel: back to the hall unless
// connected, and the window unloads.
void ClickReconnectNow(Client& client);
void ClickCancelReconnect(Client& client);

// One attempt: the login frame becomes the reconnect frame with the echo
// bytes and goes out on a new connection, direct or through the proxy.
void StartReconnect(Client& client, WireFrame& frame);
