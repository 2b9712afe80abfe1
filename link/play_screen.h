// The play-screen state the link writes: captions, lists, pictures and
// window visibility, kept as plain fields that the screen draws.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/neighbour_state.h"
#include "link/result_sheet.h"

// The font of a player text (Nid, Cash, Level); the captions are the
// engine's ScreenFields.
struct PlayerLabel {
    int fontSize = 10;
    bool operator==(const PlayerLabel&) const = default;
};

enum class WindowState { Normal, Minimised };

inline constexpr std::uint32_t ColourGreen = 0x00FF00;
inline constexpr std::uint32_t ColourRed = 0xFF0000;

struct PlayScreenFields {
    // The two-line ticker and the chat log.
    std::array<std::vector<std::string>, 2> sysmsg;
    std::vector<std::string> talkLines; // Talk.Text1
    bool talkVisible = false;

    // Per player (entry = slot).
    std::array<PlayerLabel, 2> nid;
    std::array<PlayerLabel, 2> cash;
    std::array<PlayerLabel, 2> level;
    std::array<bool, 2> okVisible{};      // ready marks
    std::array<std::string, 2> okPicture; // GIF id of the wealth icon
    std::array<std::string, 2> touPicture;
    std::array<bool, 2> speakVisible{};
    std::array<bool, 2> imgTiShiVisible{};
    bool actionImagesShown = false; // ImgHeQi, ImgHuiQi, ImgRenShu

    // The ready countdown (Number, Time_Img).
    bool numberVisible = false;
    bool timeImgVisible = false;
    std::string numberCaption;
    std::uint32_t numberColour = ColourGreen;

    ScoreBoard score;
    HallOfFame hero;

    // The button bar.
    std::string readyButtonPicture = "202";
    bool readyButtonEnabled = true;

    // Windows.
    bool patternChooserVisible = false; // frmPaiLie
    bool webVisible = false;            // frmweb
    bool exitLoaded = false;            // frmExit
    bool otherExitLoaded = false;       // frmOtherExit
    WindowState mainWindow = WindowState::Minimised;
    bool mainFocused = false;
    std::int16_t bossKeyPressed = 0;
    std::int16_t bossKeyActive = 0; // the boss key has hidden the game
    std::int16_t chatLogButtonHover = 0;
    std::int16_t quickReplyButtonHover = 0;

    // Counts the session resets: the screen shows every field again after
    // one, as its own handlers may have changed what a field shows (the
    // ready button's picture) while the field kept its value.
    std::uint32_t sessionResets = 0;

    bool operator==(const PlayScreenFields&) const = default;
};
