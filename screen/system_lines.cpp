/*
 * Writes lines to the two-line ticker (sysmsg) and to the chat log (text1). The ticker fills the
 * upper line, then the lower one, then scrolls: the lower line moves up and the new line takes its
 * place. System lines go whole to both. Chat lines are cut to 45 characters for the ticker,
 * wrapped in the log, and scrolled to the newest.
 */
#include <algorithm>

#include "platform/text.h"
#include "screen/play_screen.h"

namespace {
std::string FirstItem(const UiListBox& list) {
    return list.ListCount() > 0 ? list.Item(0) : std::string();
}

void SetLine(UiListBox& list, const std::string& gbk) {
    list.Clear();
    list.AddItem(gbk);
}

void TickerLine(PlayScreen& s, const std::string& gbk) {
    UiListBox& upper = *s.main.sysmsg[0];
    UiListBox& lower = *s.main.sysmsg[1];
    if (lower.ListCount() == 0) {
        if (upper.ListCount() == 0) {
            SetLine(upper, gbk);
        } else {
            SetLine(lower, gbk);
        }
        return;
    }
    SetLine(upper, FirstItem(lower));
    SetLine(lower, gbk);
}

// Cuts GBK text into lines of at most `columns` bytes, never inside a character.
std::vector<std::string> WrapColumns(const std::string& gbk, std::size_t columns) {
    std::vector<std::string> lines;
    std::string line;
    for (std::string_view ch : SplitGbkChars(gbk)) {
        // Example with 44 columns and 30 two-byte characters: 22 characters fill 44 bytes, and the
        // 23rd would make 46. The lines therefore hold 44 and 16 bytes. Empty text gives one empty
        // line.
        if (line.size() + ch.size() > columns) {
            lines.push_back(line);
            line.clear();
        }
        line += ch;
    }
    if (!line.empty() || lines.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::string FirstChars(const std::string& gbk, std::size_t count) {
    std::string out;
    std::size_t n = 0;
    for (std::string_view ch : SplitGbkChars(gbk)) {
        // This counts characters, not bytes.
        if (n++ == count) {
            break;
        }
        out += ch;
    }
    return out;
}
} // namespace

void SetTickerLines(PlayScreen& s, const std::string& upper, const std::string& lower) {
    SetLine(*s.main.sysmsg[0], upper);
    SetLine(*s.main.sysmsg[1], lower);
}

void ShowSystemLine(PlayScreen& s, const std::string& gbk) {
    TickerLine(s, gbk);
    s.talk.Touch();
    s.talk.text1->AddItem(gbk);
}

void ShowChatLine(PlayScreen& s, const std::string& gbk) {
    TickerLine(s, FirstChars(gbk, 45));
    s.talk.Touch();
    UiListBox& log = *s.talk.text1;
    for (auto& line : WrapColumns(gbk, 44)) {
        log.AddItem(line);
    }
    log.SetTopIndex(log.ListCount() - 1);
}
