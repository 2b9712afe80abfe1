/*
 * Tests conversion between UTF-8 and GBK, and the splitting of GBK text into characters.
 * ConvertUtf8ToGbk and ConvertGbkToUtf8 return a TextConversion whose exact flag is false when any
 * input had to be replaced. Utf8ToGbk and GbkToUtf8 return the converted text alone. The splitter
 * treats each byte of 0x80 or above as the lead of a two-byte character.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

// Copies the bytes of a UTF-8 literal into a std::string, which is the type the conversion
// functions take.
std::string Utf8(std::u8string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

TEST(Text, SystemTextsRoundTripThroughGbk) {
    const std::u8string_view texts[] = {
        u8"发送消息太快，请稍后再发!",
        u8" Quorvane已经运行！",
        u8"警告",
        u8"不存在！请到网站下载",
        u8" 图片文件丢失，",
        u8"请点击【继续】按钮继续游戏或按F5开始！",
        u8"总分： - 100金币",
        u8"第三十九级",
    };
    for (auto text : texts) {
        SCOPED_TRACE(Utf8(text));
        TextConversion gbk = ConvertUtf8ToGbk(Utf8(text));
        EXPECT_TRUE(gbk.exact);
        EXPECT_EQ(gbk.text, Gbk(text));
        // Every non-ASCII character became one two-byte GBK character.
        for (auto ch : SplitGbkChars(gbk.text)) {
            // A high first byte marks a two-byte character; any other first byte is a single ASCII
            // byte.
            EXPECT_EQ(ch.size(), static_cast<unsigned char>(ch[0]) >= 0x80 ? 2u : 1u);
        }
        TextConversion back = ConvertGbkToUtf8(gbk.text);
        EXPECT_TRUE(back.exact);
        EXPECT_EQ(back.text, Utf8(text));
    }
    // Pins the exact GBK bytes produced for one text.
    EXPECT_EQ(Gbk(u8"警告"), "\xBE\xAF\xB8\xE6");
}

TEST(Text, UnconvertibleInputIsReplacedAndReported) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // Going to UTF-8, each bad lead byte together with the byte after it becomes one U+FFFD, three
    // UTF-8 bytes, and the valid bytes that follow still convert.
    const Case toUtf8[] = {
        {"A\xB0", "A" + fffd}, // lone lead byte at the end
        {"\x81\x30"
         "B",
         fffd + "B"}, // lead byte with a trail GBK lacks
        {"\xFF\x41\xBE\xAF", fffd + Utf8(u8"警")},
    };
    for (const auto& c : toUtf8) {
        TextConversion result = ConvertGbkToUtf8(c.input);
        EXPECT_FALSE(result.exact) << c.input;
        EXPECT_EQ(result.text, c.expected);
    }
    // Going to GBK, each character GBK lacks and each invalid UTF-8 byte becomes "?"; the two-byte
    // cut-off tail therefore gives two.
    const Case toGbk[] = {
        {Utf8(u8"a😀b"), "a?b"},                    // no such character in GBK
        {"x\xFF\xFEy", "x??y"},                    // invalid UTF-8, one "?" a byte
        {Utf8(u8"警") + "\xE8\xAD", "\xBE\xAF??"}, // sequence cut off at the end
    };
    for (const auto& c : toGbk) {
        TextConversion result = ConvertUtf8ToGbk(c.input);
        EXPECT_FALSE(result.exact) << c.input;
        EXPECT_EQ(result.text, c.expected);
    }
}

TEST(Text, ConversionKeepsLongTextsAndNulBytes) {
    std::string gbk;
    for (int i = 0; i < 2000; ++i) {
        gbk += Gbk(u8"发送");
    }
    gbk += std::string("\0z", 2);
    TextConversion utf8 = ConvertGbkToUtf8(gbk);
    EXPECT_TRUE(utf8.exact);
    // 2000 copies of two characters at three UTF-8 bytes each give 12000 bytes, plus the NUL and
    // the "z" kept as they are, for 12002.
    EXPECT_EQ(utf8.text.size(), 2000u * 6 + 2);
    EXPECT_EQ(Utf8ToGbk(utf8.text), gbk);
    EXPECT_EQ(GbkToUtf8(""), "");
}

TEST(Text, SplitterTakesTwoBytesFromEveryHighByte) {
    // Seven bytes: "A", a two-byte character, a pair whose trail byte is a backslash, "b", and a
    // lone lead byte at the end.
    std::string text = "A" + Gbk(u8"警") + "\x95\x5C" + "b\xB0";
    auto chars = SplitGbkChars(text);
    ASSERT_EQ(chars.size(), 5u);
    EXPECT_EQ(chars[0], "A");
    EXPECT_EQ(chars[1], Gbk(u8"警"));
    EXPECT_EQ(chars[2], "\x95\x5C"); // trail byte is a backslash
    EXPECT_EQ(chars[3], "b");
    EXPECT_EQ(chars[4], "\xB0"); // lone lead byte at the end
    // Byte 1 is the lead of the second character, so its size is 2; the final lone lead byte
    // counts as 1.
    EXPECT_EQ(GbkCharSize(text, 1), 2u);
    EXPECT_EQ(GbkCharSize(text, text.size() - 1), 1u);
    EXPECT_TRUE(IsSingleByteAt(text, 0));
    // Byte 3 is a high lead byte, so it does not stand alone.
    EXPECT_FALSE(IsSingleByteAt(text, 3));
    EXPECT_TRUE(SplitGbkChars("").empty());
}

} // namespace
