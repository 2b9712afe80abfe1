// A seeded game of one headless client against the scripted server, from
// CmdGameStart to the top-out and the round end's ResetGameState.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "scene/scene_state.h"
#include "tools/harness/headless_client.h"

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
