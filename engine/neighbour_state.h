// Fields of the scene, the play screen and the link that the engine's
// procedures read or write. The upper layers use these same fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/board.h"

// Battle-scene fields shared with the engine.
struct SceneFields {
    // Frame delays of the two well steps; -1 idle.
    std::int16_t ownDelay = 0;
    std::int16_t otherDelay = 0;
    std::array<std::int16_t, 2> boardSettled{}; // [0] own, [1] opponent
    std::array<std::uint8_t, 2> nextPairShown{};
    std::int16_t ownResolved = 0;

    // The opponent step's replay state.
    std::int16_t replayStep = 0;
    std::int16_t replayingMoves = 0;
    std::uint8_t otherLastAction = 0;
    std::int16_t otherStepDone = 0;
    std::int16_t otherLanded = 0;
    std::int16_t otherResolved = 0;
    std::int16_t otherLandingCounted = 0;
    std::uint8_t bMoniXia = 0;
    std::uint8_t bOtherRow1 = 0;
    std::uint8_t bOtherCol1 = 0;
    std::uint8_t bOtherRow2 = 0;
    std::uint8_t bOtherCol2 = 0;
    std::array<BoardCell, 2> otherPairCells{};

    // Announced counter-gem counts; state 1 shown, 2 hidden.
    std::uint8_t ownIncoming = 0;
    std::uint8_t otherIncoming = 0;
    std::uint8_t ownIncomingState = 0;
    std::uint8_t otherIncomingState = 0;

    // Ready/Go banners.
    std::int16_t ownReadyBanner = 0;
    std::int16_t otherReadyBanner = 0;
    std::int16_t bannerSync = 0;
    std::int16_t ownBannerCounted = 0;
    std::int16_t otherBannerCounted = 0;
    std::int16_t ownBannerTick = 0;
    std::int16_t ownBannerFrame = 0;
    std::int16_t otherBannerTick = 0;
    std::int16_t otherBannerFrame = 0;

    // Results, patterns, avatars and texts.
    std::uint8_t ownResultShown = 0;
    std::uint8_t otherResultShown = 0;
    std::uint8_t ownPatternSet = 0;
    std::uint8_t otherPatternSet = 0;
    std::int16_t ownNameState = 0;
    std::int16_t ownDisplayNumber = 0;
    std::int16_t otherDisplayNumber = 0;
    std::array<std::int16_t, 2> countdownDisplay{};
    std::uint8_t avatarCount = 0;
    std::array<std::uint8_t, 4> faceOrder{};
    std::uint8_t textRedraw = 0;
    std::uint8_t tableRedraw = 0;

    // Written by the link's dispatcher.
    std::uint8_t ownPatternNumber = 0;
    std::uint8_t otherPatternNumber = 0;

    // Result animations: the two win animations and the loss animation.
    std::int16_t winTick = 0;
    std::int16_t winFrame = 0;
    std::int16_t winTick2 = 0;
    std::int16_t winFrame2 = 0;
    std::int16_t lossTick = 0;
    std::int16_t lossFrame = 0;

    bool operator==(const SceneFields&) const = default;
};

inline constexpr int ButtonCount = 12;

// Button indexes of the bar AnNiu(0..11).
enum : int {
    ButtonSend = 0,
    ButtonPractice = 1,
    ButtonReady = 2,
    ButtonSettings = 3,
    ButtonMinimise = 4,
    ButtonScoreBoard = 5,
    ButtonHeroBoard = 6,
    ButtonWebPage = 7,
    ButtonExit = 8,
    ButtonPattern = 9,
    ButtonBackground = 10,
    ButtonShop = 11,
};

// Play-screen fields shared with the engine.
struct ScreenFields {
    std::int16_t patternChoiceLocked = 0;         // -1 = the pattern may not be changed
    std::array<bool, ButtonCount> anNiuEnabled{}; // the button bar's Enabled flags
    std::uint8_t patternAutoHideArmed = 0;
    std::uint8_t patternAutoHideTicks = 0;
    // -1 = the button's action is latched; [2] the ready button, which the
    // link also writes.
    std::array<std::int16_t, ButtonCount> buttonLatch{};
    std::uint8_t chosenPattern = 1; // the pattern the ready frame announces
    std::string chatOutText;        // GBK: the chat line the next frame carries
    // Captions of the labels Nid, Cash and Level (GBK; the labels are never
    // shown, the scene draws their texts); index 0 this client.
    std::array<std::string, 2> nidCaption;
    std::array<std::string, 2> cashCaption;
    std::array<std::string, 2> levelCaption;

    bool operator==(const ScreenFields&) const = default;
};

// One seated player's seat bookkeeping; index 0 this client.
struct PlayerSlot {
    std::string seatId; // GBK
    std::uint8_t seat = 0;

    bool operator==(const PlayerSlot&) const = default;
};

// Link fields shared with the engine.
struct LinkFields {
    std::array<PlayerSlot, 2> playerSlots{};
    std::int16_t clockRunning = 0; // -1 while the game clock runs
    // Seconds units, seconds tens, minutes units, minutes tens.
    std::array<std::int16_t, 4> clockDigits{};
    std::int16_t countdownStarted = 0;
    // Seconds left of the two pattern-countdown displays; below 0 when up.
    std::int16_t readySecondsA = -1;
    std::int16_t readySecondsB = -1;
    std::int16_t gameNumber = 0;    // games finished since joining the table
    std::uint8_t otherLeftSeat = 0; // seat of an opponent who left; 0 none

    bool operator==(const LinkFields&) const = default;
};
