// Two real clients (the link's Client with its game) at the table server
// library over in-memory links on one virtual clock, each pressing seeded
// random keys. The own well of each client at every landing is compared
// with the other client's mirror well at the same landing, as in
// RunMirrorGame, but at the table server library with its own rules and
// pacing in place of the relay table.
#pragma once

#include "tools/harness/two_client.h"

// One seeded game from both players' ready to both round ends' resets.
MirrorGameResult RunServerMirrorGame(const MirrorTableOptions& options);
