/*
 * Turns GBK chat text into display lines. The text is split into characters with SplitGbkChars,
 * and lengths and prefixes are counted in those characters; when wrapping, a two-byte character
 * takes two columns. Incoming chat passes through FilterChatWords, which strips each word of
 * BannedWords in turn through ReplaceAll. It then passes through ComposeChatLine, which adds the
 * whisper prefix and swaps the own nickname for "你". PutTickerLine keeps the two-line ticker, and
 * VoicePhrasePath builds a sound file name only from alphanumeric parts.
 */
#include "link/chat_text.h"

#include "platform/files.h"
#include "platform/text.h"

// A line is cut when the column count reaches width. The first line also takes the character at
// the cut; later lines stop before it. With width 4 and ten single-byte characters, the list gets
// characters 1 to 5, then a blank and 6 to 8, then a blank and 9 and 10. An empty text adds
// nothing.
void AddWrappedLines(std::vector<std::string>& list, std::string_view text, int width) {
    std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    std::vector<std::string_view> chars = SplitGbkChars(text);
    std::size_t n = chars.size();
    auto join = [&](std::size_t from, std::size_t to) { // characters from..to, 1-based
        std::string s;
        for (std::size_t k = from; k <= to; ++k) {
            s += chars[k - 1];
        }
        return s;
    };
    int cols = 0;
    std::size_t start = 1;
    for (std::size_t i = 1; i <= n; ++i) {
        if (i == n || cols >= width) {
            if (start == 1) {
                list.push_back(join(1, i));
                start = i + 1;
            } else if (i == n) {
                list.push_back(std::string(1, ' ').append(join(start, n)));
            } else {
                list.push_back(std::string(1, ' ').append(join(start, i - 1)));
                start = i;
            }
            cols = 0;
        }
        // This is counted after any cut, so the character at a cut also counts toward the next
        // line.
        cols += IsSingleByteChar(chars[i - 1]) ? 1 : 2;
    }
}

bool IsSingleByteChar(std::string_view text) {
    return IsSingleByteAt(text, 0);
}

// The length is in characters, not columns, so a two-byte character counts as one; a text of n
// characters or more comes back unpadded.
std::string PadLeft(std::string_view text, std::size_t n) {
    std::size_t length = SplitGbkChars(text).size();
    return std::string(length < n ? n - length : 0, ' ') + std::string(text);
}

const std::array<std::string, 15>& BannedWords() {
    static const std::array<std::string, 15> words = {
        Gbk(u8"他妈的"), Gbk(u8"妈的"), Gbk(u8"操你妈"), Gbk(u8"傻逼"),   Gbk(u8"王八蛋"),
        Gbk(u8"混蛋"),   Gbk(u8"白痴"), Gbk(u8"笨蛋"),   Gbk(u8"去死吧"), Gbk(u8"去死"),
        Gbk(u8"滚蛋"),   Gbk(u8"贱人"), Gbk(u8"狗屎"),   "fuck",          "shit",
    };
    return words;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return text;
    }
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = text.find(from, pos);
        if (hit == std::string::npos) {
            break;
        }
        out.append(text, pos, hit - pos);
        out += to;
        // Matches do not overlap and the inserted text is not searched again: replacing "aa" in
        // "aaa" leaves the replacement followed by one "a".
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string FilterChatWords(std::string text) {
    for (const std::string& word : BannedWords()) {
        // Each word is removed once over the whole text, in list order.
        text = ReplaceAll(std::move(text), word, "");
    }
    return text;
}

bool FileExists(const std::string& path, std::string_view bareName) {
    std::size_t slash = path.find_last_of('/');
    // Only '/' separates folders here; a path without one is compared whole against the bare name.
    std::string_view name = slash == std::string::npos ? std::string_view(path)
                                                       : std::string_view(path).substr(slash + 1);
    return name == bareName && IsRegularFile(path);
}

std::string FirstChars(std::string_view text, std::size_t n) {
    std::string s;
    std::size_t count = 0;
    for (std::string_view c : SplitGbkChars(text)) {
        if (count++ == n) {
            break;
        }
        s += c;
    }
    return s;
}

std::string ComposeChatLine(std::string_view text, int sender, std::optional<int> target,
                            const std::array<std::string, 2>& nicknames) {
    const std::string you = Gbk(u8"你");
    std::string line(text);
    // The own nickname is replaced across the whole line, message text included. Sender and target
    // index nicknames, so both must be 0 or 1.
    if (target) {
        line = nicknames[sender] + Gbk(u8"对") + nicknames[*target] + Gbk(u8"说道： ") + line;
        if (sender == 0) {
            line = ReplaceAll(std::move(line), nicknames[0], you);
        }
        if (*target == 0) {
            line = ReplaceAll(std::move(line), nicknames[0], you);
        }
    } else if (sender == 0) {
        line = ReplaceAll(std::move(line), nicknames[0], you);
    }
    return line;
}

void PutTickerLine(Ticker& sysmsg, std::string line) {
    auto empty = [](const std::vector<std::string>& box) { return box.empty() || box[0].empty(); };
    // A box holding a single empty string counts as empty.
    if (empty(sysmsg[1])) {
        (empty(sysmsg[0]) ? sysmsg[0] : sysmsg[1]) = {std::move(line)};
    } else {
        sysmsg[0] = std::move(sysmsg[1]);
        sysmsg[1] = {std::move(line)};
    }
}

std::optional<std::string> VoicePhrasePath(std::string_view voiceBase, std::string_view voiceSet,
                                           int sex, int voiceSex, int phrase) {
    // The name comes from the server: no separator, dot or other byte may
    // steer it out of the sound folder.
    for (std::string_view part : {voiceBase, voiceSet}) {
        for (unsigned char c : part) {
            bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            if (!alnum) {
                return std::nullopt;
            }
        }
    }
    // For example, base "m", set "2", sex 1, voice sex 0 and phrase 5 give "\sound\vm210a5.wav".
    return "\\sound\\v" + std::string(voiceBase) + std::string(voiceSet) + std::to_string(sex) +
           std::to_string(voiceSex) + "a" + std::to_string(phrase) + ".wav";
}
