// The drawings of the default asset set.
#pragma once

#include <map>
#include <string>

#include "assets/canvas.h"

namespace qvrn::assets {

using PictureSet = std::map<int, Canvas>;
using DesignSet = std::map<std::string, Canvas>;

// Base colour of gem colour 1 to 4 (0: the diamond's white).
Rgba GemColour(int colour);

// 38x38 sprites, also used by the pattern icons and help pictures.
Canvas GemSprite(int colour);
Canvas CrashSprite(int colour, int frame);
Canvas DiamondSprite(int frame);

void DrawGemSheets(Fonts& fonts, PictureSet& out);     // pictures 1 to 5
void DrawScenePictures(Fonts& fonts, PictureSet& out); // 6, 24, 73, 97, 229, 270-275
void DrawPanelPictures(Fonts& fonts, PictureSet& out); // 7, 8-23, 197-223, 225, 261-269
void DrawGifPictures(Fonts& fonts, PictureSet& out);   // the built-in GIF pictures
void DrawDesignPictures(Fonts& fonts, DesignSet& out); // the forms' own pictures

// A glossy button face with a label, used by the panel and the dialogs.
struct ButtonLook {
    Rgba top, bottom, border, text;
    int textSize = 12;
    float radius = 5.f;
    bool glow = false;
};
Canvas ButtonFace(Fonts& fonts, int w, int h, const std::string& label, const ButtonLook& look);

} // namespace qvrn::assets
