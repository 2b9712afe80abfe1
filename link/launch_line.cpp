/*
 * Splits the hall's launch line on "$" and checks the fields before any is stored: the account and
 * key lengths and ASCII, the ports, the mode, and in SOCKS5 mode the dotted IPv4 host and the
 * proxy credentials. ParseLaunchLine takes views from LaunchFieldRanges and refuses through
 * Refuse, whose message names only the field. Text fields are copied through FieldSlot after every
 * check has passed. A spectator line is cut to five fields, and its tail is read as a number.
 */
#include "link/launch_line.h"

#include <array>
#include <charconv>
#include <optional>

#include "link/proxy.h"

namespace {

// Entry 0 is blank so that field numbers 1 to 15 index the table directly.
constexpr std::array<const char*, LaunchFieldCount + 1> FieldNames = {
    "",
    "account name",
    "login key",
    "server host",
    "server port",
    "room caption",
    "connection mode",
    "proxy host",
    "proxy port",
    "proxy user",
    "proxy password",
    "option flag",
    "hall caption",
    "field 13",
    "field 14",
    "extra text",
};

// Every byte of a GBK two-byte character is 0x80 or more, so such a character fails the check.
bool SingleByteOnly(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

// A decimal integer, the whole text, with an optional sign.
std::optional<long> DecimalNumber(std::string_view text) {
    // from_chars takes a leading "-" but not "+", so "+" is stripped first. Text that is empty, or
    // is "+" alone, is refused.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
    }
    long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used, so "12a" is refused.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return v;
}

std::optional<std::uint16_t> PortNumber(std::string_view text) {
    auto v = DecimalNumber(text);
    // Ports such as "0" and "70000" are refused.
    if (!v || *v < 1 || *v > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*v);
}

bool DottedIpv4(std::string_view text) {
    return ParseIpv4(text).has_value();
}

LaunchParse Refuse(int field, std::string why) {
    LaunchParse p;
    p.status = LaunchStatus::Refused;
    p.field = field;
    // For example, "field 4 (server port) is missing". The field's contents never appear in the
    // message.
    p.reason = "field " + std::to_string(field) + " (" + FieldNames[field] + ") " + why;
    return p;
}

// Fields 4, 6 and 8 are parsed as numbers instead, and fields 13 and 14 are not stored.
std::string* FieldSlot(LaunchLine& l, int field) {
    switch (field) {
    case 1:
        return &l.accountName;
    case 2:
        return &l.loginKey;
    case 3:
        return &l.serverHost;
    case 5:
        return &l.roomCaption;
    case 7:
        return &l.proxyHost;
    case 9:
        return &l.proxyUser;
    case 10:
        return &l.proxyPassword;
    case 11:
        return &l.optionFlag;
    case 12:
        return &l.hallCaption;
    case 15:
        return &l.extraText;
    default:
        return nullptr;
    }
}

} // namespace

std::string_view TrimLaunchLine(std::string_view line) {
    // Only spaces are trimmed, not tabs. A line of nothing but spaces becomes empty.
    std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    std::size_t last = line.find_last_not_of(' ');
    return line.substr(first, last - first + 1);
}

std::vector<std::pair<std::size_t, std::size_t>> LaunchFieldRanges(std::string_view line) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t start = 0;
    // At most 15 ranges are made, and text after the last "$" forms no range: "a$b$c" gives (0,1)
    // and (2,1), and "c" is dropped.
    while (static_cast<int>(ranges.size()) < LaunchFieldCount) {
        std::size_t end = line.find('$', start);
        if (end == std::string_view::npos) {
            break;
        }
        ranges.emplace_back(start, end - start);
        start = end + 1;
    }
    return ranges;
}

const char* LaunchFieldName(int field) {
    return field >= 1 && field <= LaunchFieldCount ? FieldNames[field] : "";
}

void WipeText(std::string& text) {
    // Writes through volatile so the zeroing is not left out before clear().
    volatile char* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        p[i] = 0;
    }
    text.clear();
}

LaunchParse ParseLaunchLine(std::string_view line) {
    LaunchParse p;
    if (line.empty()) {
        p.status = LaunchStatus::Empty;
        return p;
    }
    LaunchLine& l = p.line;
    l.standalone = line.front() == '@' ? 1 : 0;
    // Any line not ending in "$" is a spectator line.
    l.spectator = line.back() != '$' ? -1 : 0;

    auto ranges = LaunchFieldRanges(line);
    // A spectator line has five fields; the rest of the line is its number.
    if (l.spectator != 0 && ranges.size() > 5) {
        ranges.resize(5);
    }
    l.fieldCount = static_cast<int>(ranges.size());
    std::array<std::string_view, LaunchFieldCount + 1> field{};
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        field[i + 1] = line.substr(ranges[i].first, ranges[i].second);
    }
    // Absent fields are empty views, so the length and ASCII checks pass on them.
    auto present = [&](int n) { return n <= l.fieldCount; };

    if (field[1].size() > AccountNameLimit) {
        return Refuse(1, "is longer than 16 bytes");
    }
    if (field[2].size() > LoginKeyLimit) {
        return Refuse(2, "is longer than 228 bytes");
    }
    for (int n : {1, 2}) {
        if (!SingleByteOnly(field[n])) {
            return Refuse(n, "holds a character outside ASCII");
        }
    }
    if (present(4)) {
        auto port = PortNumber(field[4]);
        if (!port) {
            return Refuse(4, "is not a port number from 1 to 65535");
        }
        l.serverPort = *port;
    } else if (l.standalone == 0) {
        return Refuse(4, "is missing");
    }
    if (present(6)) {
        auto mode = DecimalNumber(field[6]);
        if (!mode || *mode < -32768 || *mode > 32767) {
            return Refuse(6, "is not a number");
        }
        l.connectionMode = static_cast<std::int16_t>(*mode);
    }
    // Without field 6 the mode stays direct. In mode 5 an absent field 8 is empty and is refused
    // as a port.
    if (l.connectionMode == ModeSocks5) {
        if (!DottedIpv4(field[3])) {
            return Refuse(3, "is not a dotted IPv4 address, which the proxy needs");
        }
        auto port = PortNumber(field[8]);
        if (!port) {
            return Refuse(8, "is not a port number from 1 to 65535");
        }
        l.proxyPort = *port;
        for (int n : {9, 10}) {
            if (field[n].size() > ProxyTextLimit || !SingleByteOnly(field[n])) {
                return Refuse(n, "is longer than 255 bytes or holds a character outside ASCII");
            }
        }
    }
    // The copying comes after every check, so a refused line stores no field text.
    for (int n = 1; n <= l.fieldCount; ++n) {
        if (std::string* slot = FieldSlot(l, n)) {
            slot->assign(field[n]);
        }
    }
    if (l.spectator != 0 && l.fieldCount == 5) {
        // after points just past the fifth "$": "a$b$c$d$e$42" reads 42.0.
        std::size_t after = ranges[4].first + ranges[4].second + 1;
        auto number = DecimalNumber(line.substr(after));
        l.spectatorNumber = number ? static_cast<double>(*number) : 0.0; // a bad number reads 0
    }
    p.status = LaunchStatus::Ok;
    return p;
}
