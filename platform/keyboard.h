// Keyboard state: 256 bytes indexed by the original DirectInput scan codes
// (30 is A, 200 the Up arrow, 156 the keypad Enter); a key that is down holds
// KeyDown, every other byte 0.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

using KeyStates = std::array<std::uint8_t, 256>;
constexpr std::uint8_t KeyDown = 128;

// The scan code of an SDL scancode number; 0 for a key without one.
int ScanCodeFromSdl(int sdlScancode);

// Fills states from an SDL keyboard state array (count entries, non-zero =
// down), through ScanCodeFromSdl.
void KeyStatesFromSdl(const std::uint8_t* sdlState, int count, KeyStates& states);

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // The whole keyboard while the main window is active; all keys up otherwise.
    virtual void GetDeviceStateKeyboard(bool windowActive, KeyStates& states) = 0;
};

// The system keyboard through SDL (its state follows the events the loop pumps).
std::unique_ptr<Keyboard> OpenKeyboard();

// Keys pressed and released by a test or a bot.
class ScriptedKeyboard : public Keyboard {
public:
    void Press(int scanCode) { down_.at(static_cast<std::size_t>(scanCode)) = KeyDown; }
    void Release(int scanCode) { down_.at(static_cast<std::size_t>(scanCode)) = 0; }
    void ReleaseAll() { down_.fill(0); }
    void GetDeviceStateKeyboard(bool windowActive, KeyStates& states) override {
        if (windowActive) {
            states = down_;
        } else {
            states.fill(0);
        }
    }

private:
    KeyStates down_{};
};
