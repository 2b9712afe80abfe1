// The text shown for each keyboard scan code (keyNames) and its look-up.
#pragma once

#include <array>
#include <string>
#include <string_view>

// 256 texts indexed by scan code; codes without a name hold "".
extern const std::array<std::string_view, 256> keyNames;

// The name of a scan code; "" for codes without a name and outside 0..255.
std::string GetKeyName(int code);
