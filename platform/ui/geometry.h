// Rectangles, colours and twips of the form toolkit.
#pragma once

#include <cmath>
#include <cstdint>

inline constexpr int TwipsPerPixel = 15;

// Nearest whole number, halves to the even neighbour.
inline int RoundHalfEven(double v) {
    return static_cast<int>(std::nearbyint(v)); // the default rounding mode is to nearest even
}

inline int PixelsFromTwips(double twips) {
    return RoundHalfEven(twips / TwipsPerPixel);
}
inline double TwipsFromPixels(double pixels) {
    return pixels * TwipsPerPixel;
}

// A rectangle in whole pixels.
struct UiRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    bool Empty() const { return w <= 0 || h <= 0; }
    bool operator==(const UiRect&) const = default;
};

UiRect Intersect(const UiRect& a, const UiRect& b);

// A rectangle of control coordinates, which may be fractional after scaling.
struct UiBounds {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    UiRect Pixels() const {
        return {RoundHalfEven(left), RoundHalfEven(top), RoundHalfEven(width),
                RoundHalfEven(height)};
    }
    bool operator==(const UiBounds&) const = default;
};

// Straight RGBA.
struct UiColour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    bool operator==(const UiColour&) const = default;
};

inline constexpr UiColour UiBlack{0, 0, 0, 255};
inline constexpr UiColour UiWhite{255, 255, 255, 255};
