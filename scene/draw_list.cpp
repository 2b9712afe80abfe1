/*
 * Builds sprite commands with destinations rounded half to even and passes them to a Drawer; the
 * recording drawer's filters return commands of one type in recorded order.
 */
#include "scene/draw_list.h"

#include <cmath>

std::vector<SpriteCommand> RecordingDrawer::Sprites() const {
    std::vector<SpriteCommand> out;
    for (const DrawCommand& c : commands)
        if (const auto* s = std::get_if<SpriteCommand>(&c))
            out.push_back(*s);
    return out;
}

std::vector<TextCommand> RecordingDrawer::Texts() const {
    std::vector<TextCommand> out;
    for (const DrawCommand& c : commands)
        if (const auto* t = std::get_if<TextCommand>(&c))
            out.push_back(*t);
    return out;
}

// Ties go to the even neighbour: 2.5 has floor 2, diff 0.5 and 2 is even, so 2; 3.5 gives 4. fmod
// of a negative odd floor is -1, not 0, so -2.5 gives -2.
int RoundHalfEven(double v) {
    const double lower = std::floor(v);
    const double diff = v - lower;
    double r = lower;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0))
        r = lower + 1.0;
    return static_cast<int>(r);
}

void DrawSpriteAt(Drawer& d, int texture, int srcX, int srcY, int width, int height, double x,
                  double y, float scaleX, float scaleY) {
    SpriteCommand c;
    c.texture = texture;
    c.srcX = srcX;
    c.srcY = srcY;
    c.width = width;
    c.height = height;
    c.dstX = RoundHalfEven(x);
    c.dstY = RoundHalfEven(y);
    c.scaleX = scaleX;
    c.scaleY = scaleY;
    d.DrawSprite(c);
}

void DrawDesignSprite(Drawer& d, int texture, int srcX, int srcY, int width, int height, int x,
                      int y, float scaleX, float scaleY) {
    // The design point is scaled in float and then rounded; e.g. x 275 at scale 0.5 gives 137.5,
    // which rounds to 138.
    DrawSpriteAt(d, texture, srcX, srcY, width, height, static_cast<float>(x) * scaleX,
                 static_cast<float>(y) * scaleY, scaleX, scaleY);
}

void DrawBackgroundPiece(Drawer& d, int x, int y, int w, int h, float scaleX, float scaleY) {
    // The background texture is laid out like the screen, so the source rectangle also serves as
    // the design position.
    DrawDesignSprite(d, TexBackground, x, y, w, h, x, y, scaleX, scaleY);
}
