// What the form toolkit draws with: filled rectangles, stretched pictures and text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image.h"
#include "platform/ui/geometry.h"

// Pictures are shared, read-only decoded images.
using UiPicture = std::shared_ptr<const Image>;

struct UiFont {
    double size = 9; // points
    bool bold = false;
    bool operator==(const UiFont&) const = default;
};

enum class UiTextAlign { Left, Centre, Right };

class UiCanvas {
public:
    virtual ~UiCanvas() = default;
    // Limits every later drawing to clip (in canvas pixels).
    virtual void SetClip(const UiRect& clip) = 0;
    virtual void FillRect(const UiRect& r, UiColour colour) = 0;
    // Copies src of the picture to dst, stretched, blending its alpha.
    virtual void DrawPicture(const UiPicture& picture, const UiRect& src, const UiRect& dst) = 0;
    // GBK text inside box from its top edge; wrapped at the box width when wrap is set.
    virtual void DrawText(std::string_view gbk, const UiRect& box, const UiFont& font,
                          UiColour colour, UiTextAlign align, bool wrap) = 0;
    // Width in pixels of GBK text in the font.
    virtual int TextWidth(std::string_view gbk, const UiFont& font) = 0;
    virtual int LineHeight(const UiFont& font) = 0;
};

// A canvas that keeps one line per drawing call, for tests.
class RecordingCanvas final : public UiCanvas {
public:
    std::vector<std::string> ops;

    void SetClip(const UiRect& clip) override;
    void FillRect(const UiRect& r, UiColour colour) override;
    void DrawPicture(const UiPicture& picture, const UiRect& src, const UiRect& dst) override;
    void DrawText(std::string_view gbk, const UiRect& box, const UiFont& font, UiColour colour,
                  UiTextAlign align, bool wrap) override;
    // Every byte is 6 pixels wide and a line 12 pixels high.
    int TextWidth(std::string_view gbk, const UiFont& font) override;
    int LineHeight(const UiFont& font) override;
    // The recorded lines that contain needle.
    std::vector<std::string> Matching(std::string_view needle) const;
};
