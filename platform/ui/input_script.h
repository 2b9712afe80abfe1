// Pointer and key input pushed as SDL events and fed to the toolkit, for
// tests and the bot; waits run the loop on its clock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

class InputScript {
public:
    explicit InputScript(Ui& ui);
    InputScript& Move(int x, int y);
    InputScript& Down(int x, int y, int button = MouseLeft);
    InputScript& Up(int x, int y, int button = MouseLeft);
    InputScript& Click(int x, int y) { return Down(x, y).Up(x, y); }
    // Virtual-key code with held modifiers (ShiftKey, CtrlKey, AltKey): a
    // key-down and its key-up.
    InputScript& Key(int virtualKey, int shift = 0);
    InputScript& KeyDownOnly(int virtualKey, int shift = 0);
    InputScript& Text(const std::string& utf8);
    InputScript& Editing(const std::string& utf8);
    InputScript& Wait(std::uint32_t ms);

private:
    void Feed();
    Ui& ui_;
    int buttons_ = 0;
};
