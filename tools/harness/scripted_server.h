// The server side of a headless game, on the far side of the client's link:
// seats the client at its login, deals a seeded pair sequence, answers every
// chain report with one CmdAttack and now and then orders counter gems for
// the client.
#pragma once

#include <array>
#include <cstdint>

#include "engine/board.h"
#include "engine/wire_frame.h"
#include "tools/table_server/seeded_sequence.h"

class HeadlessClient;

struct ServerScript {
    std::uint32_t seed = 1;
    int counterEvery = 4; // every n-th finished turn is answered with counter gems
    int maxCounterGems = 6;
};

class ScriptedServer {
public:
    ScriptedServer(HeadlessClient& client, ServerScript script);

    // Sends CmdGameStart with the sequence, once the client is seated.
    void StartGame();
    // A frame the client sent.
    void OnClientFrame(const WireFrame& frame);

    std::array<std::uint8_t, PairSequenceSize> sequence{};
    int reports = 0;
    int turns = 0;
    int counterOrders = 0;
    bool toppedOut = false;
    bool seated = false; // the login was answered

private:
    bool startWanted = false;
    HeadlessClient& client;
    ServerScript script;
    SeededRandom random;
};
