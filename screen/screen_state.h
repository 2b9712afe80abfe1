// The play screen's own state: the button bar, chat, shortcuts, chrome and item icons.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/neighbour_state.h"

struct ScreenState {
    std::array<bool, ButtonCount> buttonHover{};
    std::int16_t barHoverSoundState = 0; // 0 = the next hover plays the sound
    std::int16_t patternHoverSoundState = 0;

    // The last two ButtonSend attempts (ms), written alternately.
    std::array<std::uint32_t, 2> chatSendTimes{};
    std::int16_t chatSendToggle = 0;
    bool chatSendAttempted = false; // no earlier attempt: the next one passes
    std::uint8_t chatHasFocus = 0;
    std::int16_t quickSendAllowed = -1;

    std::array<std::int16_t, 2> chatAltCFlags{}; // [0] Alt seen, [1] C seen
    std::int16_t bossKeyActive = 0;              // -1 from the boss key until restored
    std::int16_t bossKeyMark = 0;
    std::int16_t turnCountdownStart = 10;
    std::int16_t bossKeyPressed = 0;

    std::int16_t chromeNormal = -1; // -1 = close and minimise show their normal pictures

    std::array<std::uint8_t, 3> itemIconHover{}; // 1 = the pointer is over icon i
    std::uint8_t itemIconFrame = 0;

    std::int16_t chatLogButtonHover = 0;
    std::int16_t quickReplyButtonHover = 0;

    // Settings defaults of the layout (read by the settings window); the
    // volume itself is the sound service's (ScreenHost::SoundVolume).
    std::int32_t savedVolume = 0;
    std::int32_t volumeSliderX = 600;
    std::uint8_t effectsSetting = 1;
    std::uint8_t gameMusicSetting = 1;

    // Written by the scene's text drawing: cut captions get a tooltip.
    std::int16_t nameWidth0 = 0;
    std::int16_t nameWidth1 = 0;
    std::int16_t cashLength0 = 0;
    std::int16_t cashLength1 = 0;
};
