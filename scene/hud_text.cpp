/*
 * Cuts the nickname and cash captions of both players to fit the avatar area. It then queues six
 * text commands, nickname, cash and level for each side, at fixed rectangles scaled by the layout.
 * GBK text is split into characters, and a two-byte character counts as two columns. DrawHudText
 * also stores each name's full width and each cash caption's character count in the scene state.
 */
#include "scene/hud_text.h"

#include "platform/text.h"

CutName CutNickname(const std::string& gbk) {
    CutName out;
    int taken = 0;
    std::size_t cutBytes = 0;
    for (std::string_view ch : SplitGbkChars(gbk)) {
        const int w = ch.size() == 2 ? 2 : 1;
        out.width += w;
        // The test uses the columns taken before the character, so the kept prefix can run to 9 or
        // 10 columns. Eight one-byte characters followed by a two-byte one keep all nine
        // characters, 10 columns in total.
        if (taken <= 8) {
            taken += w;
            cutBytes += ch.size();
        }
    }
    // Kept: a name of exactly 8 columns gets ".." though nothing was cut.
    out.text = out.width >= 8 ? gbk.substr(0, cutBytes) + ".." : gbk;
    return out;
}

std::string CutCash(const std::string& gbk, int& length) {
    const std::vector<std::string_view> chars = SplitGbkChars(gbk);
    // length reports characters, not columns. A 10-character caption returns its first 8 plus
    // "..", with length 10.
    length = static_cast<int>(chars.size());
    if (length < 8)
        return gbk;
    std::string out;
    for (int i = 0; i < 8; ++i)
        out += chars[i];
    return out + "..";
}

namespace {

struct HudRect {
    int left, top, right, bottom;
    bool centred;
};

// Own nickname, cash, level, then the opponent's.
constexpr HudRect HudRects[6] = {
    {414, 87, 484, 104, false}, {414, 107, 484, 129, false}, {414, 127, 484, 146, true},
    {540, 86, 608, 104, false}, {540, 107, 608, 125, false}, {540, 128, 608, 146, true},
};

void DrawHud(SceneContext& ctx, int index, const std::string& text) {
    // An empty caption queues no command.
    if (text.empty())
        return;
    const SceneLayout& l = ctx.scene.layout;
    const HudRect& r = HudRects[index];
    TextCommand c;
    c.text = text;
    // Rectangles are in base coordinates, scaled per axis and rounded with RoundHalfEven; a left
    // edge of 414 at scale 1.5 becomes 621.
    c.left = RoundHalfEven(static_cast<float>(r.left) * l.layoutScaleX);
    c.top = RoundHalfEven(static_cast<float>(r.top) * l.layoutScaleY);
    c.right = RoundHalfEven(static_cast<float>(r.right) * l.layoutScaleX);
    c.bottom = RoundHalfEven(static_cast<float>(r.bottom) * l.layoutScaleY);
    c.colour = HudTextColour;
    c.centred = r.centred;
    ctx.drawer.DrawText(c);
}

} // namespace

void DrawHudText(SceneContext& ctx) {
    const ScreenFields& s = ctx.engine.screen;
    SceneState& scene = ctx.scene;
    const CutName name0 = CutNickname(s.nidCaption[0]);
    const CutName name1 = CutNickname(s.nidCaption[1]);
    scene.nameWidth0 = static_cast<std::int16_t>(name0.width);
    scene.nameWidth1 = static_cast<std::int16_t>(name1.width);
    int length0 = 0;
    int length1 = 0;
    const std::string cash0 = CutCash(s.cashCaption[0], length0);
    const std::string cash1 = CutCash(s.cashCaption[1], length1);
    scene.cashLength0 = static_cast<std::int16_t>(length0);
    scene.cashLength1 = static_cast<std::int16_t>(length1);
    DrawHud(ctx, 0, name0.text);
    DrawHud(ctx, 1, cash0);
    DrawHud(ctx, 2, s.levelCaption[0]);
    DrawHud(ctx, 3, name1.text);
    DrawHud(ctx, 4, cash1);
    DrawHud(ctx, 5, s.levelCaption[1]);
}
