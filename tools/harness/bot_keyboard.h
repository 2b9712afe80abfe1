// A scripted keyboard that places each pair greedily (colour matches, low
// columns) and, from pair `stackFrom` on, stacks every pair in column 4. It
// reads one client's engine and presses the keys of its scripted keyboard.
#pragma once

#include <cstdint>

#include "engine/engine_state.h"
#include "platform/keyboard.h"

class BotKeyboard {
public:
    BotKeyboard(std::uint32_t seed, int stackFrom) : stackFrom(stackFrom), seed(seed) {}
    // After a pair is dealt; `pairsDealt` counts the pairs of this game.
    void OnDeal(const EngineState& e, int pairsDealt);
    // Before each keyboard tick.
    void BeforeTick(const EngineState& e, ScriptedKeyboard& keyboard);

private:
    int stackFrom;
    std::uint32_t seed;
    int targetCol = 4;
    int turnsWanted = 0;
    int turnsTried = 0;
    int moveTries = 0;
    bool pressedLast = false;
};
