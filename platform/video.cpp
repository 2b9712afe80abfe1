/*
 * Implements Video with an SDL renderer, either over a window or over an off-screen canvas
 * surface. Surfaces are render-target textures that Compose stacks by z, and then by creation or
 * z-change order, onto the output. Textures keep their source Image, so ResetVideo can rebuild
 * every texture and target after SDL reports lost render targets. Text goes through SDL_ttf and a
 * bounded cache keyed by font, colour and string. Drawing calls set dirty_ and window exposure
 * sets exposed_. Present composes and shows only when one of them is set. current_ remembers the
 * bound target so that Bind switches targets and clips only on change.
 */
#include "platform/video.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "platform/font.h"

// Rounds to nearest, with halves going down, and clamps negatives to 0. For example, 3 × 1.5 gives
// ceil(4.0) = 4, and 1 × 2.5 gives ceil(2.0) = 2.
int ScaledExtent(int size, float scale) {
    const double e = std::ceil(static_cast<double>(size) * static_cast<double>(scale) - 0.5);
    return e > 0 ? static_cast<int>(e) : 0;
}

void KeyOutColour(Image& image, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Only fully opaque pixels of exactly this colour become transparent. The i + 3 bound ignores
    // trailing bytes that don't make a whole pixel.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        std::uint8_t* p = image.rgba.data() + i;
        if (p[0] == r && p[1] == g && p[2] == b && p[3] == 255)
            p[3] = 0;
    }
}

namespace {

struct Texture {
    // A copy of the pixels is kept so that ResetVideo can upload the texture again.
    Image image;
    SDL_Texture* tex = nullptr;
    // True when every pixel has alpha 255. DrawSprite then copies without blending.
    bool opaque = true;
};

struct Surface {
    int w = 0;
    int h = 0;
    int x = 0;
    int y = 0;
    int z = 0;
    // Breaks ties within a z. It takes a new value on creation and on each z change, so the
    // surface moved last sits above others at the same z.
    int order = 0;
    bool visible = true;
    // Clip in surface pixels. ApplyClip intersects it with the surface bounds, so a clip reaching
    // past the edge is cut.
    std::optional<VideoRect> clip;
    SDL_Texture* tex = nullptr;
};

struct TextKey {
    unsigned font;
    // Holds only RGB, because alpha is applied per draw with the texture alpha mod.
    std::uint32_t colour;
    bool antialiased;
    std::string text;
    bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const {
        // Combines the string hash with the other fields by xor. Equal keys always hash the same,
        // and collisions only lengthen a bucket.
        return std::hash<std::string>()(k.text) ^ (k.font * 2654435761u) ^ (k.colour << 1) ^
               (k.antialiased ? 0x9e3779b9u : 0u);
    }
};

struct TextTexture {
    SDL_Texture* tex = nullptr;
    int w = 0;
    int h = 0;
};

// Text textures kept at most; the cache is emptied when it grows past this.
constexpr std::size_t TextCacheLimit = 512;

SDL_Rect ToSdl(const VideoRect& r) {
    return SDL_Rect{r.x, r.y, r.w, r.h};
}

// ARGB8888 pixels of an RGBA picture.
std::vector<std::uint32_t> ArgbPixels(const Image& image, bool& opaque) {
    // The caller must give rgba exactly w*h*4 bytes, which CreateTexture checks. opaque turns
    // false at the first pixel with alpha below 255.
    std::vector<std::uint32_t> px(static_cast<std::size_t>(image.w) * image.h);
    opaque = true;
    for (std::size_t i = 0; i < px.size(); ++i) {
        const std::uint8_t* p = image.rgba.data() + i * 4;
        px[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                (std::uint32_t{p[1]} << 8) | p[2];
        if (p[3] != 255)
            opaque = false;
    }
    return px;
}

// Inverse of ArgbPixels: each ARGB word is split back into R, G, B, A bytes.
Image FromArgb(const std::vector<std::uint32_t>& px, int w, int h) {
    Image image;
    image.w = w;
    image.h = h;
    image.rgba.resize(px.size() * 4);
    for (std::size_t i = 0; i < px.size(); ++i) {
        std::uint8_t* p = image.rgba.data() + i * 4;
        p[0] = static_cast<std::uint8_t>(px[i] >> 16);
        p[1] = static_cast<std::uint8_t>(px[i] >> 8);
        p[2] = static_cast<std::uint8_t>(px[i]);
        p[3] = static_cast<std::uint8_t>(px[i] >> 24);
    }
    return image;
}

class SdlVideo final : public Video {
public:
    SdlVideo(SDL_Window* window, SDL_Surface* canvas, SDL_Renderer* renderer, int w, int h)
        : window_(window), canvas_(canvas), r_(renderer), w_(w), h_(h) {
        // A headless device has no window events and so no watch. The watch is removed in the
        // destructor before the object goes.
        if (window_ != nullptr)
            SDL_AddEventWatch(&SdlVideo::Watch, this);
    }

    ~SdlVideo() override {
        if (window_ != nullptr)
            SDL_DelEventWatch(&SdlVideo::Watch, this);
        // Every texture is freed before the renderer is destroyed, and the renderer before the
        // canvas and window it draws into.
        DropTextCache();
        for (auto& [id, t] : textures_)
            if (t.tex != nullptr)
                SDL_DestroyTexture(t.tex);
        for (auto& [id, s] : surfaces_)
            if (s.tex != nullptr)
                SDL_DestroyTexture(s.tex);
        SDL_DestroyRenderer(r_);
        if (canvas_ != nullptr)
            SDL_FreeSurface(canvas_);
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
    }

    int Width() const override { return w_; }
    int Height() const override { return h_; }

    SurfaceId CreateSurface(int w, int h, int z) override {
        Surface s;
        // A size below 1 becomes 1. The target starts transparent because NewTarget clears it.
        s.w = std::max(w, 1);
        s.h = std::max(h, 1);
        s.z = z;
        s.order = ++nextOrder_;
        s.tex = NewTarget(s.w, s.h);
        if (s.tex == nullptr)
            return 0;
        // Surfaces and textures draw ids from one counter, so a surface id never equals a texture
        // id, and 0 is never issued.
        const SurfaceId id = ++nextId_;
        surfaces_[id] = s;
        dirty_ = true;
        return id;
    }

    void DestroySurface(SurfaceId id) override {
        auto it = surfaces_.find(id);
        if (it == surfaces_.end())
            return;
        // Clears the bound target so that the next Bind rebinds instead of trusting a freed
        // texture.
        if (current_ == id)
            current_ = 0;
        SDL_DestroyTexture(it->second.tex);
        surfaces_.erase(it);
        dirty_ = true;
    }

    void SetSurfacePosition(SurfaceId id, int x, int y) override {
        // dirty_ is set only on a real change, so an unchanged position doesn't force a Present.
        if (Surface* s = Find(id); s != nullptr && (s->x != x || s->y != y)) {
            s->x = x;
            s->y = y;
            dirty_ = true;
        }
    }

    void SetSurfaceVisible(SurfaceId id, bool visible) override {
        if (Surface* s = Find(id); s != nullptr && s->visible != visible) {
            s->visible = visible;
            dirty_ = true;
        }
    }

    void SetSurfaceZ(SurfaceId id, int z) override {
        if (Surface* s = Find(id); s != nullptr && s->z != z) {
            s->z = z;
            s->order = ++nextOrder_;
            dirty_ = true;
        }
    }

    void ResizeSurface(SurfaceId id, int w, int h) override {
        Surface* s = Find(id);
        if (s == nullptr)
            return;
        // The new target is made before the old one is dropped, so a failed resize keeps the old
        // surface. A successful resize loses the contents and the clip.
        SDL_Texture* t = NewTarget(std::max(w, 1), std::max(h, 1));
        if (t == nullptr)
            return;
        if (current_ == id)
            current_ = 0;
        SDL_DestroyTexture(s->tex);
        s->tex = t;
        s->w = std::max(w, 1);
        s->h = std::max(h, 1);
        s->clip.reset();
        dirty_ = true;
    }

    TextureId CreateTexture(const Image& image) override {
        // The pixel buffer must match w*h*4 exactly, and anything else gives texture id 0.
        if (image.w <= 0 || image.h <= 0 ||
            image.rgba.size() != static_cast<std::size_t>(image.w) * image.h * 4)
            return 0;
        Texture t;
        t.image = image;
        if (!Upload(t))
            return 0;
        const TextureId id = ++nextId_;
        textures_[id] = std::move(t);
        return id;
    }

    void DestroyTexture(TextureId id) override {
        auto it = textures_.find(id);
        if (it == textures_.end())
            return;
        if (it->second.tex != nullptr)
            SDL_DestroyTexture(it->second.tex);
        textures_.erase(it);
    }

    bool TextureSize(TextureId id, int& w, int& h) const override {
        auto it = textures_.find(id);
        if (it == textures_.end())
            return false;
        w = it->second.image.w;
        h = it->second.image.h;
        return true;
    }

    void SetClip(SurfaceId id, std::optional<VideoRect> clip) override {
        Surface* s = Find(id);
        if (s == nullptr)
            return;
        s->clip = clip;
        // A surface that isn't bound gets its clip on the next Bind. A bound one is reclipped now.
        if (current_ == id)
            ApplyClip(*s, std::nullopt);
    }

    bool FillRect(SurfaceId id, const VideoRect& rect, std::uint32_t argb) override {
        if (faults_.failClear)
            return false;
        Surface* s = Bind(id);
        if (s == nullptr)
            return false;
        // Replaces pixels, alpha included, instead of blending, so a fill with alpha 0 clears the
        // area.
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                               static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24));
        const SDL_Rect r = ToSdl(rect);
        dirty_ = true;
        return SDL_RenderFillRect(r_, &r) == 0;
    }

    void DrawSprite(SurfaceId id, TextureId tid, const SpriteDraw& d) override {
        auto it = textures_.find(tid);
        if (it == textures_.end() || it->second.tex == nullptr)
            return;
        const Texture& t = it->second;
        // The source is cut to the texture and the destination with it.
        const int sx0 = std::max(d.srcX, 0);
        const int sy0 = std::max(d.srcY, 0);
        const int sx1 = std::min(d.srcX + d.width, t.image.w);
        const int sy1 = std::min(d.srcY + d.height, t.image.h);
        if (sx1 <= sx0 || sy1 <= sy0)
            return;
        const int left = ScaledExtent(sx0 - d.srcX, d.scaleX);
        const int top = ScaledExtent(sy0 - d.srcY, d.scaleY);
        const int right = ScaledExtent(sx1 - d.srcX, d.scaleX);
        const int bottom = ScaledExtent(sy1 - d.srcY, d.scaleY);
        if (right <= left || bottom <= top)
            return;
        if (Bind(id) == nullptr)
            return;
        const std::uint8_t a = static_cast<std::uint8_t>(d.colour >> 24);
        // The texture's RGB is multiplied by d.colour's RGB, and d.colour's alpha sets the overall
        // alpha.
        SDL_SetTextureColorMod(t.tex, static_cast<Uint8>(d.colour >> 16),
                               static_cast<Uint8>(d.colour >> 8), static_cast<Uint8>(d.colour));
        SDL_SetTextureAlphaMod(t.tex, a);
        // Blending is skipped only for a fully opaque texture at full alpha.
        SDL_SetTextureBlendMode(t.tex,
                                t.opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
        const SDL_Rect dst{d.dstX + left, d.dstY + top, right - left, bottom - top};
        dirty_ = true;
        if (d.rotation == 0.0f) {
            SDL_RenderCopy(r_, t.tex, &src, &dst);
            return;
        }
        const SDL_Point centre{20 - left, 20 - top};
        SDL_RenderCopyEx(r_, t.tex, &src, &dst,
                         static_cast<double>(d.rotation) * 180.0 / std::numbers::pi, &centre,
                         SDL_FLIP_NONE);
    }

    void DrawText(SurfaceId id, Font& font, const TextDraw& d) override {
        // Empty text and empty boxes are skipped before any text texture is made.
        if (d.utf8.empty() || d.rect.w <= 0 || d.rect.h <= 0)
            return;
        const TextTexture* tt = TextFor(font, d);
        if (tt == nullptr)
            return;
        Surface* s = Bind(id);
        if (s == nullptr)
            return;
        int x = d.rect.x;
        if (d.centred)
            x += static_cast<int>(std::floor((d.rect.w - tt->w) / 2.0));
        SDL_SetTextureAlphaMod(tt->tex, static_cast<Uint8>(d.colour >> 24));
        SDL_SetTextureBlendMode(tt->tex, SDL_BLENDMODE_BLEND);
        // The clip narrows to the text box for this copy only and is restored at once.
        ApplyClip(*s, d.rect);
        const SDL_Rect dst{x, d.rect.y, tt->w, tt->h};
        SDL_RenderCopy(r_, tt->tex, nullptr, &dst);
        ApplyClip(*s, std::nullopt);
        dirty_ = true;
    }

    bool Present() override {
        lastPresentFailed_ = false;
        // Nothing is shown while the window is minimised or hidden. This returns false without
        // counting as a failure, and dirty_ stays set for later.
        if (window_ != nullptr &&
            (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0)
            return false;
        // With nothing drawn since the last Present and no expose, the screen is left as it is.
        if (!dirty_ && !exposed_)
            return false;
        if (faults_.failPresent || !Compose()) {
            lastPresentFailed_ = true;
            return false;
        }
        SDL_RenderPresent(r_);
        dirty_ = false;
        exposed_ = false;
        ++presents_;
        return true;
    }

    bool LastPresentFailed() const override { return lastPresentFailed_; }
    int PresentCount() const override { return presents_; }
    void NoteExposed() override { exposed_ = true; }

    DeviceStatus Status() override {
        if (faults_.forcedStatus)
            return *faults_.forcedStatus;
        // resetDue_ is set by the event watch when SDL reports lost targets or a lost device. It
        // is cleared only by a successful ResetVideo.
        return resetDue_ ? DeviceStatus::NotReset : DeviceStatus::Ok;
    }

    bool ResetVideo() override {
        if (faults_.failReset)
            return false;
        // Cached text textures are dropped rather than rebuilt. TextFor makes them again on
        // demand.
        DropTextCache();
        current_ = 0;
        SDL_SetRenderTarget(r_, nullptr);
        for (auto& [id, t] : textures_) {
            if (t.tex != nullptr)
                SDL_DestroyTexture(t.tex);
            t.tex = nullptr;
            // A failure part way returns false with resetDue_ still set, so Status keeps asking
            // for a reset.
            if (!Upload(t))
                return false;
        }
        for (auto& [id, s] : surfaces_) {
            // Surfaces come back as empty transparent targets. Users see the raised ResetCount and
            // repaint them, as UiLayer::Redraw does.
            SDL_DestroyTexture(s.tex);
            s.tex = NewTarget(s.w, s.h);
            if (s.tex == nullptr)
                return false;
        }
        resetDue_ = false;
        dirty_ = true;
        ++resets_;
        return true;
    }

    int ResetCount() const override { return resets_; }

    Image ReadCanvas() override {
        // Composes straight into the renderer's output and reads it back, without a Present.
        if (!Compose())
            return {};
        return ReadPixels(w_, h_);
    }

    Image ReadSurface(SurfaceId id) override {
        Surface* s = Bind(id);
        if (s == nullptr)
            return {};
        // The clip is dropped so that the whole surface is read, and it is restored afterwards.
        SDL_RenderSetClipRect(r_, nullptr);
        Image image = ReadPixels(s->w, s->h);
        ApplyClip(*s, std::nullopt);
        return image;
    }

    void SetFaults(const VideoFaults& faults) override { faults_ = faults; }

    void* WindowHandle() const override { return window_; }

private:
    static int SDLCALL Watch(void* self, SDL_Event* e) {
        auto* v = static_cast<SdlVideo*>(self);
        // This runs as each event is queued, so a reset is noticed before the event is polled.
        if (e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET)
            v->resetDue_ = true;
        // Events that may have wiped the window's contents set exposed_, so the next Present shows
        // the frame again though nothing was drawn.
        if (e->type == SDL_WINDOWEVENT && e->window.windowID == SDL_GetWindowID(v->window_) &&
            (e->window.event == SDL_WINDOWEVENT_EXPOSED ||
             e->window.event == SDL_WINDOWEVENT_RESTORED ||
             e->window.event == SDL_WINDOWEVENT_SHOWN))
            v->exposed_ = true;
        return 0;
    }

    Surface* Find(SurfaceId id) {
        auto it = surfaces_.find(id);
        return it == surfaces_.end() ? nullptr : &it->second;
    }

    SDL_Texture* NewTarget(int w, int h) {
        SDL_Texture* t =
            SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (t == nullptr) {
            // Failures are reported on stderr, and callers see only nullptr.
            std::fprintf(stderr, "qvrn: cannot make a %dx%d surface: %s\n", w, h, SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        // A new target starts fully transparent. It is left bound, so current_ is cleared to make
        // the next Bind switch back.
        SDL_SetRenderTarget(r_, t);
        SDL_RenderSetClipRect(r_, nullptr);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
        SDL_RenderClear(r_);
        current_ = 0;
        return t;
    }

    bool Upload(Texture& t) {
        bool opaque = true;
        const std::vector<std::uint32_t> px = ArgbPixels(t.image, opaque);
        t.opaque = opaque;
        t.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.image.w,
                                  t.image.h);
        if (t.tex == nullptr) {
            std::fprintf(stderr, "qvrn: cannot make a %dx%d texture: %s\n", t.image.w, t.image.h,
                         SDL_GetError());
            return false;
        }
        // Pitch is 4 bytes per pixel, matching the packed ARGB vector.
        SDL_UpdateTexture(t.tex, nullptr, px.data(), t.image.w * 4);
        SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeNearest);
        return true;
    }

    // Makes the surface the renderer's target with its clip.
    Surface* Bind(SurfaceId id) {
        Surface* s = Find(id);
        if (s == nullptr)
            return nullptr;
        // Switching targets reapplies that surface's clip. When the target stays the same, the
        // clip SDL already has is still correct.
        if (current_ != id) {
            SDL_SetRenderTarget(r_, s->tex);
            current_ = id;
            ApplyClip(*s, std::nullopt);
        }
        return s;
    }

    // The surface's clip, narrowed by `extra` when given.
    void ApplyClip(const Surface& s, std::optional<VideoRect> extra) {
        // For example, a 100×50 surface with clip {90,40,20,20} gives {90,40,10,10}. An extra
        // {0,0,5,5} doesn't overlap that, so the clip becomes empty and is replaced below.
        SDL_Rect clip{0, 0, s.w, s.h};
        if (s.clip) {
            const SDL_Rect c = ToSdl(*s.clip);
            SDL_IntersectRect(&clip, &c, &clip);
        }
        if (extra) {
            const SDL_Rect c = ToSdl(*extra);
            if (!SDL_IntersectRect(&clip, &c, &clip))
                clip = SDL_Rect{0, 0, 0, 0};
        }
        if (clip.w <= 0 || clip.h <= 0) {
            // An empty clip rectangle would mean no clipping to SDL.
            clip = SDL_Rect{-1, -1, 1, 1};
        }
        SDL_RenderSetClipRect(r_, &clip);
    }

    const TextTexture* TextFor(Font& font, const TextDraw& d) {
        TextKey key{font.Serial(), d.colour & 0x00FFFFFF, d.antialiased, d.utf8};
        auto it = text_.find(key);
        if (it != text_.end())
            return &it->second;
        // When the cache is full it is emptied whole rather than trimmed, so its size stays below
        // TextCacheLimit plus one.
        if (text_.size() >= TextCacheLimit)
            DropTextCache();
        const SDL_Color c{static_cast<Uint8>(d.colour >> 16), static_cast<Uint8>(d.colour >> 8),
                          static_cast<Uint8>(d.colour), 255};
        auto* f = static_cast<TTF_Font*>(font.Handle());
        // Anti-aliased text uses Blended, which has alpha edges. Otherwise Solid is used, which
        // has hard edges.
        SDL_Surface* surf = d.antialiased ? TTF_RenderUTF8_Blended(f, d.utf8.c_str(), c)
                                          : TTF_RenderUTF8_Solid(f, d.utf8.c_str(), c);
        if (surf == nullptr)
            return nullptr;
        TextTexture tt;
        tt.tex = SDL_CreateTextureFromSurface(r_, surf);
        tt.w = surf->w;
        tt.h = surf->h;
        SDL_FreeSurface(surf);
        if (tt.tex == nullptr)
            return nullptr;
        SDL_SetTextureScaleMode(tt.tex, SDL_ScaleModeNearest);
        return &text_.emplace(std::move(key), tt).first->second;
    }

    void DropTextCache() {
        for (auto& [k, t] : text_)
            SDL_DestroyTexture(t.tex);
        text_.clear();
    }

    // The visible surfaces in z-order onto the canvas.
    bool Compose() {
        // Composition draws to the default target, the window or the headless canvas, so any
        // surface binding ends here.
        if (SDL_SetRenderTarget(r_, nullptr) != 0)
            return false;
        current_ = 0;
        SDL_RenderSetClipRect(r_, nullptr);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        // Opaque black under everything, which shows where no surface covers the output.
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        if (SDL_RenderClear(r_) != 0)
            return false;
        std::vector<const Surface*> order;
        for (const auto& [id, s] : surfaces_)
            if (s.visible)
                order.push_back(&s);
        // For example, two surfaces at z 0 with order 3 and order 1, plus one at z -1, are drawn
        // as z -1, then order 1, then order 3.
        std::sort(order.begin(), order.end(), [](const Surface* a, const Surface* b) {
            return a->z != b->z ? a->z < b->z : a->order < b->order;
        });
        bool first = true;
        for (const Surface* s : order) {
            // The lowest surface replaces the canvas; the rest blend over it.
            SDL_SetTextureBlendMode(s->tex, first ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            const SDL_Rect dst{s->x, s->y, s->w, s->h};
            if (SDL_RenderCopy(r_, s->tex, nullptr, &dst) != 0)
                return false;
            first = false;
        }
        return true;
    }

    Image ReadPixels(int w, int h) {
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
        // Reads the currently bound target at pitch w*4. On failure it returns an empty Image.
        if (SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0)
            return {};
        return FromArgb(px, w, h);
    }

    SDL_Window* window_;
    SDL_Surface* canvas_;
    SDL_Renderer* r_;
    int w_;
    int h_;
    std::map<TextureId, Texture> textures_;
    std::map<SurfaceId, Surface> surfaces_;
    std::unordered_map<TextKey, TextTexture, TextKeyHash> text_;
    int nextId_ = 0;
    int nextOrder_ = 0;
    SurfaceId current_ = 0;
    bool dirty_ = true;
    bool exposed_ = false;
    bool resetDue_ = false;
    bool lastPresentFailed_ = false;
    int presents_ = 0;
    int resets_ = 0;
    VideoFaults faults_;
};

} // namespace

VideoOpen OpenVideoWindow(const std::string& caption, int w, int h, bool hidden) {
    VideoOpen out;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        out.error = std::string("no video: ") + SDL_GetError();
        return out;
    }
    // The hint picks SDL's software renderer for this window.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_Window* window =
        SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        out.error = std::string("no window: ") + SDL_GetError();
        return out;
    }
    // TARGETTEXTURE is required because every surface is a render-target texture.
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (r == nullptr) {
        out.error = std::string("no renderer: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        return out;
    }
    // canvas is null because the window provides the output.
    out.video = std::make_unique<SdlVideo>(window, nullptr, r, w, h);
    return out;
}

VideoOpen OpenHeadlessVideo(int w, int h) {
    VideoOpen out;
    // The off-screen canvas is the output. With window_ null, Present never checks window flags
    // and WindowHandle returns null.
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (canvas == nullptr) {
        out.error = std::string("no canvas: ") + SDL_GetError();
        return out;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(canvas);
    if (r == nullptr) {
        out.error = std::string("no renderer: ") + SDL_GetError();
        SDL_FreeSurface(canvas);
        return out;
    }
    out.video = std::make_unique<SdlVideo>(nullptr, canvas, r, w, h);
    return out;
}
