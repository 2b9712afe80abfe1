/*
 * Clips rectangles and provides a canvas for tests that turns each drawing call into one readable
 * line in ops. Tests then search those lines with Matching. Its sizes are fixed rather than
 * measured, and text width counts bytes, not characters.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"

// Width and height are clamped at zero, so rectangles that do not overlap give an empty result
// whose position may lie outside both: {0,0,10,10} and {20,0,5,5} give {20,0,0,5}.
UiRect Intersect(const UiRect& a, const UiRect& b) {
    int x0 = std::max(a.x, b.x);
    int y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w);
    int y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

namespace {
std::string RectText(const UiRect& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d %dx%d", r.x, r.y, r.w, r.h);
    return buf;
}
} // namespace

void RecordingCanvas::SetClip(const UiRect& clip) {
    ops.push_back("clip " + RectText(clip));
}

void RecordingCanvas::FillRect(const UiRect& r, UiColour c) {
    char buf[48];
    std::snprintf(buf, sizeof buf, " #%02x%02x%02x", c.r, c.g, c.b);
    ops.push_back("fill " + RectText(r) + buf);
}

void RecordingCanvas::DrawPicture(const UiPicture& picture, const UiRect& src, const UiRect& dst) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%dx%d", picture->w, picture->h);
    ops.push_back(std::string("picture ") + buf + " " + RectText(src) + " -> " + RectText(dst));
}

void RecordingCanvas::DrawText(std::string_view gbk, const UiRect& box, const UiFont&, UiColour,
                               UiTextAlign, bool wrap) {
    // The text is logged as UTF-8, so tests search it with UTF-8 needles. Font, colour and
    // alignment are not recorded.
    ops.push_back("text " + RectText(box) + (wrap ? " wrap " : " ") + GbkToUtf8(gbk));
}

int RecordingCanvas::TextWidth(std::string_view gbk, const UiFont&) {
    // A two-byte GBK character counts as 12 pixels: "ab" followed by one two-byte character is 4
    // bytes, so 24 pixels.
    return static_cast<int>(gbk.size()) * 6;
}

int RecordingCanvas::LineHeight(const UiFont&) {
    return 12;
}

std::vector<std::string> RecordingCanvas::Matching(std::string_view needle) const {
    std::vector<std::string> out;
    for (const auto& op : ops) {
        if (op.find(needle) != std::string::npos) {
            out.push_back(op);
        }
    }
    return out;
}
