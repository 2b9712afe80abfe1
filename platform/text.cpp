#include "platform/text.h"

#include <cerrno>
#include <iconv.h>

namespace {

constexpr std::string_view Utf8Replacement = "\xEF\xBF\xBD";

// Length of the UTF-8 sequence that starts at `pos`, or 1 when it is not a
// well-formed sequence.
std::size_t Utf8SequenceSize(std::string_view text, std::size_t pos) {
    auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t size = lead >= 0xF0 && lead <= 0xF4   ? 4
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                                                      : 1;
    if (size == 1 || pos + size > text.size()) {
        return 1;
    }
    for (std::size_t i = 1; i < size; ++i) {
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return size;
}

// Runs iconv over the whole input; at a character it cannot convert, asks
// `skip` how many bytes to pass over and writes `replacement` instead.
template <typename Skip>
TextConversion Convert(const char* to, const char* from, std::string_view input,
                       std::string_view replacement, Skip skip) {
    TextConversion result;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter at all: every byte is unconvertible.
        result.exact = input.empty();
        for (std::size_t i = 0; i < input.size(); ++i) {
            result.text += replacement;
        }
        return result;
    }
    std::size_t pos = 0;
    char buffer[1024];
    while (pos < input.size()) {
        char* in = const_cast<char*>(input.data() + pos);
        std::size_t inLeft = input.size() - pos;
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        int error = errno;
        result.text.append(buffer, static_cast<std::size_t>(out - buffer));
        pos = input.size() - inLeft;
        if (rc != static_cast<std::size_t>(-1) || error == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL (cut off at the end): replace one character.
        result.exact = false;
        result.text += replacement;
        pos += skip(input, pos);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return result;
}

} // namespace

// Code page 936 as Windows has it (0x80 alone is the euro sign there).
TextConversion ConvertGbkToUtf8(std::string_view gbk) {
    return Convert("UTF-8", "CP936", gbk, Utf8Replacement, GbkCharSize);
}

TextConversion ConvertUtf8ToGbk(std::string_view utf8) {
    return Convert("CP936", "UTF-8", utf8, "?", Utf8SequenceSize);
}

std::string GbkToUtf8(std::string_view gbk) {
    return ConvertGbkToUtf8(gbk).text;
}

std::string Utf8ToGbk(std::string_view utf8) {
    return ConvertUtf8ToGbk(utf8).text;
}

std::string Gbk(std::u8string_view literal) {
    return Utf8ToGbk(
        std::string_view(reinterpret_cast<const char*>(literal.data()), literal.size()));
}

std::size_t GbkCharSize(std::string_view gbk, std::size_t pos) {
    return static_cast<unsigned char>(gbk[pos]) >= 0x80 && pos + 1 < gbk.size() ? 2 : 1;
}

std::size_t ValidGbkCharSize(std::string_view gbk, std::size_t pos) {
    auto lead = static_cast<unsigned char>(gbk[pos]);
    if (lead < 0x81 || lead > 0xFE || pos + 1 >= gbk.size()) {
        return 1;
    }
    auto trail = static_cast<unsigned char>(gbk[pos + 1]);
    return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

std::vector<std::string_view> SplitGbkChars(std::string_view gbk) {
    std::vector<std::string_view> chars;
    for (std::size_t pos = 0; pos < gbk.size();) {
        std::size_t size = GbkCharSize(gbk, pos);
        chars.push_back(gbk.substr(pos, size));
        pos += size;
    }
    return chars;
}
