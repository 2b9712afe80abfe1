#include "scene/draw_list.h"

#include <cmath>

std::vector<SpriteCommand> RecordingDrawer::Sprites() const {
    std::vector<SpriteCommand> out;
    for (const DrawCommand& c : commands)
        if (const auto* s = std::get_if<SpriteCommand>(&c))
            out.push_back(*s);
    return out;
}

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
