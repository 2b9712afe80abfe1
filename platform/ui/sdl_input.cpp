/*
 * Translates between SDL events and the form toolkit's calls. FeedSdlEvents drains SDL's queue,
 * and Route turns each event into a Ui mouse, key, text or window call, converting scancodes to
 * virtual keys and SDL modifier and button bits to the toolkit's flags. InputScript goes the other
 * way: it builds an SDL event from toolkit codes and pushes it onto SDL's queue. It then drains
 * that queue through the same Route and gives the loop one turn, so scripted input takes the path
 * real input does.
 */
#include "platform/ui/sdl_input.h"

#include <SDL.h>

#include <array>
#include <cstring>
#include <utility>

#include "platform/ui/input_script.h"

namespace {
struct KeyPair {
    SDL_Scancode scancode;
    int virtualKey;
};

// Several scancodes share one virtual key: both Return keys, and both Shift, Ctrl and Alt keys.
// The reverse lookup therefore returns just one of them.
constexpr KeyPair KeyTable[] = {
    {SDL_SCANCODE_BACKSPACE, 8},      {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_RETURN, 13},        {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_LSHIFT, 16},        {SDL_SCANCODE_RSHIFT, 16},
    {SDL_SCANCODE_LCTRL, 17},         {SDL_SCANCODE_RCTRL, 17},
    {SDL_SCANCODE_LALT, 18},          {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_PAUSE, 19},         {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_ESCAPE, 27},        {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_PAGEUP, 33},        {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_END, 35},           {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_LEFT, 37},          {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},         {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_INSERT, 45},        {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_KP_MULTIPLY, 106},  {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_MINUS, 109},     {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145},   {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},       {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},        {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},        {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219},  {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_APOSTROPHE, 222},
};

// KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover the left and right keys, so either side sets the
// flag. ModOf sends back only left keys, and this reads them as the same flags.
int ShiftOf(Uint16 mod) {
    int shift = 0;
    if (mod & KMOD_SHIFT) {
        shift |= ShiftKey;
    }
    if (mod & KMOD_CTRL) {
        shift |= CtrlKey;
    }
    if (mod & KMOD_ALT) {
        shift |= AltKey;
    }
    return shift;
}

// Buttons other than left, right and middle give 0, and Route drops their presses and releases.
int ButtonOf(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT:
        return MouseLeft;
    case SDL_BUTTON_RIGHT:
        return MouseRight;
    case SDL_BUTTON_MIDDLE:
        return MouseMiddle;
    default:
        return 0;
    }
}

int ButtonsOf(Uint32 state) {
    int b = 0;
    if (state & SDL_BUTTON_LMASK) {
        b |= MouseLeft;
    }
    if (state & SDL_BUTTON_RMASK) {
        b |= MouseRight;
    }
    if (state & SDL_BUTTON_MMASK) {
        b |= MouseMiddle;
    }
    return b;
}

Uint16 ModOf(int shift) {
    Uint16 mod = 0;
    if (shift & ShiftKey) {
        mod |= KMOD_LSHIFT;
    }
    if (shift & CtrlKey) {
        mod |= KMOD_LCTRL;
    }
    if (shift & AltKey) {
        mod |= KMOD_LALT;
    }
    return mod;
}

void Route(Ui& ui, const SDL_Event& e, const std::function<void()>& onQuit) {
    switch (e.type) {
    case SDL_QUIT:
        if (onQuit) {
            onQuit();
        }
        break;
    case SDL_MOUSEMOTION:
        // Motion and button events carry no modifier field, so the held modifiers are read from
        // SDL's keyboard state when the event is routed.
        ui.MouseMove(e.motion.x, e.motion.y, ButtonsOf(e.motion.state), ShiftOf(SDL_GetModState()));
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (int b = ButtonOf(e.button.button)) {
            ui.MouseDown(e.button.x, e.button.y, b, ShiftOf(SDL_GetModState()));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (int b = ButtonOf(e.button.button)) {
            ui.MouseUp(e.button.x, e.button.y, b, ShiftOf(SDL_GetModState()));
        }
        break;
    // Only key-downs are routed. Key-up events fall to the default case.
    case SDL_KEYDOWN:
        if (int vk = VirtualKeyFromSdlScancode(e.key.keysym.scancode)) {
            ui.KeyDown(vk, ShiftOf(e.key.keysym.mod));
        }
        break;
    case SDL_TEXTINPUT:
        ui.TextInput(e.text.text);
        break;
    case SDL_TEXTEDITING:
        ui.TextEditing(e.edit.text);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            ui.SetWindowFocused(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ui.SetWindowFocused(false);
            break;
        // Only the window manager's own changes are reported: it iconifies
        // and restores. Shown and hidden echo the toolkit's own requests
        // (and the manager's, next to these two); read late, after a newer
        // request, they would undo it.
        case SDL_WINDOWEVENT_MINIMIZED:
            ui.WindowStateChanged(UiWindowState::Minimised);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            ui.WindowStateChanged(UiWindowState::Normal);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            ui.Invalidate();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}
} // namespace

// Ranges map by offset: SDL_SCANCODE_C gives 'A' + 2 = 'C', F3 gives 112 + 2 = 114, and keypad 3
// gives 97 + 2 = 99. Digits count from '1', so 0 needs its own case. Anything else is looked up in
// the table.
int VirtualKeyFromSdlScancode(int sdlScancode) {
    if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z) {
        return 'A' + (sdlScancode - SDL_SCANCODE_A);
    }
    if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_9) {
        return '1' + (sdlScancode - SDL_SCANCODE_1);
    }
    if (sdlScancode == SDL_SCANCODE_0) {
        return '0';
    }
    if (sdlScancode >= SDL_SCANCODE_F1 && sdlScancode <= SDL_SCANCODE_F12) {
        return 112 + (sdlScancode - SDL_SCANCODE_F1);
    }
    if (sdlScancode >= SDL_SCANCODE_KP_1 && sdlScancode <= SDL_SCANCODE_KP_9) {
        return 97 + (sdlScancode - SDL_SCANCODE_KP_1);
    }
    if (sdlScancode == SDL_SCANCODE_KP_0) {
        return 96;
    }
    for (const auto& k : KeyTable) {
        if (k.scancode == sdlScancode) {
            return k.virtualKey;
        }
    }
    return 0;
}

int SdlScancodeFromVirtualKey(int virtualKey) {
    // Tries scancode numbers from the lowest up and returns the first that maps to the key, so
    // among shared keys the lower scancode wins. Scancode 0 maps to 0, so a virtual key of 0 also
    // gives 0.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        if (VirtualKeyFromSdlScancode(sc) == virtualKey) {
            return sc;
        }
    }
    return 0;
}

bool InitSdlEvents() {
    // Returns early when the subsystem is already running, so repeated calls start it once.
    // SDL_InitSubSystem reports success as 0.
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        return true;
    }
    return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

void FeedSdlEvents(Ui& ui, const std::function<void()>& onQuit) {
    // System events are first moved into SDL's queue. Events are then taken one at a time across
    // the whole type range until the queue is empty, including any pushed during routing.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        Route(ui, e, onQuit);
    }
}

InputScript::InputScript(Ui& ui) : ui_(ui) {
    InitSdlEvents();
}

void InputScript::Feed() {
    // With no quit callback, a quit event in the script's feed is dropped. PumpEvents(0) gives the
    // loop one turn without waiting, so posted work such as HitTestDrag's press handler runs
    // before the step returns.
    FeedSdlEvents(ui_);
    ui_.Loop().PumpEvents(0);
}

InputScript& InputScript::Move(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    // The held buttons come from earlier Down calls. Only left and right are reported, so a held
    // middle button is absent from the motion state.
    e.motion.state = (buttons_ & MouseLeft ? SDL_BUTTON_LMASK : 0) |
                     (buttons_ & MouseRight ? SDL_BUTTON_RMASK : 0);
    SDL_PushEvent(&e);
    Feed();
    return *this;
}

InputScript& InputScript::Down(int x, int y, int button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // Any value other than MouseRight or MouseMiddle, 0 included, is sent as the left button,
    // while buttons_ records the value as given.
    e.button.button = button == MouseRight    ? SDL_BUTTON_RIGHT
                      : button == MouseMiddle ? SDL_BUTTON_MIDDLE
                                              : SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    buttons_ |= button;
    SDL_PushEvent(&e);
    Feed();
    return *this;
}

InputScript& InputScript::Up(int x, int y, int button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = button == MouseRight    ? SDL_BUTTON_RIGHT
                      : button == MouseMiddle ? SDL_BUTTON_MIDDLE
                                              : SDL_BUTTON_LEFT;
    e.button.state = SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    buttons_ &= ~button;
    SDL_PushEvent(&e);
    Feed();
    return *this;
}

InputScript& InputScript::KeyDownOnly(int virtualKey, int shift) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    // A virtual key without a scancode becomes scancode 0, which Route maps back to 0 and drops.
    e.key.keysym.scancode = static_cast<SDL_Scancode>(SdlScancodeFromVirtualKey(virtualKey));
    e.key.keysym.mod = ModOf(shift);
    SDL_PushEvent(&e);
    Feed();
    return *this;
}

InputScript& InputScript::Key(int virtualKey, int shift) {
    KeyDownOnly(virtualKey, shift);
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(SdlScancodeFromVirtualKey(virtualKey));
    e.key.keysym.mod = ModOf(shift);
    SDL_PushEvent(&e);
    Feed();
    return *this;
}

InputScript& InputScript::Text(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The zeroed event keeps its last byte as the terminator. Longer text is cut at that byte
    // count, which can fall inside a multi-byte character.
    std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
    SDL_PushEvent(&e);
    Feed();
    return *this;
}

InputScript& InputScript::Editing(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::strncpy(e.edit.text, utf8.c_str(), sizeof e.edit.text - 1);
    e.edit.length = 0;
    SDL_PushEvent(&e);
    Feed();
    return *this;
}

InputScript& InputScript::Wait(std::uint32_t ms) {
    // Runs the loop on its clock for ms, so due timers fire, then routes any SDL events that
    // produced.
    ui_.Loop().RunFor(ms);
    FeedSdlEvents(ui_);
    return *this;
}
