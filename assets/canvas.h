// A small software painter for the asset generator: straight-alpha float
// pixels, shapes given by signed distance functions (antialiased from the
// distance), an embossed-surface shader, text through SDL_ttf.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct _TTF_Font;

namespace qvrn::assets {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

inline Rgba Col(int r, int g, int b, float a = 1.f) {
    return {r / 255.f, g / 255.f, b / 255.f, a};
}
inline Rgba Mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}
inline Rgba Scale(Rgba c, float k) {
    return {std::clamp(c.r * k, 0.f, 1.f), std::clamp(c.g * k, 0.f, 1.f),
            std::clamp(c.b * k, 0.f, 1.f), c.a};
}
inline Rgba WithAlpha(Rgba c, float a) {
    return {c.r, c.g, c.b, a};
}
Rgba Hsv(float h, float s, float v, float a = 1.f);

inline float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
inline float Smooth(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

struct Canvas {
    int w = 0, h = 0;
    std::vector<Rgba> px;

    Canvas() = default;
    Canvas(int width, int height, Rgba fill = {}) : w(width), h(height), px(width * height, fill) {}
    Rgba& At(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
    const Rgba& At(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
    // source-over with the colour's alpha times the coverage
    void Blend(int x, int y, Rgba c, float coverage = 1.f);
    std::vector<std::uint8_t> ToRgba8() const;
};

using Sdf = std::function<float(float, float)>;
using Shader = std::function<Rgba(float, float)>;

struct Box {
    int x0, y0, x1, y1; // x1, y1 exclusive
};

// Fills the pixels of box (clipped) whose centres lie inside sdf < 0, with
// antialiased edges.
void Fill(Canvas& c, Box box, const Sdf& sdf, const Shader& shader);
void Fill(Canvas& c, Box box, const Sdf& sdf, Rgba colour);

// Distance functions (negative inside).
Sdf CircleSdf(float cx, float cy, float r);
Sdf EllipseSdf(float cx, float cy, float rx, float ry);
Sdf RoundRectSdf(float x0, float y0, float x1, float y1, float radius);
Sdf PolygonSdf(std::vector<std::pair<float, float>> points);
Sdf SegmentSdf(float ax, float ay, float bx, float by, float halfWidth);
Sdf RingSdf(float cx, float cy, float r, float halfWidth);
Sdf StarSdf(float cx, float cy, float outer, float inner, int points, float turn);
inline Sdf Inset(Sdf s, float by) {
    return [s, by](float x, float y) { return s(x, y) + by; };
}
inline Sdf Outline(Sdf s, float halfWidth) {
    return [s, halfWidth](float x, float y) { return std::fabs(s(x, y)) - halfWidth; };
}

struct Emboss {
    float bevel = 5.f;       // width of the rounded edge
    float highlight = 0.55f; // specular strength
    float shininess = 24.f;
    float ambient = 0.55f;
    float diffuse = 0.65f;
};

// A raised surface: base colour from the shader, lit from the top left over
// a height field that rises across the bevel from the shape's edge.
void FillEmbossed(Canvas& c, Box box, const Sdf& sdf, const Shader& base, Emboss e = {});

Box BoxOf(float x0, float y0, float x1, float y1);

void Paste(Canvas& dst, const Canvas& src, int x, int y);     // copy
void Composite(Canvas& dst, const Canvas& src, int x, int y); // source-over
Canvas Crop(const Canvas& src, int x, int y, int w, int h);
Canvas Resample(const Canvas& src, int w, int h); // area filter
void GlowAround(Canvas& c, Box box, const Sdf& sdf, Rgba colour, float radius);
// Makes each pixel of the box fully opaque (alpha above one half) or fully
// clear, for pixels the client draws again and again with nothing restored
// under them: only then does drawing twice leave what drawing once leaves.
void BinaryAlpha(Canvas& c, Box box);

// Text in the packaged CJK font.
class Fonts {
public:
    explicit Fonts(std::string file);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    _TTF_Font* Get(int size);
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::map<int, _TTF_Font*> open_;
};

struct TextStyle {
    int size = 14;
    Rgba top = Col(255, 255, 255);
    Rgba bottom = Col(255, 255, 255);
    Rgba outline = Col(0, 0, 0, 0);
    int outlineWidth = 0;
    Rgba shadow = Col(0, 0, 0, 0);
    bool bold = false;
};

// Draws utf8 text centred on (cx, cy); returns its width.
int DrawTextCentred(Canvas& c, Fonts& fonts, const std::string& utf8, float cx, float cy,
                    const TextStyle& style);
int DrawTextLeft(Canvas& c, Fonts& fonts, const std::string& utf8, float x, float cy,
                 const TextStyle& style);

// Deterministic pseudo-random numbers.
struct Rng {
    std::uint32_t state;
    explicit Rng(std::uint32_t seed) : state(seed * 2654435761u + 1) {}
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Unit() { return (Next() >> 8) / 16777216.f; }
    float Range(float a, float b) { return a + (b - a) * Unit(); }
};

} // namespace qvrn::assets
