/*
 * Checks the mapping from SDL scancodes to the program's key scan codes, and the key-state arrays
 * built from them. ScanCodeFromSdl turns one SDL code into a code below 256, with 0 meaning no
 * key. KeyStatesFromSdl and each keyboard's GetDeviceStateKeyboard fill a KeyStates array, marking
 * held keys with KeyDown and every other entry with 0. The scripted and system keyboards report no
 * keys while the window is inactive.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/keyboard.h"

namespace {

// SDL scancode numbers (the USB usage ids).
constexpr int SdlA = 4, Sdl1 = 30, SdlReturn = 40, SdlSpace = 44, SdlBackslash = 49,
              SdlNonUsHash = 50, SdlPrintScreen = 70, SdlRight = 79, SdlLeft = 80, SdlDown = 81,
              SdlUp = 82, SdlKpEnter = 88, SdlSysReq = 154, SdlLCtrl = 224, SdlLShift = 225,
              SdlRCtrl = 228, SdlRAlt = 230, SdlF24 = 115;

// Each case pairs an SDL code with its expected code; an unmapped code, zero, a negative number
// and a far out-of-range number all give 0.
TEST(Keyboard, SdlScancodesMapToTheOriginalScanCodes) {
    struct Case {
        int sdl;
        int code;
    } cases[] = {{SdlA, 30},        {Sdl1, 2},      {SdlReturn, 28}, {SdlSpace, 57},
                 {SdlRight, 205},   {SdlLeft, 203}, {SdlDown, 208},  {SdlUp, 200},
                 {SdlKpEnter, 156}, {SdlLCtrl, 29}, {SdlLShift, 42}, {SdlRCtrl, 157},
                 {SdlRAlt, 184},    {SdlF24, 0},    {0, 0},          {-5, 0},
                 {100000, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ScanCodeFromSdl(c.sdl), c.code) << c.sdl;
    }
}

TEST(Keyboard, NoTwoKeysShareACodeButTheKnownTwins) {
    std::map<int, std::set<int>> byCode;
    // Scans every SDL code below 512 and groups the nonzero results by code, allowing a shared
    // code only for the two named pairs.
    for (int sdl = 0; sdl < 512; ++sdl) {
        if (int code = ScanCodeFromSdl(sdl)) {
            EXPECT_LT(code, 256);
            byCode[code].insert(sdl);
        }
    }
    for (const auto& [code, keys] : byCode) {
        if (code == 43) {
            EXPECT_EQ(keys, (std::set<int>{SdlBackslash, SdlNonUsHash}));
        } else if (code == 183) {
            EXPECT_EQ(keys, (std::set<int>{SdlPrintScreen, SdlSysReq}));
        } else {
            EXPECT_EQ(keys.size(), 1u) << "code " << code;
        }
    }
}

TEST(Keyboard, StateFromSdlHoldsOneHundredTwentyEightForDownKeys) {
    std::uint8_t sdl[300] = {};
    sdl[SdlLeft] = 1;
    sdl[SdlKpEnter] = 1;
    sdl[SdlRCtrl] = 1;
    KeyStates states;
    // Filling with 7 first proves that every entry is rewritten, not only the ones for keys that
    // are down.
    states.fill(7);
    // The count is 228, so only indices 0 to 227 are read and the RCtrl entry at 228 is ignored,
    // leaving two keys down.
    KeyStatesFromSdl(sdl, SdlRCtrl, states); // RCtrl lies beyond the count
    EXPECT_EQ(states[203], KeyDown);
    EXPECT_EQ(states[156], KeyDown);
    EXPECT_EQ(states[157], 0);
    int down = 0;
    for (std::uint8_t s : states) {
        down += s != 0;
    }
    EXPECT_EQ(down, 2);
    // A null array with a zero count still clears every entry.
    KeyStatesFromSdl(nullptr, 0, states);
    EXPECT_EQ(states[203], 0);
}

TEST(Keyboard, ScriptedKeysAreReadOnlyWhileTheWindowIsActive) {
    ScriptedKeyboard keyboard;
    keyboard.Press(208);
    keyboard.Press(57);
    keyboard.Release(57);
    KeyStates states;
    keyboard.GetDeviceStateKeyboard(true, states);
    EXPECT_EQ(states[208], KeyDown);
    // A key that was pressed and then released reads as up.
    EXPECT_EQ(states[57], 0);
    keyboard.GetDeviceStateKeyboard(false, states);
    EXPECT_EQ(states[208], 0);
}

TEST(Keyboard, SystemKeyboardReadsNothingWhileInactive) {
    auto keyboard = OpenKeyboard();
    KeyStates states;
    states.fill(KeyDown);
    keyboard->GetDeviceStateKeyboard(false, states);
    EXPECT_EQ(states, KeyStates{});
}

} // namespace
