// Two real clients (the link's Client with its game) at the table server
// library over in-memory links on one virtual clock, each pressing seeded
// random keys. The own well of each client at every landing is compared
// with the other client's mirror well at the same landing, as in
// RunMirrorGame, but every frame goes through the rings, the central tick,
// the dispatcher and the server's own rules.
#pragma once

#include <cstdint>

#include "scene/scene_state.h"
#include "tools/harness/two_client.h"
#include "tools/table_server/table_rules.h"

struct ServerMirrorOptions {
    std::uint32_t seed = 1;
    // Every frame takes this many rendered frames (35 ms each) from a client
    // to the server and as long back.
    int latencyFrames = 0;
    SceneLayout layout;
    int maxCounterGems = 24;
    OrderRule orders = OrderRule::Last;
    std::uint32_t maxVirtualMs = 3600000;
};

// One seeded game from both players' ready to both round ends' resets.
MirrorGameResult RunServerMirrorGame(const ServerMirrorOptions& options);
