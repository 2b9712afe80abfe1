// TimerKeepAlive: a small frame every 6 s; during a game, the give-up after
// more than 40 s without an answer from the server.
#pragma once

#include <cstdint>

class Client;

inline constexpr std::int16_t KeepAliveStepSeconds = 6;
inline constexpr std::int16_t KeepAliveLimitSeconds = 40;

void TimerKeepAliveTick(Client& client);
