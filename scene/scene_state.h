// Scene state of one client that the engine does not touch.
#pragma once

#include <array>
#include <cstdint>

#include "engine/engine_state.h"
#include "engine/host.h"
#include "scene/draw_list.h"
#include "scene/scene_textures.h"

// Layout scale and well origins, set once at start-up.
struct SceneLayout {
    float layoutScaleX = 1.0f;
    float layoutScaleY = 1.0f;
    int ownBoardX = 70;
    int ownBoardY = 136;
    int otherBoardX = 718;
    int otherBoardY = 136;

    bool Large() const { return IsLargeLayout(layoutScaleX); }
    // The gems' small-layout factor, 40/41 x scale.
    float SmallGemX() const { return static_cast<float>(40.0 / 41.0 * layoutScaleX); }
    float SmallGemY() const { return static_cast<float>(40.0 / 41.0 * layoutScaleY); }

    static SceneLayout Small() { return {0.78125f, 0.78125f, 70, 136, 718, 136}; }
};

// The explosion scan and step sounds of one well.
struct ExplosionState {
    std::int16_t scan = 0; // 1 = the scan is due
    std::int16_t maxWave = 0;
    std::int16_t soundWaves = 0;
    std::int16_t soundStep = 0;
    std::int16_t soundTick = 0;
    std::int16_t groupCount = 0;
    std::array<std::int16_t, 11> groupTopWave{};
    std::array<std::int16_t, 11> groupSoundWave{};
    // Which power gem each group is: its bottom row and right column.
    std::array<std::uint8_t, 11> groupBottom{};
    std::array<std::uint8_t, 11> groupRight{};
};

struct SceneState {
    SceneLayout layout;

    // Own well step.
    std::int16_t ownFrameCounter = 0;
    std::uint8_t ownAnimTick = 0;
    std::uint8_t splitDropFast = 0;
    ExplosionState ownExplosion;
    ExplosionState otherExplosion;

    // Opponent well step.
    std::int16_t otherFrameCounter = 0;
    std::int16_t otherChainClock = 0;
    std::uint8_t otherAnimTick = 0;
    std::uint8_t otherPairTick = 0;
    std::uint32_t flushStartTime = 0; // ms, when the end-of-game flush wait began

    // Rendered frame.
    std::int32_t frameInterval = 0;
    std::array<ClearRect, 2> clearRects{};
    std::uint8_t endDelayFrames = 0;
    std::uint8_t backgroundRedraw = 0; // 1 = draw the whole background once
    std::array<std::int16_t, 2> countdownDrawn{};
    std::array<std::int16_t, 4> clockDigitsDrawn{};
    std::uint8_t ownWarningFrame = 0;
    std::uint8_t otherWarningFrame = 0;
    std::uint8_t helpBlinkFrame = 0;

    // HUD texts: display widths of the nicknames, lengths of the cash texts.
    std::int16_t nameWidth0 = 0;
    std::int16_t cashLength0 = 0;
    std::int16_t nameWidth1 = 0;
    std::int16_t cashLength1 = 0;
};

struct SceneContext;
using SceneStep = void (*)(SceneContext&);

// What one well step works on: the client's state and its outputs.
struct SceneContext {
    EngineState& engine;
    SceneState& scene;
    Drawer& drawer;
    SoundPort& sound;
    FrameSink& frames;
    SceneStep stepOtherBoard = nullptr; // the opponent's well step; empty = not run
    SceneTextures* textures = nullptr;  // avatars are loaded into these
    std::uint32_t nowMs = 0;            // the tick count when the frame began
};
