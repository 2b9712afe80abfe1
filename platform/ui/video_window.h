// The toolkit on the video device: a canvas over one surface, the main
// window's port (borderless, icon, minimise, hit test, IME, pointers) and the
// redraw that runs only on change.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/font.h"
#include "platform/ui/ui.h"
#include "platform/video.h"

class VideoCanvas final : public UiCanvas {
public:
    VideoCanvas(Video& video, SurfaceId surface) : video_(video), surface_(surface) {}
    ~VideoCanvas() override;
    VideoCanvas(const VideoCanvas&) = delete;
    VideoCanvas& operator=(const VideoCanvas&) = delete;

    void SetClip(const UiRect& clip) override;
    void FillRect(const UiRect& r, UiColour colour) override;
    void DrawPicture(const UiPicture& picture, const UiRect& src, const UiRect& dst) override;
    void DrawText(std::string_view gbk, const UiRect& box, const UiFont& font, UiColour colour,
                  UiTextAlign align, bool wrap) override;
    int TextWidth(std::string_view gbk, const UiFont& font) override;
    int LineHeight(const UiFont& font) override;

private:
    Font* FontFor(const UiFont& font);
    struct Cached {
        std::weak_ptr<const Image> picture;
        TextureId texture = 0;
    };
    Video& video_;
    SurfaceId surface_;
    std::map<const Image*, Cached> textures_;
    std::map<int, std::unique_ptr<Font>> fonts_;
};

// The main window of a windowed video device; without a window (headless)
// every call does nothing.
class VideoWindowPort final : public UiWindowPort {
public:
    VideoWindowPort(Video& video, Ui& ui);
    ~VideoWindowPort() override;
    VideoWindowPort(const VideoWindowPort&) = delete;
    VideoWindowPort& operator=(const VideoWindowPort&) = delete;

    void SetIcon(const Image& icon);
    void Minimise() override;
    void Restore() override;
    void Hide() override;
    bool IsMinimised() const override;
    void SetTextInput(bool on, const UiRect& where) override;
    void SetPointer(UiPointer pointer) override;

private:
    Video& video_;
    Ui& ui_;
    std::map<int, void*> cursors_;
};

// The toolkit's layer over the scene: one surface as large as the window at
// z, repainted when the toolkit changed and the repaint draws something
// other than the last one did (or the device was reset since).
class UiLayer {
public:
    UiLayer(Video& video, Ui& ui, int z);
    ~UiLayer();
    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;
    // Repaints when due; true when it did.
    bool Redraw();
    SurfaceId Surface() const { return surface_; }

    // One drawing call of a repaint.
    struct PaintOp;

private:
    Video& video_;
    Ui& ui_;
    SurfaceId surface_;
    std::unique_ptr<VideoCanvas> canvas_;
    std::vector<PaintOp> last_;
    int resets_ = -1;
};
