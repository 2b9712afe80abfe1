// Fonts for drawn text: SDL_ttf at 96 dpi. The system's "宋体" is a Song
// (Ming) face: AR PL UMing found through fontconfig, with its embedded
// bitmaps at the small sizes.
#pragma once

#include <memory>
#include <optional>
#include <string>

struct FontFace {
    std::string path;
    int index = 0; // face in a collection
};

// The face fontconfig gives for the family (UTF-8); nothing when it finds
// no file. "宋体" is looked up as AR PL UMing CN.
std::optional<FontFace> FindFontFace(const std::string& family);

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int Points() const { return points_; }
    int LineHeight() const;
    // Width in pixels of the UTF-8 text.
    int TextWidth(const std::string& utf8) const;
    // A number that changes whenever a font is opened, for caches.
    unsigned Serial() const { return serial_; }
    void* Handle() const { return font_; } // the TTF_Font, for platform/

private:
    friend std::unique_ptr<Font> OpenFont(const FontFace&, int);
    Font(void* font, int points, unsigned serial) : font_(font), points_(points), serial_(serial) {}
    void* font_;
    int points_;
    unsigned serial_;
};

// The face at `points` (96 dpi); nullptr when it cannot be opened.
std::unique_ptr<Font> OpenFont(const FontFace& face, int points);

// "宋体" at `points`: nullptr when no face is found or opened.
std::unique_ptr<Font> OpenSongFont(int points);
