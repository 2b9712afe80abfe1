/*
 * Tests for the chat text routines. They cover wrapping lines to the chat log width, padding and
 * the single-byte check on GBK text (made with Gbk), and banned-word filtering. They also cover
 * whisper lines that swap the own name for the word for "you", a ticker of two boxes, voice phrase
 * paths and a case-exact file check. Each test stands alone and shares no state, apart from a
 * temporary folder that the last test makes and removes.
 */
#include "link/chat_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/text.h"

namespace {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// The digit at each place follows the place's index, so consecutive ranges join into one unbroken
// run. For example, Ascii(1, 45) is 45 characters starting at '1', and Ascii(46, 88) continues
// with '6'.
std::string Ascii(int from, int to) { // characters from..to of "0123456789" repeated
    std::string s;
    for (int i = from; i <= to; ++i) {
        s += static_cast<char>('0' + i % 10);
    }
    return s;
}

// The worked cases: 100 ASCII characters give lines of 45, then a blank plus 43, then a blank plus
// 12. Exactly 44 stay on one line. Thirty two-byte characters give 23 and then a blank plus 7.
// Text after an embedded NUL is dropped, and empty text adds no line.
TEST(ChatText, WrapsAtTheWidthAndContinuesWithABlank) {
    const std::string han = Gbk(u8"汉");
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {Ascii(1, 100), {Ascii(1, 45), " " + Ascii(46, 88), " " + Ascii(89, 100)}},
        {Ascii(1, 44), {Ascii(1, 44)}},
        {Repeat(han, 30), {Repeat(han, 23), " " + Repeat(han, 7)}},
        {std::string("ab\0cd", 5), {"ab"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // The list starts with a line of its own, so the test also shows that wrapped lines are
        // appended after existing entries, not written over them. That entry is erased before the
        // comparison.
        std::vector<std::string> list = {"earlier"};
        AddWrappedLines(list, c.text, ChatLogWidth);
        list.erase(list.begin());
        EXPECT_EQ(list, c.lines);
    }
}

TEST(ChatText, SmallRoutines) {
    EXPECT_EQ(PadLeft("7", 3), "  7");
    EXPECT_EQ(PadLeft("1234", 3), "1234");
    EXPECT_TRUE(IsSingleByteChar("a"));
    EXPECT_FALSE(IsSingleByteChar(Gbk(u8"汉")));
    EXPECT_EQ(FirstChars(Gbk(u8"汉字") + "abc", 3), Gbk(u8"汉字") + "a");
}

TEST(ChatText, BannedWordsGoLongestFirst) {
    const auto& words = BannedWords();
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            // A later word never contains an earlier one: it would be cut first.
            EXPECT_EQ(words[i].find(words[j]), std::string::npos) << i << " " << j;
        }
    }
    // The three-character phrase goes as a whole before its two-character tail could match. The
    // lower-case word goes too, leaving its preceding blank.
    EXPECT_EQ(FilterChatWords("a" + Gbk(u8"他妈的") + "b" + Gbk(u8"妈的") + "c fuck"), "abc ");
    EXPECT_EQ(FilterChatWords("FUCK"), "FUCK"); // exact comparison
}

TEST(ChatText, WhispersAndTheOwnName) {
    const std::array<std::string, 2> nicks = {"me", "Bob"};
    const std::string you = Gbk(u8"你");
    const std::string says = Gbk(u8"说道： ");
    const std::string to = Gbk(u8"对");
    struct Case {
        std::string text;
        int sender;
        std::optional<int> target;
        std::string line;
    } cases[] = {
        {"hi", 1, 0, "Bob" + to + you + says + "hi"},        // the opponent whispers to me
        {"hi", 0, 1, you + to + "Bob" + says + "hi"},        // my whisper to him
        {"Bob" + says + "me?", 1, {}, "Bob" + says + "me?"}, // his line keeps my name
        {"me" + says + "me!", 0, {}, you + says + you + "!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComposeChatLine(c.text, c.sender, c.target, nicks), c.line);
    }
    EXPECT_EQ(ComposeChatLine("x", 0, {}, {"", "Bob"}), "x"); // an empty own name replaces nothing
}

TEST(ChatText, TickerFillsThenShifts) {
    using Box = std::vector<std::string>;
    Ticker sysmsg;
    PutTickerLine(sysmsg, "one");
    EXPECT_EQ(sysmsg, (Ticker{Box{"one"}, Box{}}));
    PutTickerLine(sysmsg, "two");
    EXPECT_EQ(sysmsg, (Ticker{Box{"one"}, Box{"two"}}));
    PutTickerLine(sysmsg, "three");
    // When both boxes are full, a new line pushes the first box's line out and moves the second
    // box's line into the first.
    EXPECT_EQ(sysmsg, (Ticker{Box{"two"}, Box{"three"}}));
}

TEST(ChatText, VoicePhraseNamesStayInTheSoundFolder) {
    // A name is built only from parts without "..", backslashes or slashes; any such part gives no
    // path at all.
    EXPECT_EQ(VoicePhrasePath("27", "10", 1, 3, 4), "\\sound\\v271013a4.wav");
    EXPECT_EQ(VoicePhrasePath("..", "10", 1, 3, 4), std::nullopt);
    EXPECT_EQ(VoicePhrasePath("27", "1\\x", 1, 3, 4), std::nullopt);
    EXPECT_EQ(VoicePhrasePath("27", "1/x", 1, 3, 4), std::nullopt);
}

TEST(ChatText, FileExistsWantsARegularFileOfThatName) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps concurrent test runs from sharing or removing each
    // other's files.
    fs::path dir = fs::temp_directory_path() / ("qvrn-chat-test-" + std::to_string(getpid()));
    fs::create_directories(dir / "folder.qk");
    std::ofstream(dir / "info.qk") << "x";
    EXPECT_TRUE(FileExists((dir / "info.qk").string(), "info.qk"));
    // The name must match in letter case. A folder of that name, or a missing file, also gives
    // false.
    EXPECT_FALSE(FileExists((dir / "info.qk").string(), "INFO.qk"));
    EXPECT_FALSE(FileExists((dir / "folder.qk").string(), "folder.qk"));
    EXPECT_FALSE(FileExists((dir / "none.qk").string(), "none.qk"));
    fs::remove_all(dir);
}

} // namespace
