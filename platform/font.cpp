/*
 * Finds font files through fontconfig and opens them with SDL_ttf, which TtfReady initialises once
 * on first use. Font keeps the TTF_Font as an untyped handle that only OpenFont creates and the
 * destructor closes; Ttf casts it back.
 */
#include "platform/font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>

namespace {

bool TtfReady() {
    // The function-local static runs TTF_Init once and remembers the outcome, so a failed init is
    // printed once and every later OpenFont returns nullptr.
    static const bool ready = [] {
        if (TTF_Init() != 0) {
            std::fprintf(stderr, "qvrn: no text drawing: %s\n", TTF_GetError());
            return false;
        }
        return true;
    }();
    return ready;
}

TTF_Font* Ttf(void* f) {
    return static_cast<TTF_Font*>(f);
}

} // namespace

std::optional<FontFace> FindFontFace(const std::string& family) {
    // The Chinese family name is swapped for a fontconfig family before matching, and the zh-cn
    // language steers the match toward faces covering Chinese.
    const std::string name = family == "宋体" ? "AR PL UMing CN" : family;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return std::nullopt;
    std::optional<FontFace> face;
    FcChar8* file = nullptr;
    // The file string belongs to match, so it is copied into FontFace before match is destroyed; a
    // missing index leaves 0.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
        face = FontFace{reinterpret_cast<const char*>(file), 0};
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            face->index = index;
    }
    FcPatternDestroy(match);
    return face;
}

Font::~Font() {
    TTF_CloseFont(Ttf(font_));
}

int Font::LineHeight() const {
    return TTF_FontHeight(Ttf(font_));
}

int Font::TextWidth(const std::string& utf8) const {
    int w = 0;
    int h = 0;
    if (utf8.empty() || TTF_SizeUTF8(Ttf(font_), utf8.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

std::unique_ptr<Font> OpenFont(const FontFace& face, int points) {
    if (!TtfReady())
        return nullptr;
    TTF_Font* f = TTF_OpenFontIndexDPI(face.path.c_str(), points, face.index, 96, 96);
    if (f == nullptr) {
        std::fprintf(stderr, "qvrn: cannot open the font %s: %s\n", face.path.c_str(),
                     TTF_GetError());
        return nullptr;
    }
    // Counts every successful open from 1 on, so two fonts opened from the same face and size
    // still get different serials.
    static unsigned serial = 0;
    return std::unique_ptr<Font>(new Font(f, points, ++serial));
}

std::unique_ptr<Font> OpenSongFont(int points) {
    const std::optional<FontFace> face = FindFontFace("宋体");
    if (!face) {
        std::fprintf(stderr, "qvrn: fontconfig finds no Song face\n");
        return nullptr;
    }
    return OpenFont(*face, points);
}
