/*
 * Checks the key-name table, whose texts must match byte for byte, including doubled or trailing
 * blanks and odd prefixes. Codes without a name, and codes outside 0..255, give an empty text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "services/key_names.h"

namespace {

TEST(KeyNames, TextsAreByteExact) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {1, "ESCAPE"},
        {2, "1"},
        {3, "2 "},
        {5, "4 "},
        {41, "GRAVE  Grave accent (`)"},
        {42, " Left SHIFT"},
        {53, "DIK_SLASH  Forward slash (/)on main keyboard"},
        {57, "DIK_SPACE Spacebar"},
        {69, "vDIK_NUMLOCK"},
        {156, "DIK_NUMPADENTER"},
        {179, "DIK_NUMPADCOMMA Comma on NEC PC98 numeric keypad"},
        {200, "DIK_UP  Up arrow"},
        {221, "DIK_APPS  Application key"},
        {0, ""},
        {89, ""},
        {255, ""},
        {-1, ""},
        {256, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetKeyName(c.code), c.text) << c.code;
    }
}

TEST(KeyNames, OneHundredAndEightCodesHaveAName) {
    // Exactly 108 entries in the table are named; the rest are empty.
    EXPECT_EQ(std::count_if(keyNames.begin(), keyNames.end(),
                            [](std::string_view name) { return !name.empty(); }),
              108);
}

} // namespace
