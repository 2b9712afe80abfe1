// The players' nickname, cash and level texts in the avatar area, drawn with
// the scene font from the captions of Nid, Cash and Level.
#pragma once

#include <string>

#include "scene/scene_state.h"

inline constexpr std::uint32_t HudTextColour = 0xFFFFFF80;

// What a caption of the HUD becomes: the nickname cut after it grows wider
// than 8 columns, and its display width.
struct CutName {
    std::string text; // GBK, with ".." when the width is 8 or more
    int width = 0;
};

CutName CutNickname(const std::string& gbk);
// The cash text: 8 characters or more become their first 8 and "..".
std::string CutCash(const std::string& gbk, int& length);

void DrawHudText(SceneContext& ctx);
