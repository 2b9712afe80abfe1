// The hall window: looked up by its caption, restored, minimised and told
// about the connection with posted messages.
#pragma once

#include <cstdint>

class Client;

enum : std::uint32_t {
    HallConnecting = 22,
    HallConnected = 771,
    HallIdle = 1024,
    HallInGame = 1125,
    HallVerifying = 1126,
};

// Whether the hall window is there (always false in stand-alone mode).
bool FindHallWindow(Client& client);
// Unless stand-alone: restores (minimises) the hall window; without one the
// program ends.
void RestoreHallWindow(Client& client);
void MinimizeHallWindow(Client& client);
// Unless stand-alone: posts the message when the hall window is there.
void PostToHall(Client& client, std::uint32_t message);
