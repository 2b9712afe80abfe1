// The six key bindings of set.ini: decimal scan codes held as text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"

// keyBinding1 is kept like the others but bound to no action; 2 fast drop,
// 3 left, 4 right, 5 first turn, 6 second turn.
struct KeyBindings {
    std::string keyBinding1;
    std::string keyBinding2;
    std::string keyBinding3;
    std::string keyBinding4;
    std::string keyBinding5;
    std::string keyBinding6;
};

// Binding n (1 to 6).
std::string& KeyBinding(KeyBindings& bindings, int n);
const std::string& KeyBinding(const KeyBindings& bindings, int n);

// The scan code a binding names, or -1 when it is not a whole decimal number
// from 0 to 255 (the empty text of a binding never loaded included): such a
// binding leaves its action without a chosen key.
int BindingScanCode(std::string_view binding);

// Sets box n (1 to 6) of the settings window to a key name.
using KeyBoxFiller = std::function<void(int box, const std::string& name)>;

// Loads the bindings from set.ini in the program folder; without the file
// they keep their values. With fillBoxes 1 each box also gets the name of
// its key ("" for a value that names none).
void LoadKeyBindings(KeyBindings& bindings, const ProgramFolder& folder, std::int16_t fillBoxes,
                     const KeyBoxFiller& fillBox = {});

// The section and key names: "sezhi:6" and "count( n )".
std::string KeyBindingSection();
std::string CountKey(int n);
