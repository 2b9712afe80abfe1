// The scene's only output: sprite and text commands for a drawer.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/video.h"

// Texture slots: textures[0..9], helpTextures[0..5], the pattern icons and
// the avatars. A cell's texture number t means slot t - 1.
enum TextureSlot : int {
    TexGems = 0,
    TexExplosions = 1,
    TexCounters = 2,
    TexIncoming = 3,
    TexWarning = 4,
    TexBackground = 5,
    TexBanner = 6,
    TexWin1 = 7,
    TexWin2 = 8,
    TexLoss = 9,
    TexHelp0 = 10, // .. TexHelp0 + 5
    TexOwnPattern = 16,
    TexOtherPattern = 17,
    TexOwnAvatar = 18,
    TexOtherAvatar = 19,
};

inline constexpr std::uint32_t OpaqueWhite = 0xFFFFFFFF;

// One DrawSprite call: integer source rectangle and destination in
// back-buffer pixels, scale about the top-left corner, rotation in radians
// about the point (20, 20) of the scaled picture, colour multiplied in.
struct SpriteCommand {
    int texture = 0;
    int srcX = 0;
    int srcY = 0;
    int width = 0;
    int height = 0;
    int dstX = 0;
    int dstY = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
    std::uint32_t colour = OpaqueWhite;
    bool operator==(const SpriteCommand&) const = default;
};

// One text drawn with the scene font; text is GBK.
struct TextCommand {
    std::string text;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::uint32_t colour = OpaqueWhite;
    bool centred = false;
    bool operator==(const TextCommand&) const = default;
};

// The device Clear: the rectangles (left, top, right, bottom) filled with
// the colour.
struct ClearRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ClearRect&) const = default;
};

struct ClearCommand {
    std::vector<ClearRect> rects;
    std::uint32_t colour = 0;
    bool operator==(const ClearCommand&) const = default;
};

using DrawCommand = std::variant<SpriteCommand, TextCommand, ClearCommand>;

// Where the scene draws: a frame's commands, then Present.
class Drawer {
public:
    virtual ~Drawer() = default;
    virtual void DrawSprite(const SpriteCommand& c) = 0;
    virtual void DrawText(const TextCommand& c) = 0;
    // False when the device could not clear.
    virtual bool Clear(const ClearCommand& c) = 0;
    // Shows the frame; false when nothing was shown (nothing changed, or it
    // failed).
    virtual bool Present() = 0;
    virtual DeviceStatus Status() = 0;
    // Rebuilds the device; false, changing nothing, when that fails.
    virtual bool ResetDevice() = 0;
};

// Draws nothing; the device is always there.
class NullDrawer : public Drawer {
public:
    int presents = 0;
    void DrawSprite(const SpriteCommand&) override {}
    void DrawText(const TextCommand&) override {}
    bool Clear(const ClearCommand&) override { return true; }
    bool Present() override {
        ++presents;
        return true;
    }
    DeviceStatus Status() override { return DeviceStatus::Ok; }
    bool ResetDevice() override { return true; }
};

// Keeps every command; its status and reset answer what a test sets.
class RecordingDrawer : public Drawer {
public:
    std::vector<DrawCommand> commands;
    int presents = 0;
    int resets = 0;
    DeviceStatus status = DeviceStatus::Ok;
    bool resetSucceeds = true;

    void DrawSprite(const SpriteCommand& c) override { commands.emplace_back(c); }
    void DrawText(const TextCommand& c) override { commands.emplace_back(c); }
    bool Clear(const ClearCommand& c) override {
        commands.emplace_back(c);
        return true;
    }
    bool Present() override {
        ++presents;
        return true;
    }
    DeviceStatus Status() override { return status; }
    bool ResetDevice() override {
        ++resets;
        if (resetSucceeds)
            status = DeviceStatus::Ok;
        return resetSucceeds;
    }
    std::vector<SpriteCommand> Sprites() const;
    std::vector<TextCommand> Texts() const;
    void Forget() { commands.clear(); }
};

// Nearest integer, halves to even (137.5 -> 138, 262.5 -> 262).
int RoundHalfEven(double v);

// Whether the large layout is in use: layoutScaleX exactly 1.0.
inline bool IsLargeLayout(float layoutScaleX) {
    return layoutScaleX == 1.0f;
}

// A sprite at the design position (x, y) of the 1024 x 768 layout: the
// destination is (x * scaleX, y * scaleY) rounded, drawn at that scale.
void DrawDesignSprite(Drawer& d, int texture, int srcX, int srcY, int width, int height, int x,
                      int y, float scaleX, float scaleY);

// The background piece (x, y, w, h) drawn where it belongs.
void DrawBackgroundPiece(Drawer& d, int x, int y, int w, int h, float scaleX, float scaleY);

// A sprite whose destination is given in floating point and rounded.
void DrawSpriteAt(Drawer& d, int texture, int srcX, int srcY, int width, int height, double x,
                  double y, float scaleX, float scaleY);
