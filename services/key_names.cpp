/*
 * Builds a 256-entry table of display texts indexed by scan code and exposes it through
 * GetKeyName. Only listed codes get a text; every other entry stays an empty view, which
 * GetKeyName returns as "". The texts are string literals, so the views in keyNames point at
 * static storage and stay valid for the program's whole run.
 */
#include "services/key_names.h"

namespace {

// Being constexpr, the function can run during constant evaluation, so the table can be filled
// without start-up code.
constexpr std::array<std::string_view, 256> MakeKeyNames() {
    // The {} value-initialises every entry, so any code not assigned below, 0 included, holds an
    // empty view.
    std::array<std::string_view, 256> table{};
    table[1] = "ESCAPE";
    table[2] = "1";
    table[3] = "2 ";
    table[4] = "3 ";
    table[5] = "4 ";
    table[6] = "5";
    table[7] = "6";
    table[8] = "7";
    table[9] = "8";
    table[10] = "9";
    table[11] = "0";
    table[12] = "MINUS  On main keyboard";
    table[13] = "EQUALS  On main keyboard";
    table[14] = "BACK BACKSPACE";
    table[15] = "TAB";
    table[16] = "Q";
    table[17] = "W";
    table[18] = "E";
    table[19] = "R";
    table[20] = "T";
    table[21] = "Y";
    table[22] = "U";
    table[23] = "I";
    table[24] = "O";
    table[25] = "P";
    table[26] = "[";
    table[27] = "]";
    table[28] = "RETURN  ENTER on main keyboard";
    table[29] = "LCONTROL  Left CTRL Key";
    table[30] = "A";
    table[31] = "S";
    table[32] = "D";
    table[33] = "F";
    table[34] = "G";
    table[35] = "H";
    table[36] = "J";
    table[37] = "K";
    table[38] = "L";
    table[39] = "SEMICOLON";
    table[40] = "APOSTROPHE";
    table[41] = "GRAVE  Grave accent (`)";
    table[42] = " Left SHIFT";
    table[43] = "BACKSLASH";
    table[44] = "Z";
    table[45] = "X";
    table[46] = "C";
    table[47] = "V";
    table[48] = "B";
    table[49] = "N";
    table[50] = "M";
    table[51] = "COMMA";
    table[52] = "DIK_PERIOD  On main keyboard";
    table[53] = "DIK_SLASH  Forward slash (/)on main keyboard";
    table[54] = "DIK_RSHIFT  Right SHIFT";
    table[55] = "DIK_MULTIPLY  Asterisk on numeric keypad";
    table[56] = "DIK_LMENU  Left ALT";
    table[57] = "DIK_SPACE Spacebar";
    table[58] = "DIK_CAPITAL  CAPS LOCK";
    table[59] = "DIK_F1";
    table[60] = "DIK_F2";
    table[61] = "DIK_F3";
    table[62] = "DIK_F4";
    table[63] = "DIK_F5";
    table[64] = "DIK_F6";
    table[65] = "DIK_F7";
    table[66] = "DIK_F8";
    table[67] = "DIK_F9";
    table[68] = "DIK_F10";
    table[69] = "vDIK_NUMLOCK";
    table[70] = "DIK_SCROLL  SCROLL LOCK";
    table[71] = "DIK_NUMPAD7";
    table[72] = "DIK_NUMPAD8";
    table[73] = "DIK_NUMPAD9";
    table[74] = "DIK_SUBTRACT  Hyphen (minus sign) on numeric keypad";
    table[75] = "DIK_NUMPAD4";
    table[76] = "DIK_NUMPAD5";
    table[77] = "DIK_NUMPAD6";
    table[78] = "DIK_ADD  Plus sign on numeric keypad";
    table[79] = "DIK_NUMPAD1";
    table[80] = "DIK_NUMPAD2";
    table[81] = "DIK_NUMPAD3";
    table[82] = "DIK_NUMPAD0";
    table[83] = "DIK_DECIMAL  Period (decimal point) on numeric keypad";
    // Codes 84 to 86 are skipped and keep their empty view.
    table[87] = "DIK_F11";
    table[88] = "DIK_F12";
    // The codes jump from here: 89 to 99 and, after 102, 103 to 155 have no text, as do the gaps
    // further down.
    table[100] = "DIK_F13";
    table[101] = "DIK_F14";
    table[102] = "DIK_F15";
    table[156] = "DIK_NUMPADENTER";
    table[157] = "DIK_RCONTROL  Right CTRL key";
    table[179] = "DIK_NUMPADCOMMA Comma on NEC PC98 numeric keypad";
    table[181] = "DIK_DIVIDE  Forward slash (/)on numeric keypad";
    table[183] = "DIK_SYSRQ";
    table[184] = "DIK_RMENU  Right ALT";
    table[197] = "PAUSE";
    table[199] = "DIK_HOME";
    table[200] = "DIK_UP  Up arrow";
    table[201] = "DIK_PRIOR  PAGE UP";
    table[203] = "DIK_LEFT  Left arrow";
    table[205] = "DIK_RIGHT  Right arrow";
    table[207] = "DIK_END";
    table[208] = "DIK_DOWN  Down arrow";
    table[209] = "DIK_NEXT  PAGE DOWN";
    table[210] = "DIK_INSERT";
    table[211] = "DIK_DELETE";
    table[219] = "DIK_LWIN  Left Windows key";
    table[220] = "DIK_RWIN  Right Windows key";
    table[221] = "DIK_APPS  Application key";
    // Nothing is set above 221, so codes 222 to 255 give "".
    return table;
}

} // namespace

// The texts are the shown ones, blanks included ("2 ", " Left SHIFT").
const std::array<std::string_view, 256> keyNames = MakeKeyNames();

// Range is checked before indexing, so the -1 that BindingScanCode returns for a bad binding gives
// "" rather than a read outside the array.
std::string GetKeyName(int code) {
    if (code < 0 || code > 255) {
        return "";
    }
    // The view is copied into a new string as stored: code 3 gives "2 " and code 57 gives
    // "DIK_SPACE Spacebar".
    return std::string(keyNames[static_cast<std::size_t>(code)]);
}
