// A seeded game of one headless client against the scripted server, from
// CmdGameStart to the top-out and the round end's ResetGameState.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "scene/scene_state.h"
#include "tools/harness/headless_client.h"

// A scripted keyboard that places each pair greedily (colour matches, low
// columns) and, from pair `stackFrom` on, stacks every pair in column 4.
class BotKeyboard {
public:
    BotKeyboard(std::uint32_t seed, int stackFrom) : stackFrom(stackFrom), seed(seed) {}
    void OnDeal(HeadlessClient& c);
    void BeforeTick(HeadlessClient& c);

private:
    int stackFrom;
    std::uint32_t seed;
    int targetCol = 4;
    int turnsWanted = 0;
    int turnsTried = 0;
    int moveTries = 0;
    bool pressedLast = false;
};

struct HeadlessGameOptions {
    std::uint32_t seed = 1;
    SceneLayout layout;
    int stackFrom = 70;
    std::uint32_t maxVirtualMs = 3600000;
    // Each line of the log as it is written (frames sent, wells, the end).
    std::function<void(const std::string&)> print;
};

struct HeadlessGameResult {
    int pairs = 0;
    bool toppedOut = false;
    bool reset = false;
    std::uint32_t virtualMs = 0;
    int reports = 0;
    int counterOrders = 0;
    std::string log;
};

HeadlessGameResult RunHeadlessGame(const HeadlessGameOptions& options);

// One line for a frame: the time, the command and every non-zero byte.
std::string FrameLine(std::uint32_t ms, const WireFrame& frame);
