/*
 * A software rasteriser for the asset pictures that draws into float RGBA canvases with
 * non-premultiplied colour. Shapes are signed distance functions, negative inside, and Fill turns
 * them into antialiased coverage that Canvas::Blend composites "over" what is already there, using
 * a shader for each pixel's colour. FillEmbossed and GlowAround build on Fill's sampling to draw
 * bevelled and haloed shapes, while Paste, Composite, Crop, Resample and BinaryAlpha work on whole
 * canvases. Text goes through SDL_ttf: Fonts keeps one open font per point size, and DrawTextAt
 * layers shadow, outline and gradient body from alpha masks.
 */
#include "assets/canvas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <stdexcept>

namespace qvrn::assets {

// h is first wrapped into [0, 1), so 1.21 and 0.21 give the same hue. The integer part i picks one
// of six sectors, and f is the position within it. For example, h = 0.21 gives i = 1 and f = 0.26,
// so case 1 returns (q, v, p).
Rgba Hsv(float h, float s, float v, float a) {
    h = h - std::floor(h);
    float i = std::floor(h * 6);
    float f = h * 6 - i;
    float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (static_cast<int>(i) % 6) {
    case 0:
        return {v, t, p, a};
    case 1:
        return {q, v, p, a};
    case 2:
        return {p, v, t, a};
    case 3:
        return {p, q, v, a};
    case 4:
        return {t, p, v, a};
    default:
        return {v, p, q, a};
    }
}

// Off-canvas pixels and zero coverage are ignored. The output alpha is sa + da·(1−sa). Each
// channel is weighted by the source alpha and by the destination's remaining share, then divided
// by the output alpha to stay non-premultiplied. For example, white at sa = 0.5 over opaque black
// gives oa = 1 and r = 0.5.
void Canvas::Blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    float sa = Clamp01(c.a * coverage);
    if (sa <= 0)
        return;
    Rgba& d = At(x, y);
    float oa = sa + d.a * (1 - sa);
    if (oa <= 0) {
        d = {};
        return;
    }
    float k = d.a * (1 - sa);
    d.r = (c.r * sa + d.r * k) / oa;
    d.g = (c.g * sa + d.g * k) / oa;
    d.b = (c.b * sa + d.b * k) / oa;
    d.a = oa;
}

// Produces bytes row by row, four per pixel in R, G, B, A order. Each channel is clamped, then
// rounded to nearest, so 0.5 becomes lround(127.5) = 128.
std::vector<std::uint8_t> Canvas::ToRgba8() const {
    std::vector<std::uint8_t> out(px.size() * 4);
    for (std::size_t i = 0; i < px.size(); ++i) {
        const Rgba& p = px[i];
        out[i * 4 + 0] = static_cast<std::uint8_t>(std::lround(Clamp01(p.r) * 255));
        out[i * 4 + 1] = static_cast<std::uint8_t>(std::lround(Clamp01(p.g) * 255));
        out[i * 4 + 2] = static_cast<std::uint8_t>(std::lround(Clamp01(p.b) * 255));
        out[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(Clamp01(p.a) * 255));
    }
    return out;
}

// Returns the integer pixel bounds enclosing a float rectangle, widened by one pixel on each side
// for the antialiased fringe. x1 and y1 are exclusive, as the loops in Fill use them.
Box BoxOf(float x0, float y0, float x1, float y1) {
    return {static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
            static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1};
}

// The result can be empty, with x0 ≥ x1; the callers' loops then run zero times.
static Box Clip(const Canvas& c, Box b) {
    return {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, c.w), std::min(b.y1, c.h)};
}

// Samples at pixel centres. Coverage is 0.5 minus the distance: a pixel is fully covered half a
// pixel inside the edge and uncovered half a pixel outside. For example, a distance of 0.2 outside
// gives 0.3. The shader is called only for pixels that have some coverage.
void Fill(Canvas& c, Box box, const Sdf& sdf, const Shader& shader) {
    Box b = Clip(c, box);
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float cov = Clamp01(0.5f - sdf(px, py));
            if (cov > 0)
                c.Blend(x, y, shader(px, py), cov);
        }
    }
}

void Fill(Canvas& c, Box box, const Sdf& sdf, Rgba colour) {
    Fill(c, box, sdf, [colour](float, float) { return colour; });
}

Sdf CircleSdf(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// This is an approximate distance: the normalised radius minus 1, scaled by the smaller radius. It
// is exact for circles and close enough near the edge for antialiasing.
Sdf EllipseSdf(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        float k = std::sqrt(dx * dx + dy * dy);
        return (k - 1) * std::min(rx, ry);
    };
}

// The box is shrunk by the radius, and q is how far the point lies beyond it on each axis.
// Outside, the distance runs to the nearest corner; inside, it is the larger negative q. For
// example, a rectangle 0..100 × 0..40 with radius 10 gives −20 at its centre, 20 pixels from the
// nearest edge.
Sdf RoundRectSdf(float x0, float y0, float x1, float y1, float radius) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    return [=](float x, float y) {
        float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
        return outside + std::min(std::max(qx, qy), 0.f) - radius;
    };
}

// The distance is the minimum over all edges of the point-to-segment distance. The sign comes from
// crossing parity, and the edge test works for either vertex order. The vertex list is held by the
// returned closure.
Sdf PolygonSdf(std::vector<std::pair<float, float>> v) {
    return [v](float x, float y) {
        float d = 1e9f;
        bool inside = false;
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            float ex = v[j].first - v[i].first, ey = v[j].second - v[i].second;
            float wx = x - v[i].first, wy = y - v[i].second;
            float t = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
            d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
            bool c1 = y >= v[i].second, c2 = y<v[j].second, c3 = ex * wy> ey * wx;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
                inside = !inside;
        }
        return inside ? -d : d;
    };
}

// Returns a capsule of halfWidth around the segment. Clamping t to [0, 1] rounds the ends. A
// zero-length segment becomes a circle around (ax, ay).
Sdf SegmentSdf(float ax, float ay, float bx, float by, float halfWidth) {
    return [=](float x, float y) {
        float ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
        float len2 = ex * ex + ey * ey;
        float t = len2 > 0 ? Clamp01((wx * ex + wy * ey) / len2) : 0.f;
        return std::hypot(wx - ex * t, wy - ey * t) - halfWidth;
    };
}

// Returns a band of thickness 2·halfWidth centred on the circle of radius r.
Sdf RingSdf(float cx, float cy, float r, float halfWidth) {
    return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth; };
}

// Builds 2·points vertices that alternate between the outer and inner radius, π/points apart. The
// −π/2 puts the first outer point straight up (y grows downward) when turn is 0.
Sdf StarSdf(float cx, float cy, float outer, float inner, int points, float turn) {
    std::vector<std::pair<float, float>> v;
    for (int i = 0; i < points * 2; ++i) {
        float a = turn + static_cast<float>(M_PI) * i / points - static_cast<float>(M_PI) / 2;
        float r = (i % 2 == 0) ? outer : inner;
        v.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return PolygonSdf(std::move(v));
}

// The height rises from 0 at the edge along the ease-out curve 1−(1−t)², reaching 0.9·bevel at
// depth bevel, and stays flat beyond. Normals come from central differences half a pixel apart.
// Ambient plus diffuse scales the base colour, and the specular term adds equally to R, G and B.
// On the flat interior the normal is (0, 0, 1), so diff = lz = 0.66. The lambdas capture by
// reference, which holds because Fill uses them before returning.
void FillEmbossed(Canvas& c, Box box, const Sdf& sdf, const Shader& base, Emboss e) {
    // 0.45² + 0.6² + 0.66² ≈ 0.998, so the light vector is already close to unit length.
    const float lx = -0.45f, ly = -0.6f, lz = 0.66f; // light from the top left
    auto height = [&](float x, float y) {
        float t = Clamp01(-sdf(x, y) / e.bevel);
        return e.bevel * (1 - (1 - t) * (1 - t)) * 0.9f;
    };
    Fill(c, box, sdf, [&](float x, float y) {
        const float s = 0.5f;
        float gx = (height(x + s, y) - height(x - s, y)) / (2 * s);
        float gy = (height(x, y + s) - height(x, y - s)) / (2 * s);
        float nx = -gx, ny = -gy, nz = 1.f;
        float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= nl, ny /= nl, nz /= nl;
        float diff = std::max(0.f, nx * lx + ny * ly + nz * lz);
        // half vector between light and the viewer (0, 0, 1)
        float hx = lx, hy = ly, hz = lz + 1;
        float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
        float specular = std::pow(std::max(0.f, (nx * hx + ny * hy + nz * hz) / hl), e.shininess);
        Rgba b = base(x, y);
        float k = e.ambient + e.diffuse * diff;
        Rgba out = Scale(b, k);
        float sp = e.highlight * specular;
        out.r = Clamp01(out.r + sp);
        out.g = Clamp01(out.g + sp);
        out.b = Clamp01(out.b + sp);
        return out;
    });
}

// Overwrites the destination pixels, alpha included. Source pixels that land outside the
// destination are skipped.
void Paste(Canvas& dst, const Canvas& src, int x, int y) {
    for (int j = 0; j < src.h; ++j) {
        for (int i = 0; i < src.w; ++i) {
            int dx = x + i, dy = y + j;
            if (dx >= 0 && dy >= 0 && dx < dst.w && dy < dst.h)
                dst.At(dx, dy) = src.At(i, j);
        }
    }
}

// Blends every source pixel at full coverage; Blend drops any that fall off the destination.
void Composite(Canvas& dst, const Canvas& src, int x, int y) {
    for (int j = 0; j < src.h; ++j) {
        for (int i = 0; i < src.w; ++i)
            dst.Blend(x + i, y + j, src.At(i, j));
    }
}

// Pixels with alpha above 0.5 become opaque with their colour kept. All others become fully
// transparent zero pixels. The box is clamped to the canvas.
void BinaryAlpha(Canvas& c, Box box) {
    for (int y = std::max(box.y0, 0); y < std::min(box.y1, c.h); ++y) {
        for (int x = std::max(box.x0, 0); x < std::min(box.x1, c.w); ++x) {
            Rgba& p = c.At(x, y);
            p = p.a > 0.5f ? WithAlpha(p, 1) : Rgba{};
        }
    }
}

// Source positions outside src leave the new canvas's default pixel.
Canvas Crop(const Canvas& src, int x, int y, int w, int h) {
    Canvas out(w, h);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < src.w && sy < src.h)
                out.At(i, j) = src.At(sx, sy);
        }
    }
    return out;
}

// Box-filter downsampling: each output pixel averages the fx×fy source area it covers, weighted by
// overlap. Colour is weighted by alpha, so transparent pixels do not tint the result. For example,
// shrinking 4 to 3 wide gives fx ≈ 1.33, and output pixel 1 takes 0.67 of source pixels 1 and 2
// each. Fully transparent areas leave the default pixel.
Canvas Resample(const Canvas& src, int w, int h) {
    Canvas out(w, h);
    float fx = static_cast<float>(src.w) / w, fy = static_cast<float>(src.h) / h;
    for (int y = 0; y < h; ++y) {
        float sy0 = y * fy, sy1 = (y + 1) * fy;
        for (int x = 0; x < w; ++x) {
            float sx0 = x * fx, sx1 = (x + 1) * fx;
            float r = 0, g = 0, b = 0, a = 0, area = 0;
            for (int sy = static_cast<int>(sy0);
                 sy < std::min(static_cast<int>(std::ceil(sy1)), src.h); ++sy) {
                float wy = std::min(sy1, sy + 1.f) - std::max(sy0, static_cast<float>(sy));
                for (int sx = static_cast<int>(sx0);
                     sx < std::min(static_cast<int>(std::ceil(sx1)), src.w); ++sx) {
                    float wx = std::min(sx1, sx + 1.f) - std::max(sx0, static_cast<float>(sx));
                    float k = wx * wy;
                    const Rgba& p = src.At(sx, sy);
                    r += p.r * p.a * k, g += p.g * p.a * k, b += p.b * p.a * k, a += p.a * k;
                    area += k;
                }
            }
            if (a > 0)
                out.At(x, y) = {r / a, g / a, b / a, a / area};
        }
    }
    return out;
}

// Only pixels outside the shape and within `radius` of it are touched. Strength falls off as
// (1−d/radius)². For example, radius 5 at d = 2.5 gives 0.25 of the colour's alpha.
void GlowAround(Canvas& c, Box box, const Sdf& sdf, Rgba colour, float radius) {
    Box b = Clip(c, box);
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            float d = sdf(x + 0.5f, y + 0.5f);
            if (d <= 0 || d >= radius)
                continue;
            float k = 1 - d / radius;
            c.Blend(x, y, colour, k * k);
        }
    }
}

// SDL_ttf is initialised only if it is not already. On failure the constructor throws with the
// library's error text.
Fonts::Fonts(std::string file) : file_(std::move(file)) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        throw std::runtime_error(TTF_GetError());
}

// Closes every cached font before shutting SDL_ttf down.
Fonts::~Fonts() {
    for (auto& [size, font] : open_)
        TTF_CloseFont(font);
    TTF_Quit();
}

// Opens one font per point size on first request (face index 0 of the file) and reuses it
// afterwards. Throws if the file cannot be opened at that size.
TTF_Font* Fonts::Get(int size) {
    auto it = open_.find(size);
    if (it != open_.end())
        return it->second;
    TTF_Font* font = TTF_OpenFontIndex(file_.c_str(), size, 0);
    if (font == nullptr)
        throw std::runtime_error("cannot open font " + file_ + ": " + TTF_GetError());
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    open_[size] = font;
    return font;
}

namespace {

// Alpha mask of the text, with the font's outline set to `outline`.
struct Mask {
    // Both are zero when rendering or conversion failed; callers check w for that.
    int w = 0, h = 0;
    // Coverage per pixel, 0–1, stored row-major with w·h entries.
    std::vector<float> a;
};

// The shared cached font's outline is reset to 0 after rendering, so later measuring with
// TTF_SizeUTF8 sees the plain width. Converting to RGBA32 puts alpha in byte 3 of every pixel on
// any platform. Rows are read by pitch, because surface rows may be padded.
Mask RenderMask(TTF_Font* font, const std::string& text, int outline, bool bold) {
    TTF_SetFontStyle(font, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    TTF_SetFontOutline(font, outline);
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    TTF_SetFontOutline(font, 0);
    Mask m;
    if (s == nullptr)
        return m;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (conv == nullptr)
        return m;
    m.w = conv->w, m.h = conv->h;
    m.a.resize(static_cast<std::size_t>(m.w) * m.h);
    for (int y = 0; y < m.h; ++y) {
        auto* row = static_cast<std::uint8_t*>(conv->pixels) + y * conv->pitch;
        for (int x = 0; x < m.w; ++x)
            m.a[y * m.w + x] = row[x * 4 + 3] / 255.f;
    }
    SDL_FreeSurface(conv);
    return m;
}

// Draws from left edge x, vertically centred on cy by the mask height. Returns the body width, or
// 0 for empty text or a failed render. The layers are the shadow offset by (1, 2), then the
// outline, then the body with its gradient.
int DrawTextAt(Canvas& c, Fonts& fonts, const std::string& text, float x, float cy,
               const TextStyle& st) {
    if (text.empty())
        return 0;
    TTF_Font* font = fonts.Get(st.size);
    Mask body = RenderMask(font, text, 0, st.bold);
    if (body.w == 0)
        return 0;
    int ox = static_cast<int>(std::lround(x));
    int oy = static_cast<int>(std::lround(cy - body.h / 2.f));
    if (st.shadow.a > 0) {
        Mask sh = st.outlineWidth > 0 ? RenderMask(font, text, st.outlineWidth, st.bold) : body;
        // An outlined render is larger by outlineWidth on every side. Shifting by that amount
        // lines it up with the plain body.
        int off = st.outlineWidth > 0 ? st.outlineWidth : 0;
        for (int j = 0; j < sh.h; ++j)
            for (int i = 0; i < sh.w; ++i)
                c.Blend(ox + i - off + 1, oy + j - off + 2, st.shadow, sh.a[j * sh.w + i]);
    }
    if (st.outlineWidth > 0 && st.outline.a > 0) {
        Mask ol = RenderMask(font, text, st.outlineWidth, st.bold);
        for (int j = 0; j < ol.h; ++j)
            for (int i = 0; i < ol.w; ++i)
                c.Blend(ox + i - st.outlineWidth, oy + j - st.outlineWidth, st.outline,
                        ol.a[j * ol.w + i]);
    }
    // the glyphs' vertical extent sets the gradient
    int top = body.h, bottom = 0;
    // The gradient spans only the inked rows, those with alpha above 0.05, so st.top lands on the
    // glyph tops rather than the line's empty margin. span is at least 1, which avoids dividing by
    // zero for one-row or inkless text.
    for (int j = 0; j < body.h; ++j)
        for (int i = 0; i < body.w; ++i)
            if (body.a[j * body.w + i] > 0.05f)
                top = std::min(top, j), bottom = std::max(bottom, j);
    float span = std::max(1, bottom - top);
    for (int j = 0; j < body.h; ++j) {
        Rgba colour = Mix(st.top, st.bottom, Clamp01((j - top) / span));
        for (int i = 0; i < body.w; ++i)
            c.Blend(ox + i, oy + j, colour, body.a[j * body.w + i]);
    }
    return body.w;
}

} // namespace

// Measures with the same size and bold setting used for drawing, then shifts left by half the
// width. For example, width 80 at cx 512 starts drawing at x = 472.
int DrawTextCentred(Canvas& c, Fonts& fonts, const std::string& utf8, float cx, float cy,
                    const TextStyle& style) {
    TTF_Font* font = fonts.Get(style.size);
    TTF_SetFontStyle(font, style.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    int w = 0, h = 0;
    TTF_SizeUTF8(font, utf8.c_str(), &w, &h);
    return DrawTextAt(c, fonts, utf8, cx - w / 2.f, cy, style);
}

int DrawTextLeft(Canvas& c, Fonts& fonts, const std::string& utf8, float x, float cy,
                 const TextStyle& style) {
    return DrawTextAt(c, fonts, utf8, x, cy, style);
}

} // namespace qvrn::assets
