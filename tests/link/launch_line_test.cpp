/*
 * Tests ParseLaunchLine on dollar-separated launch lines, plus TrimLaunchLine and the byte layout
 * of BuildLogin. The Cases table runs as a parameterised suite covering accepted, empty and
 * refused lines. A refusal must report the failing field index and a reason that names the field
 * through LaunchFieldName. That reason must not repeat any field text longer than three
 * characters, located through LaunchFieldRanges.
 */
#include "link/launch_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Refusal rows fill only name, line, status and refusedField; the expected values for accepted
// lines default to empty or zero.
struct LineCase {
    const char* name;
    std::string line;
    LaunchStatus status;
    int refusedField; // for a refusal
    // Expected fields when accepted.
    std::string account = {};
    std::string host = {};
    std::uint16_t port = 0;
    std::int16_t mode = 0;
    std::int16_t standalone = 0;
    std::int16_t spectator = 0;
    double spectatorNumber = 0;
};

// At 229 characters the key is refused as field 2.
const std::string LongKey(229, 'k');

// A leading '@' marks a stand-alone account, and "@acc" alone yields spectator -1 with empty host
// and port. A sixth field of 1234 makes a spectator with that number, while "12x4" makes one with
// number 0. Mode 5 refuses a named host, an empty proxy port or a 256-character password. Ports 1
// to 65535 pass, and 0, 65536, non-digits or no port are refused as field 4.
const LineCase Cases[] = {
    {"StandAlone", "@acc$k$127.0.0.1$4000$room$0$", LaunchStatus::Ok, 0, "@acc", "127.0.0.1", 4000,
     0, 1, 0, 0},
    {"StandAloneAlone", "@acc", LaunchStatus::Ok, 0, "", "", 0, 0, 1, -1, 0},
    {"SixFields", "abc$key$10.0.0.2$5000$room$0$", LaunchStatus::Ok, 0, "abc", "10.0.0.2", 5000, 0,
     0, 0, 0},
    {"Spectator", "abc$key$10.0.0.2$5000$room$1234", LaunchStatus::Ok, 0, "abc", "10.0.0.2", 5000,
     0, 0, -1, 1234},
    {"SpectatorBadNumber", "abc$key$h$5000$room$12x4", LaunchStatus::Ok, 0, "abc", "h", 5000, 0, 0,
     -1, 0},
    {"Socks5", "abc$key$10.0.0.2$5000$room$5$10.0.0.9$1080$user$pass$", LaunchStatus::Ok, 0, "abc",
     "10.0.0.2", 5000, 5, 0, 0, 0},
    {"OtherMode", "abc$key$h$5000$room$3$", LaunchStatus::Ok, 0, "abc", "h", 5000, 3, 0, 0, 0},
    {"Port40000", "abc$key$h$40000$room$0$", LaunchStatus::Ok, 0, "abc", "h", 40000, 0, 0, 0, 0},
    {"Port65535", "abc$key$h$65535$room$0$", LaunchStatus::Ok, 0, "abc", "h", 65535, 0, 0, 0, 0},
    {"Empty", "", LaunchStatus::Empty, 0, "", "", 0, 0, 0, 0, 0},
    {"BadPort", "abc$key$h$50x0$room$0$", LaunchStatus::Refused, 4},
    {"PortZero", "abc$key$h$0$room$0$", LaunchStatus::Refused, 4},
    {"Port65536", "abc$key$h$65536$room$0$", LaunchStatus::Refused, 4},
    {"NoPort", "abc$key$h$", LaunchStatus::Refused, 4},
    {"BadMode", "abc$key$h$5000$room$x$", LaunchStatus::Refused, 6},
    {"LongAccount", "abcdefghijklmnopq$key$h$5000$room$0$", LaunchStatus::Refused, 1},
    {"LongKey", "abc$" + LongKey + "$h$5000$room$0$", LaunchStatus::Refused, 2},
    {"NonAsciiKey", "abc$k\xC4\xAA$h$5000$room$0$", LaunchStatus::Refused, 2},
    {"NonAsciiAccount", "\xC4\xAA$k$h$5000$room$0$", LaunchStatus::Refused, 1},
    {"Socks5NamedHost", "abc$key$gamehost$5000$room$5$10.0.0.9$1080$u$p$", LaunchStatus::Refused,
     3},
    {"Socks5BadProxyPort", "abc$key$1.2.3.4$5000$room$5$10.0.0.9$$u$p$", LaunchStatus::Refused, 8},
    {"Socks5LongPassword",
     "abc$key$1.2.3.4$5000$room$5$10.0.0.9$1080$u$" + std::string(256, 'p') + "$",
     LaunchStatus::Refused, 10},
};

class LaunchLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(LaunchLineTable, Parses) {
    const LineCase& c = GetParam();
    LaunchParse p = ParseLaunchLine(c.line);
    ASSERT_EQ(p.status, c.status) << p.reason;
    if (c.status == LaunchStatus::Refused) {
        EXPECT_EQ(p.field, c.refusedField) << p.reason;
        // The reason must contain the refused field's name, so a refusal message always says which
        // field failed.
        EXPECT_NE(p.reason.find(LaunchFieldName(c.refusedField)), std::string::npos);
        // The message never repeats the field.
        for (auto [at, size] : LaunchFieldRanges(c.line)) {
            std::string text = c.line.substr(at, size);
            if (text.size() > 3) {
                EXPECT_EQ(p.reason.find(text), std::string::npos) << p.reason;
            }
        }
        return;
    }
    if (c.status == LaunchStatus::Empty) {
        return;
    }
    EXPECT_EQ(p.line.accountName, c.account);
    EXPECT_EQ(p.line.serverHost, c.host);
    EXPECT_EQ(p.line.serverPort, c.port);
    EXPECT_EQ(p.line.connectionMode, c.mode);
    EXPECT_EQ(p.line.standalone, c.standalone);
    EXPECT_EQ(p.line.spectator, c.spectator);
    EXPECT_EQ(p.line.spectatorNumber, c.spectatorNumber);
}

// Each instance is named after its row's name, so a failure names the row.
INSTANTIATE_TEST_SUITE_P(Lines, LaunchLineTable, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchLine, FieldsInPlaceAndAbsentOnesKeepTheirStart) {
    // Fifteen fields are parsed into their places. The room caption's non-ASCII bytes are
    // accepted, unlike the account and key rows refused in the table.
    LaunchParse p = ParseLaunchLine("a$k$1.2.3.4$1$\xB7\xBF\xBC\xE4$5$9.9.9.9$1080$u$pw$f$Hall$x$y$"
                                    "extra$");
    ASSERT_EQ(p.status, LaunchStatus::Ok) << p.reason;
    const LaunchLine& l = p.line;
    EXPECT_EQ(l.fieldCount, 15);
    EXPECT_EQ(l.loginKey, "k");
    EXPECT_EQ(l.roomCaption, "\xB7\xBF\xBC\xE4");
    EXPECT_EQ(l.proxyHost, "9.9.9.9");
    EXPECT_EQ(l.proxyPort, 1080);
    EXPECT_EQ(l.proxyUser, "u");
    EXPECT_EQ(l.proxyPassword, "pw");
    EXPECT_EQ(l.optionFlag, "f");
    EXPECT_EQ(l.hallCaption, "Hall");
    EXPECT_EQ(l.extraText, "extra");
    // The sixth field here is 5, read as a mode, so spectator stays 0.
    EXPECT_EQ(l.spectator, 0);

    // A six-field line leaves the proxy fields at their empty and zero defaults.
    LaunchParse six = ParseLaunchLine("a$k$h$1$r$0$");
    EXPECT_EQ(six.line.fieldCount, 6);
    EXPECT_TRUE(six.line.proxyHost.empty());
    EXPECT_EQ(six.line.proxyPort, 0);
}

// Only spaces are trimmed, from both ends; a leading tab stays.
TEST(LaunchLine, TrimRemovesOnlyBlanks) {
    EXPECT_EQ(TrimLaunchLine("  a$b$ "), "a$b$");
    EXPECT_EQ(TrimLaunchLine("   "), "");
    EXPECT_EQ(TrimLaunchLine("\ta$"), "\ta$");
}

// The account starts at byte 16 and the key at byte 32, and every other byte except byte 3 is
// zero.
TEST(LaunchLine, LoginFrameForAbc) {
    WireFrame f = BuildLogin("abc", "k7");
    WireFrame expected;
    expected[3] = 18;
    expected[16] = 97;
    expected[17] = 98;
    expected[18] = 99;
    expected[32] = 'k';
    expected[33] = '7';
    EXPECT_EQ(f.bytes, expected.bytes);

    // Cut to the fields, never into the echo bytes.
    WireFrame full = BuildLogin(std::string(40, 'a'), std::string(300, 'k'));
    EXPECT_EQ(full[31], 'a');
    EXPECT_EQ(full[32], 'k');
    EXPECT_EQ(full[259], 'k');
    EXPECT_EQ(full[260], 0);
}

} // namespace
