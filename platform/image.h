// Pictures decoded from memory (PNG, GIF, BMP) into straight RGBA.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct Image {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> rgba; // w * h * 4 bytes, rows top to bottom
};

// The widest and tallest picture decoded; the system's largest is 1200 x 1080.
inline constexpr std::uint32_t kMaxImageSide = 4096;
// The most pixels a picture may have: twice the largest.
inline constexpr std::uint64_t kMaxImagePixels = 2 * 1200 * 1080;

// A decoded picture, or the reason it was refused (one line, UTF-8).
struct ImageDecoding {
    std::optional<Image> image;
    std::string refusal;
};

// Decodes the bytes of a PNG, GIF or BMP file, told apart by their
// signature; any other format is refused. The size in the header is checked
// before decoding: a picture without pixels, wider or taller than
// kMaxImageSide or of more than kMaxImagePixels is refused, as is one that
// memory cannot hold. A GIF gives its first picture.
ImageDecoding DecodeImageChecked(std::span<const std::uint8_t> bytes);

// The same, without the reason.
std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes);

// The picture as a PNG file; an empty result when it cannot be encoded.
std::vector<std::uint8_t> EncodePng(const Image& image);
