/*
 * Tests the INI file reader and writer against files written to a fresh temporary folder for each
 * test. Put writes or removes the file, and Contents reads back its exact bytes, so every case can
 * check both the value returned and the file left behind. The cases cover lookups that ignore
 * letter case, trimming and quotes, GBK two-byte characters whose trail byte looks like a bracket,
 * text that would break the line structure, a byte order mark, deletion, and writes that fail.
 * They also show that each classIniFile reads the file afresh.
 */
#include "services/ini_file.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

class IniFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name plus a random number keeps the folders of tests and of repeated runs
        // apart.
        dir = fs::temp_directory_path() /
              ("qvrn-ini-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        // The file name is given with a backslash and DiskPath turns it into a path under the
        // folder.
        ini.INIFileName = DiskPath(ProgramFolder{dir.string()}, "\\set.ini");
    }
    void TearDown() override { fs::remove_all(dir); }

    void Put(const std::optional<std::string>& bytes) {
        // The old file is always deleted first, so nullopt leaves no file at all.
        DeleteFile(ini.INIFileName);
        if (bytes) {
            ASSERT_TRUE(WriteFileAtomic(ini.INIFileName, *bytes).ok);
        }
    }
    std::optional<std::string> Contents() const {
        FileContents read = ReadWholeFile(ini.INIFileName);
        // Any read status other than Ok counts as no file, which lets "missing file" cases compare
        // against nullopt.
        return read.status == ReadStatus::Ok ? std::optional(read.bytes) : std::nullopt;
    }

    fs::path dir;
    classIniFile ini;
};

TEST_F(IniFile, ReadsAsTheProfileReaderDoes) {
    const std::string gbkName = Gbk(u8"玩家一号");
    const std::string longValue(1500, 'v');
    std::string longGbk;
    for (int i = 0; i < 750; ++i) {
        longGbk += Gbk(u8"字");
    }
    struct Case {
        const char* what;
        std::optional<std::string> file;
        std::string section, key, expected;
    } cases[] = {
        {"missing file", std::nullopt, "sezhi:6", "count( 1 )", ""},
        {"missing section", "[other]\r\ncount( 1 )=57\r\n", "sezhi:6", "count( 1 )", ""},
        {"missing key", "[sezhi:6]\r\ncount( 2 )=208\r\n", "sezhi:6", "count( 1 )", ""},
        {"plain", "[sezhi:6]\r\ncount( 1 )=57\r\n", "sezhi:6", "count( 1 )", "57"},
        {"letter case", "[SeZhi:6]\r\nCOUNT( 3 )=30\r\n", "sezhi:6", "count( 3 )", "30"},
        {"blanks and tabs", "[s]\r\n  k \t=\t 7 8 \t\r\n", "s", "k", "7 8"},
        {"quoted blanks", "[s]\r\nk=\"  v w  \"\r\n", "s", "k", "v w"},
        {"single quotes", "[s]\r\nk=' v '\r\n", "s", "k", "v"},
        {"one quote kept", "[s]\r\nk=\"v\r\n", "s", "k", "\"v"},
        {"equals in value", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
        {"first duplicate", "[s]\nk=1\nk=2\n[s]\nk=3\n", "s", "k", "1"},
        {"second section of name", "[s]\nj=1\n[s]\nk=3\n", "s", "k", ""},
        {"key before sections", "k=1\n[s]\n", "s", "k", ""},
        {"LF line ends", "[a]\nx=1\n[b]\nx=2", "b", "x", "2"},
        {"empty value", "[s]\r\nk=   \r\n", "s", "k", ""},
        {"NUL removed", std::string("[s]\nk=a\0b\n", 10), "s", "k", "ab"},
        {"GBK value", "[name:100]\r\ncount( 1 )=" + gbkName + "\r\n", "name:100", "count( 1 )",
         gbkName},
        {"GBK section", "[" + gbkName + "]\r\nk=1\r\n", gbkName, "k", "1"},
        // 0xB05D ends in "]", 0xB041 and 0xB061 differ only in a trail byte.
        {"trail byte ]", "[\xB0\x5D]\r\nk=1\r\n", "\xB0\x5D", "k", "1"},
        {"trail bytes not folded", "[\xB0\x41]\r\nk=1\r\n", "\xB0\x61", "k", ""},
        {"long value cut", "[s]\r\nk=" + longValue + "\r\n", "s", "k", longValue.substr(0, 1023)},
        {"long GBK cut whole", "[s]\r\nk=" + longGbk + "\r\n", "s", "k", longGbk.substr(0, 1022)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(c.file);
        // Any case where the value is not found expects an empty string, never an error.
        EXPECT_EQ(ini.GetIniKey(c.section, c.key), c.expected);
        EXPECT_EQ(Contents(), c.file); // reading creates and changes nothing
    }
}

TEST_F(IniFile, WritesCreateWhatIsMissingAndReplaceInPlace) {
    struct Case {
        const char* what;
        std::optional<std::string> before;
        std::string section, key, value, after;
    } cases[] = {
        {"new file", std::nullopt, "sezhi:6", "count( 1 )", "57", "[sezhi:6]\r\ncount( 1 )=57\r\n"},
        {"empty file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"replace, keeping the stored key", "[a]\r\nX=1\r\ny=2\r\n[b]\r\nx=3\r\n", "A", "x", "9",
         "[a]\r\nX=9\r\ny=2\r\n[b]\r\nx=3\r\n"},
        {"new key after the last line of its section", "[a]\r\nx=1\r\n\r\n[b]\r\n", "a", "z", "5",
         "[a]\r\nx=1\r\nz=5\r\n\r\n[b]\r\n"},
        {"new key in an empty last section", "[a]", "a", "k", "v", "[a]\r\nk=v\r\n"},
        {"new section, LF file without a last line end", "[a]\nx=1", "b", "k", "v",
         "[a]\nx=1\n[b]\nk=v\n"},
        {"other lines kept", "; note\r\n[a]\r\njunk\r\nx=1\r\n", "a", "x", "2",
         "; note\r\n[a]\r\njunk\r\nx=2\r\n"},
        {"empty value", "[a]\r\nx=1\r\n", "a", "x", "", "[a]\r\nx=\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(c.before);
        // The lookup after each write checks that the value written can be read back the same way.
        ASSERT_TRUE(ini.WriteIniKey(c.section, c.key, c.value).ok);
        EXPECT_EQ(Contents(), c.after);
        EXPECT_EQ(ini.GetIniKey(c.section, c.key), c.value);
    }
}

// CR, LF and NUL in a value become blanks. A "]" in a section name and an "=" in a key become "_",
// and so does a "[" at the start of a key. A line break in a section name becomes a blank. A new
// key goes into its existing section, and a new section is added at the end.
TEST_F(IniFile, TextThatWouldBreakTheFileIsNeutralised) {
    Put("[result]\r\nbefore=1\r\n");
    ASSERT_TRUE(
        ini.WriteIniKey("result", "line", std::string_view("one\r\n[other]\r\nx=2\0", 18)).ok);
    ASSERT_TRUE(ini.WriteIniKey("res]ult", "a=b", "3").ok);
    ASSERT_TRUE(ini.WriteIniKey("result", "[k", "4").ok);
    ASSERT_TRUE(ini.WriteIniKey("r\ns", "k\r", "5").ok);
    EXPECT_EQ(Contents(), "[result]\r\nbefore=1\r\n"
                          "line=one  [other]  x=2 \r\n"
                          "_k=4\r\n"
                          "[res_ult]\r\na_b=3\r\n"
                          "[r s]\r\nk=5\r\n");
    EXPECT_EQ(ini.GetIniKey("result", "line"), "one  [other]  x=2");
    // The "[other]" inside the value is not a section, so nothing can be found there.
    EXPECT_EQ(ini.GetIniKey("other", "x"), "");
    EXPECT_EQ(ini.GetIniKey("result", "before"), "1");
    // Lookups neutralise the same way, so odd names still find their values.
    EXPECT_EQ(ini.GetIniKey("res]ult", "a=b"), "3");
    EXPECT_EQ(ini.GetIniKey("result", "[k"), "4");
    EXPECT_EQ(ini.GetIniKey("r\ns", "k\r"), "5");
}

TEST_F(IniFile, LeadBytesNeverHideALineBreak) {
    // every byte that can lead a two-byte character, and the two that cannot,
    // each before the break in turn
    for (char breaker : {'\r', '\n', '\0'}) {
        // Each of the three breakers is tried in turn, and it replaces the byte after every
        // possible lead byte.
        const std::string b(1, breaker);
        std::string text;
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            text += std::string(1, static_cast<char>(lead)) + b + "[e]";
        }
        Put("[a]\r\nk=1\r\n");
        ASSERT_TRUE(ini.WriteIniKey("s" + text, "k" + text, text).ok);
        std::string file = *Contents();
        // The file must keep exactly four lines: the two of [a] and one each for the new section
        // and key, so no breaker got through as a line end.
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 4) << int(breaker);
        std::string expected = text;
        // Read back, every breaker has become a blank.
        std::replace(expected.begin(), expected.end(), breaker, ' ');
        EXPECT_EQ(ini.GetIniKey("s" + text, "k" + text), expected) << int(breaker);
        // The earlier section still reads back, so it was not damaged by the write.
        EXPECT_EQ(ini.GetIniKey("a", "k"), "1");
    }
    // a real two-byte character with "]" or "[" as its trail byte stays whole
    const std::string gbk = std::string("\x81]") + "\x81[";
    Put(std::nullopt);
    ASSERT_TRUE(ini.WriteIniKey(gbk, gbk, gbk).ok);
    EXPECT_EQ(Contents(), "[" + gbk + "]\r\n" + gbk + "=" + gbk + "\r\n");
    EXPECT_EQ(ini.GetIniKey(gbk, gbk), gbk);
    // a section ending in a lone lead byte would swallow its "]"
    ASSERT_TRUE(ini.WriteIniKey("end\x81", "k", "1").ok);
    ASSERT_TRUE(ini.WriteIniKey("end\x81", "k", "2").ok);
    EXPECT_EQ(ini.GetIniKey("end\x81", "k"), "2");
    // The section is stored as "[end_]". It begins after the 19 bytes of the earlier section and
    // key ("[" + 4 + "]\r\n" is 8, then 4 + "=" + 4 + "\r\n" is 11), which is 4 × 3 + 7. The
    // second write replaced k in place.
    EXPECT_EQ(Contents()->find("[end_]\r\nk=2\r\n"), gbk.size() * 3 + 7);
}

TEST_F(IniFile, ByteOrderMarkIsSkippedAndKept) {
    const std::string bom = "\xEF\xBB\xBF";
    Put(bom + "[sezhi:6]\r\ncount( 1 )=7\r\n");
    EXPECT_EQ(ini.GetIniKey("sezhi:6", "count( 1 )"), "7");
    ASSERT_TRUE(ini.WriteIniKey("sezhi:6", "count( 1 )", "8").ok);
    ASSERT_TRUE(ini.WriteIniKey("sezhi:6", "count( 2 )", "9").ok);
    EXPECT_EQ(Contents(), bom + "[sezhi:6]\r\ncount( 1 )=8\r\ncount( 2 )=9\r\n");
    ASSERT_TRUE(ini.DelIniSec("sezhi:6").ok);
    // Deleting the only section leaves the byte order mark alone in the file.
    EXPECT_EQ(Contents(), bom);
    // only at the very start
    Put("[a]\r\nk=" + bom + "v\r\n");
    // The byte order mark is part of the value here, since it only counts at the start of the
    // file.
    EXPECT_EQ(ini.GetIniKey("a", "k"), bom + "v");
}

TEST_F(IniFile, DeletesKeysAndSections) {
    Put("[a]\r\nx=1\r\ny=2\r\n[B]\r\nx=3\r\n[c]\r\nz=4\r\n");
    // Key and section names match whatever their letter case, as "X" and "b" show.
    ASSERT_TRUE(ini.DelIniKey("a", "X").ok);
    EXPECT_EQ(Contents(), "[a]\r\ny=2\r\n[B]\r\nx=3\r\n[c]\r\nz=4\r\n");
    ASSERT_TRUE(ini.DelIniSec("b").ok);
    EXPECT_EQ(Contents(), "[a]\r\ny=2\r\n[c]\r\nz=4\r\n");
    // Deleting a key or section that is absent still reports success and changes nothing.
    ASSERT_TRUE(ini.DelIniKey("a", "none").ok);
    ASSERT_TRUE(ini.DelIniSec("none").ok);
    EXPECT_EQ(Contents(), "[a]\r\ny=2\r\n[c]\r\nz=4\r\n");
    Put(std::nullopt);
    // With no file, both deletes report success and create no file.
    EXPECT_TRUE(ini.DelIniKey("a", "y").ok);
    EXPECT_TRUE(ini.DelIniSec("a").ok);
    EXPECT_EQ(Contents(), std::nullopt);
}

// Each write by one object must be seen at once by the other, so neither keeps the file's contents
// between calls.
TEST_F(IniFile, InstancesShareNothingButTheFile) {
    classIniFile other;
    other.INIFileName = ini.INIFileName;
    for (int n = 1; n <= 100; ++n) {
        std::string key = "count( " + std::to_string(n) + " )";
        ASSERT_TRUE(ini.WriteIniKey("name:100", key, "id" + std::to_string(n)).ok);
        ASSERT_EQ(other.GetIniKey("name:100", key), "id" + std::to_string(n));
    }
    ASSERT_TRUE(other.WriteIniKey("name:100", "count( 57 )", "again").ok);
    EXPECT_EQ(ini.GetIniKey("name:100", "count( 57 )"), "again");
    EXPECT_EQ(ini.GetIniKey("name:100", "count( 100 )"), "id100");
}

TEST_F(IniFile, FailedWritesAreReportedAndLoseNothing) {
    // A folder stands at the file's path, so the write has to fail and give an error text while
    // the folder stays.
    fs::create_directories(ini.INIFileName); // a folder where the file should be
    FileStatus status = ini.WriteIniKey("s", "k", "v");
    EXPECT_FALSE(status.ok);
    EXPECT_FALSE(status.error.empty());
    EXPECT_TRUE(IsFolder(ini.INIFileName));
    EXPECT_EQ(ini.GetIniKey("s", "k"), "");

    // An object with no file name refuses writes and reads back empty.
    classIniFile unnamed;
    EXPECT_FALSE(unnamed.WriteIniKey("s", "k", "v").ok);
    EXPECT_EQ(unnamed.GetIniKey("s", "k"), "");

    ini.INIFileName = (dir / "none" / "set.ini").string();
    EXPECT_FALSE(ini.WriteIniKey("s", "k", "v").ok);
    // A write into a missing folder fails without creating the folder.
    EXPECT_FALSE(IsFolder((dir / "none").string()));
}

} // namespace
