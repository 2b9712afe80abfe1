// The video device: SDL's renderer drawing into persistent surfaces (target
// textures that a present never clears), composed in z-order into a window
// or, headless, into a software canvas with exact pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/image.h"

class Font;

struct VideoRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const VideoRect&) const = default;
};

using TextureId = int; // 0 is never a texture
using SurfaceId = int; // 0 is never a surface

// One sprite: the source rectangle in texture pixels, the destination's
// top-left corner, the scale about that corner, the rotation in radians
// (clockwise on screen) about the point (20, 20) of the scaled picture, and
// an ARGB colour multiplied into the texels. The extent is
// ceil(w * scale - 0.5) pixels, sampled nearest.
struct SpriteDraw {
    int srcX = 0;
    int srcY = 0;
    int width = 0;
    int height = 0;
    int dstX = 0;
    int dstY = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
    std::uint32_t colour = 0xFFFFFFFF;
};

// A text in a rectangle: top-aligned, left or centred, clipped to the
// rectangle; solid (no antialiasing) or blended.
struct TextDraw {
    std::string utf8;
    VideoRect rect;
    std::uint32_t colour = 0xFFFFFFFF; // ARGB
    bool centred = false;
    bool antialiased = false;
};

enum class DeviceStatus { Ok, Lost, NotReset };

// What the test hook makes the device report.
struct VideoFaults {
    std::optional<DeviceStatus> forcedStatus; // reported instead of the real one
    bool failReset = false;                   // ResetVideo fails
    bool failClear = false;                   // FillRect fails
    bool failPresent = false;                 // Present fails
};

// The pixel extent of a scaled side: ceil(size * scale - 0.5), at least 0.
int ScaledExtent(int size, float scale);

// Makes every opaque pixel of exactly that RGB colour fully transparent.
void KeyOutColour(Image& image, std::uint8_t r, std::uint8_t g, std::uint8_t b);

class Video {
public:
    virtual ~Video() = default;

    // The size of the canvas the surfaces are composed on.
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // A surface of w x h pixels at (0, 0), visible, fully transparent. Higher
    // z lies above; surfaces of equal z keep their order of creation.
    virtual SurfaceId CreateSurface(int w, int h, int z) = 0;
    virtual void DestroySurface(SurfaceId s) = 0;
    virtual void SetSurfacePosition(SurfaceId s, int x, int y) = 0;
    virtual void SetSurfaceVisible(SurfaceId s, bool visible) = 0;
    virtual void SetSurfaceZ(SurfaceId s, int z) = 0;
    // New size; the content is cleared.
    virtual void ResizeSurface(SurfaceId s, int w, int h) = 0;

    // A texture from the picture (kept, so a reset can rebuild it). A texture
    // without any translucent pixel is drawn unblended unless the colour's
    // alpha is below 255. 0 when the texture cannot be made.
    virtual TextureId CreateTexture(const Image& image) = 0;
    virtual void DestroyTexture(TextureId t) = 0;
    virtual bool TextureSize(TextureId t, int& w, int& h) const = 0;

    // Drawing into a surface. Each may be limited to a clip rectangle of the
    // surface (nothing = the whole surface).
    virtual void SetClip(SurfaceId s, std::optional<VideoRect> clip) = 0;
    // Replaces the rectangle's pixels with the ARGB colour (no blending).
    virtual bool FillRect(SurfaceId s, const VideoRect& r, std::uint32_t argb) = 0;
    // A source reaching outside its texture is cut together with its
    // destination; an unknown texture draws nothing.
    virtual void DrawSprite(SurfaceId s, TextureId t, const SpriteDraw& d) = 0;
    virtual void DrawText(SurfaceId s, Font& font, const TextDraw& d) = 0;

    // Composes the visible surfaces and shows them when any surface changed
    // since the last present or the window was exposed; never while the
    // window is minimised or hidden. True when something was shown; false
    // also when nothing was due. A failure is reported by LastPresentFailed.
    virtual bool Present() = 0;
    virtual bool LastPresentFailed() const = 0;
    virtual int PresentCount() const = 0;
    // The window needs its content shown again (an expose).
    virtual void NoteExposed() = 0;

    virtual DeviceStatus Status() = 0;
    // Recreates the renderer, the textures from their pictures and the
    // surfaces (cleared); false, changing nothing, when it fails.
    virtual bool ResetVideo() = 0;
    // The successful resets so far: whoever keeps what a surface holds must
    // draw it again when the count moved.
    virtual int ResetCount() const = 0;

    // The composed canvas and one surface's pixels, read back.
    virtual Image ReadCanvas() = 0;
    virtual Image ReadSurface(SurfaceId s) = 0;

    // Test hook.
    virtual void SetFaults(const VideoFaults& faults) = 0;

    // The SDL_Window of a windowed device, for the rest of platform/;
    // nullptr when headless.
    virtual void* WindowHandle() const = 0;
};

struct VideoOpen {
    std::unique_ptr<Video> video;
    std::string error; // why no video could be opened (UTF-8)
};

// A window of w x h pixels with the caption (UTF-8), shown unless `hidden`.
// The renderer is SDL's software renderer unless SDL_RENDER_DRIVER names
// another.
VideoOpen OpenVideoWindow(const std::string& caption, int w, int h, bool hidden = false);

// No window: the software renderer on an SDL_Surface of w x h pixels.
VideoOpen OpenHeadlessVideo(int w, int h);
