// Two headless clients at one in-process table that relays their frames as
// the game server does, over their in-memory links, each playing with a
// seeded random keyboard. The own well of each client at every landing is
// kept and compared with the other client's mirror well at the same landing.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/board.h"
#include "engine/wire_frame.h"
#include "platform/event_loop.h"
#include "scene/scene_state.h"
#include "tools/harness/headless_client.h"
#include "tools/harness/landings.h"
#include "tools/harness/scripted_server.h"
#include "tools/table_server/table_rules.h"

// The difference of two wells in the fields both wells share (occupied,
// kind, colour, counter, power-gem membership and rectangle) as text; empty
// when equal.
std::string MirrorDifference(const Board& own, const Board& mirror);

// Presses a random game key now and then (and at times nothing); now and then
// it holds a key for several ticks, so the held-key repeats happen too.
class RandomKeyboard {
public:
    explicit RandomKeyboard(std::uint32_t seed) : random(seed) {}
    void BeforeTick(ScriptedKeyboard& keyboard);

private:
    SeededRandom random;
    int heldKey = 0;
    int heldTicks = 0;
};

// The table of two headless clients on the far side of their links: seats
// each at its login, sends CmdGameStart with one sequence to both once both
// sit, then whatever TableRules answers to their frames. With a latency,
// every frame takes `latencyFrames` rendered frames (35 ms each) from a
// client to the table and as long from the table to a client. Tests order
// counter gems at chosen moments through it, which the table server does not
// offer.
class RelayTable {
public:
    RelayTable(EventLoop& loop, HeadlessClient& first, HeadlessClient& second, std::uint32_t seed,
               int latencyFrames, int maxCounterGems, OrderRule orders);
    ~RelayTable();
    RelayTable(const RelayTable&) = delete;
    RelayTable& operator=(const RelayTable&) = delete;

    // Sends CmdGameStart once both clients are seated.
    void StartGame();
    // A frame sent by client `from` (0 or 1).
    void OnClientFrame(int from, const WireFrame& frame);
    // Orders `gems` for client `to` now, to both clients.
    void Order(int to, const std::vector<std::uint8_t>& gems);

    std::array<std::uint8_t, PairSequenceSize> sequence{};
    TableRules rules;

private:
    using Pipe = std::deque<std::pair<std::uint32_t, WireFrame>>;
    void Send(const std::vector<TableFrame>& frames);
    // A frame of client `from` as it reaches the table.
    void FromClient(int from, const WireFrame& frame);

    EventLoop& loop;
    std::array<HeadlessClient*, 2> clients;
    std::uint32_t latencyMs;
    std::array<Pipe, 2> up;   // client to table
    std::array<Pipe, 2> down; // table to client
    TimerId pipeTimer = 0;
    std::array<bool, 2> seated{};
    bool startWanted = false;
};

// What any two-client mirror game is played with.
struct MirrorTableOptions {
    std::uint32_t seed = 1;
    // Every frame takes this many rendered frames (35 ms each) from a client
    // to the table and as long back.
    int latencyFrames = 0;
    SceneLayout layout;
    int maxCounterGems = 24;
    OrderRule orders = OrderRule::Last;
    std::uint32_t maxVirtualMs = 3600000;
};

struct MirrorGameOptions : MirrorTableOptions {
    // A pair sequence in place of the seeded one (200 bytes), or empty.
    std::vector<std::uint8_t> sequence;
    // How both players press their keys: at random, placing each pair
    // greedily by colour, or not at all (every pair falls in column 4).
    enum class Keys { Random, Greedy, Idle } keys = Keys::Random;
    // Prepares the two clients before the game starts (a test fills wells
    // here: a client's own well and the other's mirror of it alike).
    std::function<void(HeadlessClient&, HeadlessClient&)> setup;
    // Presses the keys of client `i` before each keyboard tick, in place of
    // `keys`.
    std::function<void(int i, HeadlessClient&)> pressKeys;
    // The move timer period of each client; a longer one stands for a timer
    // that runs late on a busy event loop.
    std::array<std::uint32_t, 2> moveTimerMs{MoveTimerMs, MoveTimerMs};
    // Called after every rendered frame of client `i` (a test orders gems
    // at chosen moments here).
    std::function<void(RelayTable&, int i, HeadlessClient&)> afterFrame;
};

struct MirrorMismatch {
    int client = 0;  // whose own well
    int landing = 0; // 1-based
    std::string difference;
};

struct MirrorGameResult {
    std::array<int, 2> ownLandings{};    // landings of each client's own well
    std::array<int, 2> mirrorLandings{}; // landings each client replayed of the other
    int compared = 0;
    std::vector<MirrorMismatch> mismatches;
    bool finished = false; // both clients reached the round end's reset
    // What else went wrong: landing counts, the loss notice.
    std::vector<std::string> faults;
    int reports = 0;
    int counterOrders = 0;
    int incomingCounts = 0;
    int incomingEnds = 0;
    int longestRecord = 0; // most moves in one sent record
    std::uint32_t virtualMs = 0;
    // What the compared landings held.
    int maxChainStep = 0;
    int powerGemLandings = 0; // own wells with a power gem at the landing
    int diamondLandings = 0;  // landings of a pair with a diamond
    int expiryLandings = 0;   // landings whose counters expired first
    int dropLandings = 0;     // landings after a counter-gem drop
};

// The landings of two clients, compared as they come, and the figures of a
// mirror game's result from them.
class MirrorRecorder {
public:
    explicit MirrorRecorder(MirrorGameResult& result) : result(result) {}
    // After each spawn-timer tick and each rendered frame of client `i`.
    void AfterSpawnTick(int i, const EngineState& e);
    void AfterFrame(int i, const EngineState& e);
    // At the end: the frames each client sent and who topped out.
    void Finish(const std::array<const std::vector<WireFrame>*, 2>& sent,
                std::array<bool, 2> toppedOut);

private:
    void Check(int owner, std::size_t landing);

    MirrorGameResult& result;
    std::array<std::vector<Board>, 2> ownWells;    // client i's own well at its landings
    std::array<std::vector<Board>, 2> mirrorWells; // client i's mirror of the other
    std::array<LandingWatch, 2> landings{};
    std::array<bool, 2> dropSince{};
    std::array<std::uint8_t, 2> roundOver{};
};

// One seeded game of two clients, from CmdGameStart to both resets.
MirrorGameResult RunMirrorGame(const MirrorGameOptions& options);
