/*
 * Draws the toolkit onto the video device and connects it to the main window. VideoCanvas turns
 * canvas calls into surface fills, sprites and text, caching one texture per picture and one font
 * per point size. VideoWindowPort makes the window borderless, routes SDL's hit test to
 * Ui::HitTestDrag, and drives minimise, restore, hide, IME and pointers. UiLayer owns one
 * window-sized surface. On each Redraw it records Ui::Paint into a list of PaintOps, and it clears
 * and replays that list onto the surface only when the list differs from the last one or the
 * device was reset.
 */
#include "platform/ui/video_window.h"

#include <SDL.h>

#include <cmath>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace {
// Packs the colour as ARGB8888, the layout that Video::FillRect and TextDraw::colour take.
std::uint32_t Argb(UiColour c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) |
           c.b;
}

SDL_Window* WindowOf(const Video& video) {
    return static_cast<SDL_Window*>(video.WindowHandle());
}

// Runs on each press that SDL hit-tests. The point is in window pixels, which are the Ui's
// coordinates.
SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* area, void* data) {
    Ui& ui = *static_cast<Ui*>(data);
    return ui.HitTestDrag(area->x, area->y) ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}
} // namespace

VideoCanvas::~VideoCanvas() {
    // Releases every cached picture texture while the Video is still alive.
    for (auto& [key, cached] : textures_) {
        video_.DestroyTexture(cached.texture);
    }
}

void VideoCanvas::SetClip(const UiRect& clip) {
    video_.SetClip(surface_, VideoRect{clip.x, clip.y, clip.w, clip.h});
}

void VideoCanvas::FillRect(const UiRect& r, UiColour colour) {
    // Only alpha 0 or 255 is drawn, and every other alpha draws nothing. Video::FillRect replaces
    // pixels without blending, so alpha 0 punches a transparent hole in the layer.
    if (colour.a == 0 || colour.a == 255) {
        video_.FillRect(surface_, {r.x, r.y, r.w, r.h}, Argb(colour));
    }
}

void VideoCanvas::DrawPicture(const UiPicture& picture, const UiRect& src, const UiRect& dst) {
    if (!picture || src.Empty() || dst.Empty()) {
        return;
    }
    // The cache is keyed by the image's address. The weak_ptr shows whether that address still
    // belongs to the same live picture or has been freed and reused.
    auto it = textures_.find(picture.get());
    if (it != textures_.end() && it->second.picture.expired()) {
        video_.DestroyTexture(it->second.texture);
        textures_.erase(it);
        it = textures_.end();
    }
    if (it == textures_.end()) {
        TextureId t = video_.CreateTexture(*picture);
        // A failed upload is not cached, so the next draw of this picture tries again.
        if (t == 0) {
            return;
        }
        it = textures_.emplace(picture.get(), Cached{picture, t}).first;
    }
    SpriteDraw d;
    d.srcX = src.x;
    d.srcY = src.y;
    d.width = src.w;
    d.height = src.h;
    d.dstX = dst.x;
    d.dstY = dst.y;
    // src was checked non-empty above, so neither division is by zero. For example, a 16×16 source
    // drawn into 32×8 gives scaleX 2 and scaleY 0.5.
    d.scaleX = static_cast<float>(dst.w) / static_cast<float>(src.w);
    d.scaleY = static_cast<float>(dst.h) / static_cast<float>(src.h);
    video_.DrawSprite(surface_, it->second.texture, d);
}

Font* VideoCanvas::FontFor(const UiFont& font) {
    // Sizes round to whole points with a floor of 6. For example, 10.5 becomes 11 and 4.2 becomes
    // 6. Each size opens its font once. A failed open is stored as null and tried again on the
    // next call.
    int points = std::max(6, static_cast<int>(std::lround(font.size)));
    auto& f = fonts_[points];
    if (!f) {
        f = OpenSongFont(points);
    }
    return f.get();
}

void VideoCanvas::DrawText(std::string_view gbk, const UiRect& box, const UiFont& font,
                           UiColour colour, UiTextAlign align, bool wrap) {
    Font* f = FontFor(font);
    if (!f) {
        return;
    }
    std::vector<std::string> lines;
    if (!wrap) {
        lines.push_back(GbkToUtf8(gbk));
    } else {
        std::string line;
        // Greedy wrap by whole GBK characters, measured in UTF-8 on the real font. A character
        // that overflows starts a new line, but a line always keeps at least one character. For
        // example, with w=20 and characters 12 pixels wide, "abc" becomes "a", "b", "c".
        for (std::string_view ch : SplitGbkChars(gbk)) {
            std::string next = line + std::string(ch);
            if (!line.empty() && f->TextWidth(GbkToUtf8(next)) > box.w) {
                lines.push_back(GbkToUtf8(line));
                line = std::string(ch);
            } else {
                line = next;
            }
        }
        lines.push_back(GbkToUtf8(line));
    }
    int y = box.y;
    for (const auto& l : lines) {
        // Lines that start at or below the box's bottom are dropped. Each drawn line's rectangle
        // runs down to the bottom, so Video::DrawText clips a partly fitting last line.
        if (y >= box.y + box.h) {
            break;
        }
        TextDraw d;
        d.utf8 = l;
        d.rect = {box.x, y, box.w, box.y + box.h - y};
        d.colour = Argb(colour);
        // Only Centre changes placement; any other alignment draws from the box's left edge.
        d.centred = align == UiTextAlign::Centre;
        video_.DrawText(surface_, *f, d);
        y += f->LineHeight();
    }
}

int VideoCanvas::TextWidth(std::string_view gbk, const UiFont& font) {
    Font* f = FontFor(font);
    return f ? f->TextWidth(GbkToUtf8(gbk)) : 0;
}

int VideoCanvas::LineHeight(const UiFont& font) {
    Font* f = FontFor(font);
    // Without a font, 12 is returned so that layouts still advance.
    return f ? f->LineHeight() : 12;
}

VideoWindowPort::VideoWindowPort(Video& video, Ui& ui) : video_(video), ui_(ui) {
    if (SDL_Window* w = WindowOf(video_)) {
        // The hit test keeps a pointer to ui_, so the Ui must outlive this port, whose destructor
        // removes the callback.
        SDL_SetWindowBordered(w, SDL_FALSE);
        SDL_SetWindowHitTest(w, HitTest, &ui_);
    }
    // IME stays off until a focused text box turns it on through SetTextInput.
    SDL_StopTextInput();
}

VideoWindowPort::~VideoWindowPort() {
    if (SDL_Window* w = WindowOf(video_)) {
        SDL_SetWindowHitTest(w, nullptr, nullptr);
    }
    for (auto& [id, c] : cursors_) {
        SDL_FreeCursor(static_cast<SDL_Cursor*>(c));
    }
}

void VideoWindowPort::SetIcon(const Image& icon) {
    SDL_Window* w = WindowOf(video_);
    if (!w || icon.w <= 0 || icon.h <= 0) {
        return;
    }
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.w,
                                           icon.h, 32, icon.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (s) {
        SDL_SetWindowIcon(w, s);
        SDL_FreeSurface(s);
    }
}

void VideoWindowPort::Minimise() {
    if (SDL_Window* w = WindowOf(video_)) {
        SDL_MinimizeWindow(w);
    }
}

void VideoWindowPort::Restore() {
    if (SDL_Window* w = WindowOf(video_)) {
        // Maps a hidden or iconified window (SDL_RestoreWindow alone leaves a
        // hidden one unmapped), then gives it the front and the keys: the
        // window manager's activation, or the input focus without one.
        SDL_ShowWindow(w);
        SDL_RestoreWindow(w);
        SDL_RaiseWindow(w);
        SDL_SetWindowInputFocus(w);
    }
}

void VideoWindowPort::Hide() {
    if (SDL_Window* w = WindowOf(video_)) {
        SDL_HideWindow(w);
    }
}

bool VideoWindowPort::IsMinimised() const {
    SDL_Window* w = WindowOf(video_);
    // A hidden window counts as minimised, so a window that HideWindow took off the screen
    // satisfies the same check.
    return w && (SDL_GetWindowFlags(w) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void VideoWindowPort::SetTextInput(bool on, const UiRect& where) {
    if (on) {
        SDL_Rect r{where.x, where.y, where.w, where.h};
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void VideoWindowPort::SetPointer(UiPointer pointer) {
    // Hand and Move have their own system cursors, and every other pointer gets the arrow.
    SDL_SystemCursor id = pointer == UiPointer::Hand   ? SDL_SYSTEM_CURSOR_HAND
                          : pointer == UiPointer::Move ? SDL_SYSTEM_CURSOR_SIZEALL
                                                       : SDL_SYSTEM_CURSOR_ARROW;
    auto& c = cursors_[id];
    // Each cursor is created once and kept until the port is destroyed. A failed creation leaves
    // null and is tried again on the next call.
    if (!c) {
        c = SDL_CreateSystemCursor(id);
    }
    if (c) {
        SDL_SetCursor(static_cast<SDL_Cursor*>(c));
    }
}

struct UiLayer::PaintOp {
    enum class Kind { Clip, Fill, Picture, Text } kind = Kind::Clip;
    UiRect rect;
    UiRect src;
    UiColour colour;
    UiPicture picture;
    std::string text;
    UiFont font;
    UiTextAlign align = UiTextAlign::Left;
    bool wrap = false;
    // Pictures compare by pointer, so the same image object in the same place counts as unchanged.
    bool operator==(const PaintOp&) const = default;
};

namespace {
// Keeps a repaint's drawing calls; measures text on the real canvas.
class PaintRecorder final : public UiCanvas {
public:
    explicit PaintRecorder(UiCanvas& measure) : measure_(measure) {}
    std::vector<UiLayer::PaintOp> ops;

    void SetClip(const UiRect& clip) override { Add(UiLayer::PaintOp::Kind::Clip).rect = clip; }
    void FillRect(const UiRect& r, UiColour colour) override {
        UiLayer::PaintOp& op = Add(UiLayer::PaintOp::Kind::Fill);
        op.rect = r;
        op.colour = colour;
    }
    void DrawPicture(const UiPicture& picture, const UiRect& src, const UiRect& dst) override {
        UiLayer::PaintOp& op = Add(UiLayer::PaintOp::Kind::Picture);
        op.rect = dst;
        op.src = src;
        op.picture = picture;
    }
    void DrawText(std::string_view gbk, const UiRect& box, const UiFont& font, UiColour colour,
                  UiTextAlign align, bool wrap) override {
        UiLayer::PaintOp& op = Add(UiLayer::PaintOp::Kind::Text);
        op.rect = box;
        op.colour = colour;
        op.text = gbk;
        op.font = font;
        op.align = align;
        op.wrap = wrap;
    }
    int TextWidth(std::string_view gbk, const UiFont& font) override {
        // Measuring goes to the real canvas so that layout made while recording matches what
        // Replay will draw.
        return measure_.TextWidth(gbk, font);
    }
    int LineHeight(const UiFont& font) override { return measure_.LineHeight(font); }

private:
    UiLayer::PaintOp& Add(UiLayer::PaintOp::Kind kind) {
        // The returned reference is valid only until the next Add, because emplace_back may
        // reallocate.
        ops.emplace_back().kind = kind;
        return ops.back();
    }
    UiCanvas& measure_;
};

void Replay(const UiLayer::PaintOp& op, UiCanvas& canvas) {
    switch (op.kind) {
    case UiLayer::PaintOp::Kind::Clip:
        canvas.SetClip(op.rect);
        break;
    case UiLayer::PaintOp::Kind::Fill:
        canvas.FillRect(op.rect, op.colour);
        break;
    case UiLayer::PaintOp::Kind::Picture:
        canvas.DrawPicture(op.picture, op.src, op.rect);
        break;
    case UiLayer::PaintOp::Kind::Text:
        canvas.DrawText(op.text, op.rect, op.font, op.colour, op.align, op.wrap);
        break;
    }
}
} // namespace

// The surface covers the whole video area at the given z. The canvas draws into it and keeps its
// own texture and font caches.
UiLayer::UiLayer(Video& video, Ui& ui, int z)
    : video_(video), ui_(ui), surface_(video.CreateSurface(video.Width(), video.Height(), z)),
      canvas_(std::make_unique<VideoCanvas>(video, surface_)) {}

UiLayer::~UiLayer() {
    // The canvas goes first so that its textures are destroyed before the surface and while video_
    // is valid.
    canvas_.reset();
    video_.DestroySurface(surface_);
}

bool UiLayer::Redraw() {
    // A reset emptied the surface: it is drawn again though nothing changed.
    if (!ui_.Dirty() && video_.ResetCount() == resets_) {
        return false;
    }
    // Painting into a list costs little; the surface is drawn (and then
    // composed and shown) only when the list differs from the last one, as
    // when an animation's timer paints the same frame again.
    PaintRecorder recorder(*canvas_);
    ui_.Paint(recorder);
    if (recorder.ops == last_ && video_.ResetCount() == resets_) {
        return false;
    }
    // The clip is dropped so that the transparent clear covers the whole surface. It is dropped
    // again after the replay so that no layer clip outlives the repaint.
    video_.SetClip(surface_, std::nullopt);
    video_.FillRect(surface_, {0, 0, video_.Width(), video_.Height()}, 0);
    for (const PaintOp& op : recorder.ops) {
        Replay(op, *canvas_);
    }
    video_.SetClip(surface_, std::nullopt);
    // last_ keeps the pictures it refers to alive until the next successful repaint.
    last_ = std::move(recorder.ops);
    resets_ = video_.ResetCount();
    return true;
}
