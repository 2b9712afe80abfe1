// The hall's launch line: up to 15 "$"-ended fields, "@" first for the
// stand-alone mode, no "$" last for a spectator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/frames.h"

inline constexpr int LaunchFieldCount = 15;
inline constexpr std::int16_t ModeDirect = 0;
inline constexpr std::int16_t ModeSocks5 = 5;

// The login frame holds the account from byte 16 and the key from byte 32.
inline constexpr std::size_t AccountNameLimit = LoginAccountSize;
inline constexpr std::size_t LoginKeyLimit = LoginKeySize;
inline constexpr std::size_t ProxyTextLimit = 255;

// The fields of a launch line (GBK bytes); absent fields stay empty or 0.
struct LaunchLine {
    std::string accountName;
    std::string loginKey;
    std::string serverHost;
    std::uint16_t serverPort = 0;
    std::string roomCaption;
    std::int16_t connectionMode = ModeDirect;
    std::string proxyHost;
    std::uint16_t proxyPort = 0;
    std::string proxyUser;
    std::string proxyPassword;
    std::string optionFlag;
    std::string hallCaption;
    std::string extraText;

    std::int16_t standalone = 0; // 1 when the line starts with "@"
    std::int16_t spectator = 0;  // -1 when it does not end in "$"
    double spectatorNumber = 0;  // the number after a spectator line's fifth "$"
    int fieldCount = 0;          // "$"-ended fields present
};

enum class LaunchStatus { Ok, Empty, Refused };

struct LaunchParse {
    LaunchStatus status = LaunchStatus::Refused;
    LaunchLine line;
    // A refusal names the field and the rule, never the field's contents.
    int field = 0;
    std::string reason; // English, for stderr
};

// The line's leading and trailing blanks removed.
std::string_view TrimLaunchLine(std::string_view line);

// Parses a trimmed line. Refuses a line whose fields cannot be used: an
// account over 16 bytes or a key over 228, either with a byte of 0x80 or
// more; a port that is not 1 to 65535 (field 4, and field 8 in mode 5); a
// mode that is not a number; in mode 5 a server host that is not a dotted
// IPv4 address or a proxy user or password over 255 bytes or not single-byte.
LaunchParse ParseLaunchLine(std::string_view line);

// Byte ranges (offset, length) of the "$"-ended fields of a line, in order.
// "$" is never part of a two-byte character, so the ranges are the same in
// GBK and UTF-8.
std::vector<std::pair<std::size_t, std::size_t>> LaunchFieldRanges(std::string_view line);

// The UTF-8 name of a field for messages ("login key").
const char* LaunchFieldName(int field);

// Overwrites a text's bytes before dropping it, for secrets.
void WipeText(std::string& text);
